#include "vdl/cell/transformations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "vdl/cell/internal.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/tolerance.hpp"

namespace vdl::cell {

namespace {

// Nearest integer, halves away from zero, held within 32 bits.
int32_t Nint(float x) {
  if (!(std::fabs(x) < 2.0e9f)) return x > 0.0f ? 2000000000 : -2000000000;
  return static_cast<int32_t>(std::lround(x));
}

}  // namespace

void Cell_From_Metric(const math3d::Mat3<double>& g, Cell_Type& cell) {
  Vec3R len{}, ang{};
  for (int i = 0; i < 3; ++i) len[i] = static_cast<float>(std::sqrt(std::max(g[i][i], 0.0)));
  auto angle = [&](int i, int j) {
    const double d = static_cast<double>(len[i]) * static_cast<double>(len[j]);
    return d > 0.0 ? numerics::Acosd_sp(static_cast<float>(g[i][j] / d)) : 0.0f;
  };
  ang = {angle(1, 2), angle(0, 2), angle(0, 1)};
  Set_Crystal_Cell(len, ang, cell);
}

void Transform_Cell(const Cell_Type& cell, const Mat3R& matrix, Cell_Type& new_cell,
                    std::optional<std::string_view> convention) {
  const bool it = convention && convention->size() >= 2 &&
                  (convention->substr(0, 2) == "it" || convention->substr(0, 2) == "IT");
  const Mat3R t = it ? Transpose(matrix) : matrix;
  math3d::Mat3<double> g{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int m = 0; m < 3; ++m)
        for (int n = 0; n < 3; ++n)
          s += static_cast<double>(t[i][m]) * static_cast<double>(cell.GD[m][n]) *
               static_cast<double>(t[j][n]);
      g[i][j] = s;
    }
  Cell_From_Metric(g, new_cell);
}

Mat3R Get_Rotation_Axis(const Vec3R& axis, float angle, const Cell_Type* cell) {
  const Vec3R v = cell ? Mat_Vec(cell->Cr_Orth_cel, axis) : axis;
  const float norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  Vec3R u{0.0f, 0.0f, 1.0f};
  if (norm >= std::numeric_limits<float>::min()) u = {v[0] / norm, v[1] / norm, v[2] / norm};
  const float c = numerics::Cosd_sp(angle), s = numerics::Sind_sp(angle);
  const Mat3R cross = {{{0.0f, -u[2], u[1]}, {u[2], 0.0f, -u[0]}, {-u[1], u[0], 0.0f}}};
  Mat3R r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0f) + (1.0f - c) * u[i] * u[j] + s * cross[i][j];
  return r;
}

void Get_Basis_From_Uvw(float limit, const Vec3I& uvw, const Cell_Type& cell, Mat3I& basis, bool& ok,
                        bool reciprocal) {
  ok = false;
  const int32_t au = std::abs(uvw[0]), av = std::abs(uvw[1]), aw = std::abs(uvw[2]);
  int p = 0;
  if (!(au >= av && au >= aw)) p = aw > av ? 2 : 1;
  const int q1 = p == 0 ? 1 : 0, q2 = p == 2 ? 1 : 2;
  Vec3I w = uvw;
  if (w[p] < 0) w = {-w[0], -w[1], -w[2]};
  const int32_t r = w[p];
  const int32_t nmax = 3 * std::max({au, av, aw});
  const Mat3R& metric = reciprocal ? cell.GD : cell.GR;
  const float max_len = reciprocal ? limit * limit : 1.0f / (limit * limit);
  auto bound = [&](int q) {
    const float l = cell.Cell_Lengths[q];
    return std::min(nmax, Nint(reciprocal ? limit / l + 1.0f : l / limit + 1.0f));
  };
  const int32_t m1 = bound(q1), m2 = bound(q2);

  Vec3I best1{71, 121, 113}, best2{117, 91, -111};
  float len1 = 100000.0f, len2 = 100000.0f;
  int found1 = 0, found2 = 0;
  for (int32_t k = m1; r != 0 && k >= -m1; --k)
    for (int32_t l = m2; l >= -m2; --l) {
      if (k == 0 && l == 0) continue;
      const int64_t big = -(static_cast<int64_t>(k) * w[q1] + static_cast<int64_t>(l) * w[q2]);
      if (big % r != 0) continue;
      Vec3I x{};
      x[p] = static_cast<int32_t>(big / r);
      x[q1] = k;
      x[q2] = l;
      float n = 0.0f;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) n += static_cast<float>(x[i]) * metric[i][j] * static_cast<float>(x[j]);
      if (n > max_len || n < 1.0e-20f) continue;
      if (n < len1) {
        if (!numerics::Are_Proportional_I(best1, x, 3)) {
          best2 = best1;
          len2 = len1;
          if (found1 > 0) ++found2;
        }
        best1 = x;
        len1 = n;
        ++found1;
      } else if (n < len2 && !numerics::Are_Proportional_I(best1, x, 3)) {
        best2 = x;
        len2 = n;
        ++found2;
      }
    }
  auto sign_rule = [](Vec3I& v) {
    const int neg = static_cast<int>(std::count_if(v.begin(), v.end(), [](int32_t c) { return c < 0; }));
    const int zero = static_cast<int>(std::count(v.begin(), v.end(), 0));
    if (neg >= 2 || (neg == 1 && zero == 2)) v = {-v[0], -v[1], -v[2]};
  };
  sign_rule(best1);
  sign_rule(best2);
  for (int i = 0; i < 3; ++i) {
    basis[i][0] = uvw[i];
    basis[i][1] = best1[i];
    basis[i][2] = best2[i];
  }
  ok = found1 > 0 && found2 > 0;
}

}  // namespace vdl::cell
