/*
 * Raises or clears the error flag together with its message, so that the two agree.
 */
#include "library/symmetry/state.hpp"

#include "library/common/text.hpp"

namespace vdl::symmetry {

void Init_Err_Symmetry() {
  Err_Symmetry = false;
  Err_Symmetry_Mess.clear();
}

void Set_Err_Symmetry(std::string_view message) {
  Err_Symmetry = true;
  vdl::Set_Message(Err_Symmetry_Mess, message);
}

}  // namespace vdl::symmetry
