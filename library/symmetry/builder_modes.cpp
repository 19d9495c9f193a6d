#include "library/symmetry/builder_modes.hpp"

#include "library/symmetry/builder.hpp"

namespace vdl::symmetry {

// The symbol interpreters and the closure of generators are not part of the
// module yet: these modes fail the build.
void Build_Symbol_Mode(Space_Group&, int32_t, std::optional<std::span<const std::string>>,
                       std::optional<int32_t>) {
  Set_Err_Symmetry(" Problems in SpaceGroup");
}

}  // namespace vdl::symmetry
