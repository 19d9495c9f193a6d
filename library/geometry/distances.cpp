/*
 * Turns coordinate differences into Cartesian vectors through the cell matrix and derives
 * distances, angles and torsions from their norms and products. The sigma of a distance propagates
 * coordinate and cell sigmas, and the sigma of an angle is built from three such distances. The
 * torsion sigma works from coordinate sigmas alone. Only the angle and torsion sigma routines
 * touch the shared geometry error state: each clears it on entry, so a caller must read it before
 * the next such call. The two reductions at the end stand apart and use no cell.
 */
#include "vdl/geometry/distances.hpp"

#include <cmath>

#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::geometry {

namespace {

constexpr double Deg_To_Rad = 0.017453292519943295;
constexpr double Rad_To_Deg = 57.29577951308232;

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec3R& a, const Vec3R& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Norm(const Vec3R& a) { return std::sqrt(Dot(a, a)); }

// m . u, column by column.
Vec3R Times(const Mat3R& m, const Vec3R& u) {
  Vec3R v{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) v[i] += m[i][j] * u[j];
  return v;
}

// Shared by the angle functions below: cos = u.v / |u| / |v|, with products taken through g, or as
// plain sums when g is null. The shorter span sets n, so extra components are ignored. For u =
// (1,0), v = (1,1) without g: 1 / 1 / 1.41421 = 0.70711, giving 45 degrees.
template <typename T>
float Angle_Of(std::span<const T> u, std::span<const T> v, const std::vector<std::vector<float>>* g) {
  const std::size_t n = std::min(u.size(), v.size());
  auto metric = [&](std::span<const T> x, std::span<const T> y) {
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      if (!g) {
        s += static_cast<float>(x[i]) * static_cast<float>(y[i]);
        continue;
      }
      float gy = 0.0f;
      for (std::size_t j = 0; j < n; ++j) {
        // Entries absent from a metric smaller than n x n count as zero, which keeps the index
        // inside short rows.
        const float gij = i < g->size() && j < (*g)[i].size() ? (*g)[i][j] : 0.0f;
        gy += gij * static_cast<float>(y[j]);
      }
      s += static_cast<float>(x[i]) * gy;
    }
    return s;
  };
  const float nu = std::sqrt(metric(u, u)), nv = std::sqrt(metric(v, v));
  // Written as a negated >= so that a norm that is not a number, as from a metric giving a
  // negative square, also returns 0.
  if (!(nu >= 1.0e-5f) || !(nv >= 1.0e-5f)) return 0.0f;
  return numerics::Acosd_sp(metric(u, v) / nu / nv);
}

}  // namespace

float Calc_Distance(const Vec3R& x1, const Vec3R& x2, const vdl::cell::Cell_Type& cell) {
  return Norm(Times(cell.Cr_Orth_cel, Minus(x2, x1)));
}

double Calc_Distance_dp(const Vec3D& x1, const Vec3D& x2, const vdl::cell::Cell_Type& cell) {
  Vec3D v{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) v[i] += static_cast<double>(cell.Cr_Orth_cel[i][j]) * (x2[j] - x1[j]);
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float Calc_Distance_Coords(const Vec3R& p1, const Vec3R& p2, std::optional<std::string_view> mode) {
  // Only the first letter decides, and an empty mode counts as absent.
  const char m = mode && !mode->empty() ? (*mode)[0] : 'C';
  if (m == 'C' || m == 'c') return Norm(Minus(p2, p1));
  if (m != 'S' && m != 's') return 0.0f;
  // theta (p[1]) is measured from the z axis and phi (p[2]) from x in the xy plane: (1, 90, 0)
  // becomes (1, 0, 0).
  auto cartesian = [](const Vec3R& p) {
    const float st = numerics::Sind_sp(p[1]);
    return Vec3R{p[0] * st * numerics::Cosd_sp(p[2]), p[0] * st * numerics::Sind_sp(p[2]),
                 p[0] * numerics::Cosd_sp(p[1])};
  };
  return Norm(Minus(cartesian(p1), cartesian(p2)));
}

void Calc_Distance_Sigma(const vdl::cell::Cell_Type& cell, const Cr_Orth_Derivatives& deriv, const Vec3R& x0,
                         const Vec3R& x1, const Vec3R& s0, const Vec3R& s1, float& dist, float& sigma) {
  const Vec3R d = Minus(x1, x0);
  const Vec3R v = Times(cell.Cr_Orth_cel, d);
  dist = Norm(v);
  // The gradient of the distance with respect to d is g / dist; that division is left to the last
  // line, where it serves the cell terms too. With a cubic cell of 10, d = (0.1,0,0) and s1 =
  // 0.001 on x alone: v = (1,0,0), g = (10,0,0), sigma = 0.01 / 1.
  const Vec3R g = Times(math3d::Transpose(cell.Cr_Orth_cel), v);
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) sum += (g[i] * s1[i]) * (g[i] * s1[i]) + (g[i] * s0[i]) * (g[i] * s0[i]);
  for (int k = 0; k < 6; ++k) {
    const float t = Dot(Times(deriv[static_cast<std::size_t>(k)], d), v);
    // The angle sigmas are held in degrees while the derivatives are per radian, hence the
    // conversion for k = 3 to 5.
    const float s = k < 3 ? cell.Lengths_Sigma[k]
                          : static_cast<float>(static_cast<double>(cell.Angles_Sigma[k - 3]) * Deg_To_Rad);
    sum += (t * s) * (t * s);
  }
  sigma = std::sqrt(sum) / dist;
}

void Calc_Angle_Sigma(const vdl::cell::Cell_Type& cell, const Cr_Orth_Derivatives& deriv, const Vec3R& x1,
                      const Vec3R& x0, const Vec3R& x2, const Vec3R& s1, const Vec3R& s0, const Vec3R& s2,
                      float& angle, float& sigma) {
  Init_Err_Geometry();
  angle = 0.0f;
  sigma = 0.0f;
  float p = 0, sp = 0, q = 0, sq = 0, r = 0, sr = 0;
  Calc_Distance_Sigma(cell, deriv, x1, x0, s1, s0, p, sp);
  Calc_Distance_Sigma(cell, deriv, x2, x0, s2, s0, q, sq);
  Calc_Distance_Sigma(cell, deriv, x1, x2, s1, s2, r, sr);
  // Tested before the sigmas are used, since coincident points make sp, sq or sr not a number.
  if (p <= 1.0e-4f || q <= 1.0e-4f || r <= 1.0e-4f) {
    Set_Err_Geometry(Zero_Distance_Message);
    return;
  }
  // Law of cosines, with r the side opposite x0. Sides p = 3, q = 4, r = 5 give 0.5 * (0.75 +
  // 1.33333 - 2.08333) = 0, so 90 degrees.
  angle = numerics::Acosd_sp(0.5f * (p / q + q / p - r * r / p / q));
  const float a = sr * r / p / q, b = sp / p, c = sq / q;
  sigma = static_cast<float>(static_cast<double>(std::sqrt(a * a + b * b + c * c)) * Rad_To_Deg);
}

float Calc_Angle_Vectors(std::span<const float> u, std::span<const float> v,
                         const std::vector<std::vector<float>>* g) {
  return Angle_Of(u, v, g);
}

float Calc_Angle_Vectors_I(std::span<const int32_t> u, std::span<const int32_t> v,
                           const std::vector<std::vector<float>>* g) {
  return Angle_Of(u, v, g);
}

float Calc_Angle_Vectors(const Vec3R& u, const Vec3R& v, const Mat3R* g) {
  // T is named explicitly because it cannot be deduced through the conversion from Vec3R to a
  // span.
  if (!g) return Angle_Of<float>(u, v, nullptr);
  const std::vector<std::vector<float>> m = {
      {(*g)[0].begin(), (*g)[0].end()}, {(*g)[1].begin(), (*g)[1].end()}, {(*g)[2].begin(), (*g)[2].end()}};
  return Angle_Of<float>(u, v, &m);
}

float Calc_Torsion_Angle(const Vec3R& p1, const Vec3R& p2, const Vec3R& p3, const Vec3R& p4) {
  return Calc_Torsion_Angle_Vec(Minus(p2, p1), Minus(p3, p2), Minus(p4, p3));
}

// The angle lies between the normals a and b of the planes (v1, v2) and (v2, v3); the side of a x
// b along v2 gives the sign. For v1 = (-1,0,0), v2 = (0,0,1), v3 = (0,1,0): a = (0,1,0), b =
// (-1,0,0), a x b = (0,0,1), so s = 1 and the result is -90.
float Calc_Torsion_Angle_Vec(const Vec3R& v1, const Vec3R& v2, const Vec3R& v3) {
  const Vec3R a = math3d::Cross_Product_sp(v1, v2), b = math3d::Cross_Product_sp(v2, v3);
  const float na = Norm(a), nb = Norm(b);
  if (!(na >= 1.0e-5f) || !(nb >= 1.0e-5f)) return 0.0f;
  const float w = numerics::Acosd_sp(Dot(a, b) / na / nb);
  // s is +1 also when a x b vanishes (a trans chain), which gives -180.
  const float s = Dot(math3d::Cross_Product_sp(a, b), v2) < 0.0f ? -1.0f : 1.0f;
  return -s * w;
}

void Calc_Torsion_Angle_Sigma(const vdl::cell::Cell_Type& cell, const Vec3R& x1, const Vec3R& x2,
                              const Vec3R& x3, const Vec3R& x4, const Vec3R& s1, const Vec3R& s2,
                              const Vec3R& s3, const Vec3R& s4, float& angle, float& sigma) {
  Init_Err_Geometry();
  angle = 0.0f;
  sigma = 0.0f;
  const Mat3R& m = cell.Cr_Orth_cel;
  Mat3R abs_m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) abs_m[i][j] = std::fabs(m[i][j]);
  // Absolute matrix elements make the contributions of the three axes add up instead of cancelling
  // in an oblique cell. A cubic cell of 10 with s = 0.001 on each axis gives 0.01.
  auto iso = [&](const Vec3R& s) {
    const Vec3R c = Times(abs_m, s);
    return std::sqrt((c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) * 0.33333334f);
  };
  const Vec3R p1 = Times(m, x1), p2 = Times(m, x2), p3 = Times(m, x3), p4 = Times(m, x4);
  const float sig1 = iso(s1), sig2 = iso(s2), sig3 = iso(s3), sig4 = iso(s4);
  // b1 and b2 both end at atom 2, b2 and b3 both start at atom 3, so S and U below are the cosines
  // of the bond angles there. Reversing b2 alone would change both signs.
  const Vec3R b1 = Minus(p2, p1), b2 = Minus(p2, p3), b3 = Minus(p4, p3);
  const float r1 = Norm(b1), r2 = Norm(b2), r3 = Norm(b3);
  if (r1 <= 0.0001f || r2 <= 0.0001f || r3 <= 0.0001f) {
    Set_Err_Geometry(Zero_Distance_Message);
    return;
  }
  auto unit = [](const Vec3R& b, float r) { return Vec3R{b[0] / r, b[1] / r, b[2] / r}; };
  const Vec3R u1 = unit(b1, r1), u2 = unit(b2, r2), u3 = unit(b3, r3);
  const float S = Dot(u1, u2), U = Dot(u2, u3);
  // A cosine beyond 0.9999 means a bond angle within about 0.8 degrees of 0 or 180, where V or W,
  // divisors below, approach zero.
  if (std::fabs(S) > 0.9999f || std::fabs(U) > 0.9999f) {
    Set_Err_Geometry(Torsion_Sigma_Message);
    return;
  }
  const float V = std::sqrt(1.0f - S * S), W = std::sqrt(1.0f - U * U), X = V * W;
  if (std::fabs(X) < 0.00001f) {
    Set_Err_Geometry(Torsion_Sigma_Message);
    return;
  }
  const Vec3R A = math3d::Cross_Product_sp(u2, u1), B = math3d::Cross_Product_sp(u3, u2);
  const float C = Dot(B, A) / X, D = Dot(u3, A) / X;
  float t = static_cast<float>(static_cast<double>(std::atan2(D, C)) * Rad_To_Deg);
  if (t > 180.0f) t -= 360.0f;
  const float a2 = (r2 - r1 * S) / (V * r1), a3 = (r2 - r3 * U) / (W * r3);
  auto sq = [](float v) { return v * v; };
  // One term per atom, in radians squared. With right bond angles, unit bonds and sigmas of 0.01,
  // each term is 0.0001, so var = 0.0004 and sigma = 0.02 radians, about 1.15 degrees.
  const float var = sq(sig1 / (V * r1)) + sq(sig2 / r2) * ((U / W) * (U / W - 2.0f * a2 * C) + a2 * a2) +
                    sq(sig3 / r2) * ((S / V) * (S / V - 2.0f * a3 * C) + a3 * a3) + sq(sig4 / (W * r3));
  if (var < 0.0f) {
    Set_Err_Geometry(Torsion_Sigma_Message);
    return;
  }
  angle = t;
  sigma = static_cast<float>(static_cast<double>(std::sqrt(var)) * Rad_To_Deg);
}

float Reduce_Angle(float a) {
  constexpr double Six_Pi = 18.84955592153876, Two_Pi = 6.283185307179586, Pi = 3.141592653589793;
  // fmod keeps the sign of its first argument, so three full turns are added first to make it
  // positive. For a = 4: 22.8496 leaves 4, which exceeds pi and becomes -2.28319.
  const auto r = static_cast<float>(std::fmod(static_cast<double>(a) + Six_Pi, Two_Pi));
  return r > Pi ? static_cast<float>(r - Two_Pi) : r;
}

std::vector<float> Reduce_Angle_V(std::span<const float> a) {
  std::vector<float> r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = Reduce_Angle(a[i]);
  return r;
}

float Reduce_Frac(float x) {
  // The shift makes the value positive, so that trunc acts as floor: -0.25 becomes 9.75, then
  // 0.75. It must be a whole number to leave the fraction unchanged.
  const float t = x + 10.0f;
  return t - std::trunc(t);
}

std::vector<float> Reduce_Frac_V(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Reduce_Frac(x[i]);
  return r;
}

}  // namespace vdl::geometry
