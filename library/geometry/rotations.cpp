/*
 * Fills rotation matrices from sines and cosines and recovers angles or an axis from given
 * matrices, all in single precision. Get_PhiTheChi and Get_OmegaChiPhi test the matrix first, work
 * in radians and convert through To_Units at the end. Get_Orientation_Angles builds a frame from
 * three points and passes it to Get_PhiTheChi for the angles. A failed check records an error and
 * returns before the angles are written.
 */
#include "vdl/geometry/rotations.hpp"

#include <algorithm>
#include <cmath>

#include "vdl/cell/transformations.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::geometry {

namespace {

constexpr double Deg_To_Rad = 0.017453292519943295;
constexpr double Rad_To_Deg = 57.29577951308232;
constexpr float Pi_sp = 3.1415927f;

// Only the first letter counts, so "Deg" means degrees as much as "D".
bool Degrees(Units units) { return units && !units->empty() && ((*units)[0] == 'D' || (*units)[0] == 'd'); }

float To_Radians(float angle, Units units) {
  return Degrees(units) ? static_cast<float>(static_cast<double>(angle) * Deg_To_Rad) : angle;
}

float To_Units(float angle, Units units) {
  return Degrees(units) ? static_cast<float>(static_cast<double>(angle) * Rad_To_Deg) : angle;
}

// Sums |MT M - 1| over all nine elements, so the tolerance is for the whole matrix. The
// determinant is not looked at: the mirror diag(1, 1, -1) passes. A NaN element makes the
// comparison false.
bool Orthogonal(const Mat3R& m) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float p = 0.0f;
      for (int k = 0; k < 3; ++k) p += m[k][i] * m[k][j];
      sum += std::fabs(p - (i == j ? 1.0f : 0.0f));
    }
  return sum <= 5.0e-5f;
}

float Dot(const Vec3R& a, const Vec3R& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Norm(const Vec3R& a) { return std::sqrt(Dot(a, a)); }
Vec3R Scaled(const Vec3R& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

}  // namespace

Mat3R Get_Rotation_X(float angle, Units units) {
  const float a = To_Radians(angle, units), c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

Mat3R Get_Rotation_Y(float angle, Units units) {
  const float a = To_Radians(angle, units), c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3R Get_Rotation_XYZ(const Vec3R& angles) {
  const Mat3R t = math3d::Mat_Mul(Get_Rotation_Y(angles[1], "D"), Get_Rotation_Z(angles[2], "D"));
  return math3d::Mat_Mul(Get_Rotation_X(angles[0], "D"), t);
}

Mat3R Get_Rotation_Z(float angle, Units units) {
  const float a = To_Radians(angle, units), c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

Mat3R Get_Euler_Matrix(float phi, float theta, float chi, Units units) {
  const float p = To_Radians(phi, units), t = To_Radians(theta, units), x = To_Radians(chi, units);
  const float c1 = std::cos(p), s1 = std::sin(p), c2 = std::cos(t), s2 = std::sin(t), c3 = std::cos(x),
              s3 = std::sin(x);
  // The third column holds only phi and theta, the third row only theta and chi. Away from theta 0
  // and pi, Get_PhiTheChi reads the angles from these, so a change of convention here must be made
  // there too.
  return {{{c1 * c2 * c3 - s1 * s3, -c1 * c2 * s3 - s1 * c3, c1 * s2},
           {s1 * c2 * c3 + c1 * s3, -s1 * c2 * s3 + c1 * c3, s1 * s2},
           {-s2 * c3, s2 * s3, c2}}};
}

void Get_Angle_Axis(const Mat3R& m, Vec3R& axis, float& angle) {
  // The trace of a rotation is 1 + 2 cos(w); rounding can push the cosine slightly past 1, hence
  // the clamp.
  const float c = std::clamp(0.5f * ((m[0][0] - 1.0f) + m[1][1] + m[2][2]), -1.0f, 1.0f);
  const float w = numerics::Acosd_sp(c);
  if (std::fabs(std::fabs(w) - 180.0f) < 0.001f) {
    // Rounding may leave a diagonal element just below -1; beyond that the
    // matrix is no rotation.
    for (int i = 0; i < 3; ++i)
      if (m[i][i] + 1.0f < -1.0e-5f) {
        Set_Err_Geometry(Angle_Axis_Message);
        return;
      }
    // At 180 degrees m = 2 n nT - 1, so m[i][i] + 1 is twice n_i squared, while the differences
    // used in the other branch vanish. For diag(-1, -1, 1) the roots are 0, 0 and sqrt(2): the z
    // axis.
    auto root = [&](int i) { return std::sqrt(std::max(m[i][i] + 1.0f, 0.0f)); };
    axis = {root(0), (m[0][1] < 0.0f ? -1.0f : 1.0f) * root(1), (m[0][2] < 0.0f ? -1.0f : 1.0f) * root(2)};
  } else {
    axis = {m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]};
  }
  angle = w;
}

void Get_Orientation_Angles(const Vec3R& xa, const Vec3R& xb, const Vec3R& xo, const Mat3R& t, float& phi,
                            float& theta, float& chi, Mat3R* frame, Units units) {
  const Vec3R da = math3d::Mat_Vec(t, Vec3R{xa[0] - xo[0], xa[1] - xo[1], xa[2] - xo[2]});
  const Vec3R db = math3d::Mat_Vec(t, Vec3R{xb[0] - xo[0], xb[1] - xo[1], xb[2] - xo[2]});
  const float na = Norm(da), nb = Norm(db);
  // Written as a negated >= so that a NaN length fails too.
  if (!(na >= 1.0e-5f) || !(nb >= 1.0e-5f)) {
    Set_Err_Geometry(Orientation_Message);
    return;
  }
  const Vec3R e1 = Scaled(da, 1.0f / na), f = Scaled(db, 1.0f / nb);
  const Vec3R n = math3d::Cross_Product_sp(e1, f);
  const float nn = Norm(n);
  // Both vectors have unit length, so nn is the sine of the angle at xo, however far away the
  // points are.
  if (!(nn >= 1.0e-5f)) {
    Set_Err_Geometry(Orientation_Message);
    return;
  }
  const Vec3R e3 = Scaled(n, 1.0f / nn);
  const Vec3R e2 = math3d::Cross_Product_sp(e3, e1);
  Mat3R F{};
  // Since e2 = e3 x e1, the columns are right-handed. With e1 as the third one, theta and phi are
  // the polar angles of xo -> xa.
  for (int i = 0; i < 3; ++i) F[i] = {e2[i], e3[i], e1[i]};
  if (frame) *frame = F;
  Get_PhiTheChi(F, phi, theta, chi, units);
}

void Get_PhiTheChi(const Mat3R& m, float& phi, float& theta, float& chi, Units units) {
  if (!Orthogonal(m)) {
    Set_Err_Geometry(PhiTheChi_Message);
    return;
  }
  float p = 0.0f, t = 0.0f, x = 0.0f;
  if (std::fabs(m[2][2] - 1.0f) < 1.0e-5f) {
    x = std::acos(std::clamp(m[0][0], -1.0f, 1.0f));
  } else if (std::fabs(m[2][2] + 1.0f) < 1.0e-5f) {
    t = Pi_sp;
    x = std::acos(std::clamp(-m[0][0], -1.0f, 1.0f));
  } else {
    t = std::acos(m[2][2]);
    // The sine of theta is positive here, so it cancels in both atan2 calls without changing the
    // quadrant.
    p = std::atan2(m[1][2], m[0][2]);
    x = std::atan2(m[2][1], -m[2][0]);
  }
  phi = To_Units(p, units);
  theta = To_Units(t, units);
  chi = To_Units(x, units);
}

void Get_Rotation_V_To_U(const Vec3R& v, const Vec3R& u, Mat3R& r, Vec3R* axis, float* angle) {
  // Set first because the parallel case returns early. v and u are read after this, so axis must
  // not point at either.
  if (angle) *angle = 0.0f;
  if (axis) *axis = {0.0f, 0.0f, 0.0f};
  auto largest = [](const Vec3R& a) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(a[i]) > std::fabs(a[k])) k = i;
    return k;
  };
  const int iv = largest(v), iu = largest(u);
  bool parallel = false;
  if (iv == iu) {
    parallel = std::fabs(u[iu]) <= 1.0e-5f;
    if (!parallel) {
      // For v = (0, 0, 2) and u = (0, 0, -4), k is -0.5, the three differences are 0 and the
      // negative product of the largest components selects s = -1.
      const float k = v[iv] / u[iu];
      parallel = true;
      for (int i = 0; i < 3; ++i) parallel = parallel && std::fabs(v[i] - k * u[i]) <= 1.0e-5f;
    }
  }
  if (parallel) {
    const float s = v[iv] * u[iu] >= 0.0f ? 1.0f : -1.0f;
    r = {{{s, 0, 0}, {0, s, 0}, {0, 0, s}}};
    return;
  }
  const Vec3R a = math3d::Cross_Product_sp(v, u);
  const float w = numerics::Acosd_sp(Dot(v, u) / Norm(u) / Norm(v));
  r = vdl::cell::Get_Rotation_Axis(a, w);
  if (angle) *angle = w;
  if (axis) *axis = a;
}

void Get_OmegaChiPhi(const Mat3R& m, float& omega, float& chi, float& phi, Units units) {
  if (!Orthogonal(m)) {
    Set_Err_Geometry(OmegaChiPhi_Message);
    return;
  }
  float o = 0.0f, c = 0.0f, p = 0.0f;
  if (std::fabs(m[2][2] - 1.0f) < 1.0e-5f) {
    // With chi 0 only the sum omega + phi is fixed; omega stays 0 and phi takes it all.
    p = std::atan2(m[0][1], m[0][0]);
  } else if (std::fabs(m[2][2] + 1.0f) < 1.0e-5f) {
    c = Pi_sp;
    p = std::atan2(-m[0][1], m[0][0]);
  } else {
    o = std::atan2(-m[1][2], m[0][2]);
    c = std::atan2(std::sqrt(m[2][0] * m[2][0] + m[2][1] * m[2][1]), m[2][2]);
    p = std::atan2(-m[2][1], -m[2][0]);
  }
  omega = To_Units(o, units);
  chi = To_Units(c, units);
  phi = To_Units(p, units);
}

}  // namespace vdl::geometry
