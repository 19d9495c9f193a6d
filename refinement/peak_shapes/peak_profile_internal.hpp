#pragma once
// Constant tables of the Pearson VII normalisation (generated).
#include <array>

namespace qd::peak_shapes::detail {

extern const std::array<float, 52> Gamma_Ratio;
extern const std::array<float, 52> Gamma_Ratio_D;

}  // namespace qd::peak_shapes::detail
