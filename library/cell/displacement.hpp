#pragma once
// Conversions of anisotropic displacement parameters between B (square
// angstrom), U (mean-square displacements, square angstrom) and the
// dimensionless beta of the exponent exp(-(beta11 h^2 + ... + 2 beta12 h k
// + ...)), the beta tensor of an isotropic B and the isotropic equivalent U.
//
// A tensor is six reals in the order 11, 22, 33, 12, 13, 23. The diagonal
// components scale with GR(i,i) of the cell, the off-diagonal ones with the
// products of the reciprocal lengths (12: a* b*, 13: a* c*, 23: b* c*),
// without a factor 2 or a cosine. No routine has side effects. The two
// conversions that divide by the products give 0 where a product is 0 (a
// record that holds no cell).
#include <array>

#include "vdl/cell/metrics.hpp"

namespace vdl::cell {

using Tensor6 = std::array<float, 6>;

// 8 pi^2 and 2 pi^2 as the library holds them.
inline constexpr float Eight_Pi2 = 78.95683f;
inline constexpr float Two_Pi2 = 19.739208f;

// beta_ij = 0.25 B_ij a*_i a*_j.
Tensor6 Convert_B_Betas(const Tensor6& b, const Cell_Type& cell);
// B_ij = 4 beta_ij / (a*_i a*_j).
Tensor6 Convert_Betas_B(const Tensor6& beta, const Cell_Type& cell);
// U_ij = B_ij / 78.95683.
Tensor6 Convert_B_U(const Tensor6& b);
// B_ij = 78.95683 U_ij.
Tensor6 Convert_U_B(const Tensor6& u);
// beta_ij = 19.739208 a*_i a*_j U_ij.
Tensor6 Convert_U_Betas(const Tensor6& u, const Cell_Type& cell);
// U_ij = beta_ij / (19.739208 a*_i a*_j).
Tensor6 Convert_Betas_U(const Tensor6& beta, const Cell_Type& cell);

// The beta tensor 0.25 Biso GR, formed as Orth_Cr_cel . (0.25 Biso) .
// transpose(Orth_Cr_cel).
Tensor6 Get_Betas_From_Biso(float biso, const Cell_Type& cell);

// U_eq = 0.33333334 [U11 (a a*)^2 + U22 (b b*)^2 + U33 (c c*)^2
//        + 2 U12 (a a*)(b b*) cos gamma + 2 U13 (a a*)(c c*) cos beta
//        + 2 U23 (b b*)(c c*) cos alpha].
float Get_U_Equiv(const Cell_Type& cell, const Tensor6& u);

}  // namespace vdl::cell
