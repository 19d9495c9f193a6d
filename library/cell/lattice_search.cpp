#include <algorithm>
#include <cmath>

#include "vdl/cell/internal.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::cell {

namespace {

// Lengths and angles of T . g . transpose(T), as Cell_From_Metric takes them.
void Parameters_Of_Transformed(const Mat3R& g, const int t[3][3], float len[3], float ang[3]) {
  double gt[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      double s = 0.0;
      for (int m = 0; m < 3; ++m) {
        if (t[i][m] == 0) continue;
        for (int n = 0; n < 3; ++n) s += t[i][m] * static_cast<double>(g[m][n]) * t[j][n];
      }
      gt[i][j] = s;
    }
  for (int i = 0; i < 3; ++i) len[i] = static_cast<float>(std::sqrt(std::max(gt[i][i], 0.0)));
  auto angle = [&](int i, int j) {
    const double d = static_cast<double>(len[i]) * static_cast<double>(len[j]);
    return d > 0.0 ? numerics::Acosd_sp(static_cast<float>(gt[i][j] / d)) : 0.0f;
  };
  ang[0] = angle(1, 2);
  ang[1] = angle(0, 2);
  ang[2] = angle(0, 1);
}

}  // namespace

namespace detail {

bool Search_Unimodular(const Mat3R& gd, const Vec3R& lengths, const Vec3R& angles, float tol, Mat3R& trans) {
  int t[3][3];
  // Entry order: column after column, (0,0) slowest.
  int* entry[9];
  for (int j = 0, k = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) entry[k++] = &t[i][j];
  for (int k = 0; k < 9; ++k) *entry[k] = -2;
  while (true) {
    const int det = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                    t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                    t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
    if (det == 1) {
      float len[3], ang[3];
      Parameters_Of_Transformed(gd, t, len, ang);
      float sum = 0.0f;
      for (int i = 0; i < 3; ++i) sum += std::fabs(len[i] - lengths[i]) + std::fabs(ang[i] - angles[i]);
      if (sum < tol) {
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) trans[i][j] = static_cast<float>(t[i][j]);
        return true;
      }
    }
    int k = 8;
    while (k >= 0 && *entry[k] == 2) *entry[k--] = -2;
    if (k < 0) return false;
    ++*entry[k];
  }
}

}  // namespace detail

namespace {}  // namespace

}  // namespace vdl::cell
