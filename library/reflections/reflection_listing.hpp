#pragma once
// The listing of a reflection list: indices, multiplicity, sin(theta)/lambda,
// observed and calculated moduli and their difference, then the number of
// reflections and the range of each index.
#include <optional>
#include <string_view>

#include "vdl/reflections/reflection.hpp"

namespace vdl::reflections {

// mode "NUC" or "nuc" titles the list for neutrons, any other mode for
// X-rays after two empty lines; no mode, the X-ray title without them.
// The index ranges cover every record of the array, not only the first
// Num_Refl. Unit 6 when no unit is given.
void Write_Reflection_List(const Reflection_List& list, std::optional<int> unit = std::nullopt,
                           std::optional<std::string_view> mode = std::nullopt);

}  // namespace vdl::reflections
