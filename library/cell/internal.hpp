#pragma once
// Helpers shared inside the Cell module; not part of its interface.
#include "library/cell/metrics.hpp"

namespace vdl::cell {

// m . v in real.
inline Vec3R Mat_Vec(const Mat3R& m, const Vec3R& v) {
  Vec3R r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// a . b in real.
inline Mat3R Mat_Mul(const Mat3R& a, const Mat3R& b) {
  Mat3R r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

inline Mat3R Transpose(const Mat3R& m) {
  Mat3R t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

}  // namespace vdl::cell
