#pragma once
// The direct cell of a phase and its standard deviations from the six
// refined coefficients of its reciprocal metric (1/d^2 = A h^2 + B k^2 +
// C l^2 + D k l + E h l + F h k) and their covariances, by first-order
// propagation.
#include <array>
#include <cstdint>

namespace qd::cycle_listing {

using Cell_Matrix = std::array<std::array<float, 6>, 6>;

// cell: a, b, c (Angstrom), alpha, beta, gamma (degrees). s: the
// covariances of A..F off the diagonal, the standard deviations of the six
// cell values on it. The covariances come from RJAC and the multipliers of
// the phase's slots 6..11 in the pattern.
void Calc_Cell_Sigmas(int32_t ip, Cell_Matrix& s, std::array<float, 6>& cell, int32_t ph);

// The same from a covariance matrix: s holds the variances of A..F on its
// diagonal and their covariances above it, m the coefficients; every
// variance is multiplied by factor. On return m holds the cell and the
// diagonal of s the standard deviations.
void Calc_Cell_Sigmas_From_Cov(Cell_Matrix& s, std::array<float, 6>& m, float factor);

// sqrt(max(0, g' S g) factor) with S as Calc_Cell_Sigmas_From_Cov takes it.
float Calc_Linear_Sigma(const Cell_Matrix& s, const std::array<float, 6>& g, float factor);

}  // namespace qd::cycle_listing
