#pragma once
// Helpers shared inside the Math3D module; not part of its interface.
#include "vdl/math3d/vectors3d.hpp"

namespace vdl::math3d {

// c[i][j] is the cofactor of m[i][j]; det is the expansion along the first
// row, m[0][0].c[0][0] + m[0][1].c[0][1] + m[0][2].c[0][2].
template <typename T>
Mat3<T> Cofactors(const Mat3<T>& m, T& det) {
  Mat3<T> c{};
  c[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  c[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  c[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  c[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  c[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  c[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  c[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  c[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  c[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
  return c;
}

// The exact determinant of an integer matrix, wide enough for any 32-bit
// elements (Determinant_I3 saturates it to 32 bits).
__int128 Determinant_I3_Exact(const Mat3<int32_t>& m);

}  // namespace vdl::math3d
