#pragma once
// Singular value decomposition A = U diag(w) V^T of a real m x n matrix by
// Householder bidiagonalisation and implicit-shift QR sweeps, in double and
// in single precision (each computing in its own precision throughout), with
// the numerical rank, an overflow-safe hypotenuse and the outer product.
//
// On return a holds U (m x n), w the n singular values (all >= 0, in the
// order the iteration produced them: not sorted) and v the matrix V itself
// (n x n, not transposed); columns of a and v match w position by position.
// Both decompositions clear the module error state on entry and set it when
// w or v does not fit the second extent of a (nothing is changed) or when a
// value has not split off after 500 tests (a, w, v left part-transformed).
#include <cstdint>
#include <span>

#include "vdl/numerics/lu.hpp"

namespace vdl::numerics {

void SVDcmp_dp(Array2_D& a, std::span<double> w, Array2_D& v);
void SVDcmp_sp(Array2_R& a, std::span<float> w, Array2_R& v);

// Number of singular values of a (unchanged) strictly greater than tol, an
// absolute threshold; 0 when the decomposition fails (its error state is
// left set) or a has no columns.
void Rank_By_SVD_dp(const Array2_D& a, double tol, int32_t& rank);
void Rank_By_SVD_sp(const Array2_R& a, float tol, int32_t& rank);

// sqrt(x^2 + y^2) without intermediate overflow; 0 when the larger magnitude
// is below the smallest normal number.
double Safe_Hypotenuse_dp(double x, double y);
float Safe_Hypotenuse_sp(float x, float y);

// The p x q matrix u(i) v(j).
Array2_D Outer_Product_dp(std::span<const double> u, std::span<const double> v);
Array2_R Outer_Product_sp(std::span<const float> u, std::span<const float> v);

}  // namespace vdl::numerics
