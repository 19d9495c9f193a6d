#pragma once
// Constant tables of the axial-divergence quadrature (generated).
#include <array>

namespace qd::peak_shapes::detail {

inline constexpr int Gauss_Points = 1883;
extern const std::array<float, Gauss_Points> Gauss_Abscissa_Data;
extern const std::array<float, Gauss_Points> Gauss_Weight_Data;

}  // namespace qd::peak_shapes::detail
