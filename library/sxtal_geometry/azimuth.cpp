// Turns of the crystal about a direction: azimuth (psi) settings, the
// flat-cone setting of a crystal axis and rotation scans about a tilted
// laboratory axis.
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/cell/transformations.hpp"
#include "vdl/geometry/rotations.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/numerics/tolerance.hpp"
#include "vdl/sxtal_geometry/internal.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace vdl::sxtal_geometry {

namespace detail {

// Turns the crystal about a chosen direction and expresses the result as omega, chi and phi. Two
// triads carry an azimuth, one built on the vector in the phi-axis frame and one on its image in
// the laboratory, so a rotation composed between them changes psi without moving that image.
// Angles_From_Rotation splits such a rotation into angles and needs the starting setting still in
// its arguments. The flat cone begins at a polar setting and corrects its azimuth, while the
// rotation scan gets its angles, and a shared error flag, from the geometry module.
void Angles_From_Rotation(const Mat3R& a, const Vec3R& v, float& omega, float& chi, float& phi) {
  // The last column of A is (cos omega sin chi, -sin omega sin chi, cos chi) and its last row
  // starts with -sin chi cos phi, -sin chi sin phi. Both arctangents therefore need a non-zero sin
  // chi; the square root puts chi in 0..180.
  if (std::abs(a[2][2]) < 1.0f) {
    omega = Atan2d_sp(-a[1][2], a[0][2]);
    chi = Atan2d_sp(std::sqrt(a[0][2] * a[0][2] + a[1][2] * a[1][2]), a[2][2]);
    phi = Atan2d_sp(-a[2][1], -a[2][0]);
    return;
  }
  // Must come before the assignments below, which overwrite the starting angles it reads.
  const Vec3R z4 = Z4_From_Z1(v, omega, chi, phi);
  omega = Atan2d_sp(-z4[1], z4[0]) + 90.0f;
  chi = a[2][2] > 0.0f ? 0.0f : 180.0f;
  // A fixes only omega + phi at chi 0 and only omega - phi at chi 180, so phi is what remains once
  // omega is chosen. At chi 180 with an arctangent of 30 and omega 50, phi is (30 - 50) * -1 = 20.
  phi = Fold((Atan2d_sp(a[0][1], a[1][1]) - omega) * Sgn(a[2][2]));
}

}  // namespace detail

using namespace detail;

namespace {

// The frames of an azimuth: T1 of z1 and its reference vector in the
// phi-axis frame, T2 of z4 and the vertical in the laboratory. False when
// either cannot be built.
bool Azimuth_Frames(const Vec3R& h, const Vec3R& z1, const Vec3R& z4, const Mat3R& ub, Mat3R& t1, Mat3R& t2) {
  Vec3R r1{}, r2{};
  std::int32_t code = 0;
  Reference_Vectors(h, ub, r1, r2, code);
  if (code != 0) return false;
  // Orthonormal_Triad overwrites its vectors, so it works on a copy.
  Vec3R p = z1;
  Orthonormal_Triad(p, r1, t1, code);
  if (code != 0) return false;
  p = z4;
  Orthonormal_Triad(p, r2, t2, code);
  return code == 0;
}

Mat3R Goniometer(float omega, float chi, float phi) {
  return Mul(Phi_Matrix(omega), Mul(Chi_Matrix(chi), Phi_Matrix(phi)));
}

// The frames of the azimuth of z1 at the setting; code -1 when they cannot
// be built, 0 otherwise.
std::int32_t Frames_At(const Vec3R& h, const Vec3R& z1, float omega, float chi, float phi, const Mat3R& ub,
                       Mat3R& t1, Mat3R& t2) {
  const Vec3R z4 = Mul(Phi_Matrix(omega), Z3_From_Z1(z1, chi, phi));
  return Azimuth_Frames(h, z1, z4, ub, t1, t2) ? 0 : -1;
}

}  // namespace

void Angles_For_Psi(const Vec3R& h, const Vec3R& z1, float psi, const Mat3R& ub, float& omega, float& chi,
                    float& phi, std::int32_t& code) {
  Mat3R t1{}, t2{};
  code = Frames_At(h, z1, omega, chi, phi, ub, t1, t2);
  if (code != 0) return;
  // T1^T takes z1 onto x, Psi turns about x and T2 takes x onto z4, so z1 still reaches z4
  // whatever psi is.
  const Mat3R a = Mul(Mul(t2, Psi_Matrix(psi)), T(t1));
  Angles_From_Rotation(a, z1, omega, chi, phi);
}

void Psi_From_Angles(const Vec3R& h, const Vec3R& z1, float omega, float chi, float phi, const Mat3R& ub,
                     float& psi, std::int32_t& code) {
  Mat3R t1{}, t2{};
  code = Frames_At(h, z1, omega, chi, phi, ub, t1, t2);
  if (code != 0) return;
  // The product of Angles_For_Psi solved for Psi.
  const Mat3R p = Mul(Mul(T(t2), Goniometer(omega, chi, phi)), t1);
  psi = Atan2d_sp(-p[1][2], p[1][1]);
}

void Flat_Cone_Angles(float wave, const Vec3R& z1, const Mat3R& ub, Vec3R& uvw, float& psi, float& chi,
                      float& phi, float& mu, float& omega, float& nu, std::int32_t& code) {
  auto fail = [&](std::int32_t c) {
    code = c;
    psi = chi = phi = mu = omega = nu = 0.0f;
  };
  Vec3R v = Mul(math3d::Inverse_3x3_sp(T(ub)), uvw);
  const float v2 = Dot(v, v);
  if (!(v2 > 0.0f)) return fail(-1);
  for (float& c : v) c /= std::sqrt(v2);
  float b = Dot(v, z1);
  // Keeps the component b along the axis non-negative, and with it mu; uvw is flipped too so that
  // the caller's axis matches v.
  if (b < 0.0f) {
    for (std::size_t i = 0; i < 3; ++i) {
      v[i] = -v[i];
      uvw[i] = -uvw[i];
    }
    b = -b;
  }
  const float n = Norm(z1);
  if (n <= 1.0e-4f) return fail(1);
  if (wave * n / 2.0f > 1.0f) return fail(2);
  code = 0;
  const float theta = Asind_sp(wave * n / 2.0f);
  if (wave * b > 1.0f) return fail(-1);
  mu = Asind_sp(wave * b);
  // Beyond theta 45, cos 2theta is negative, and taking mu past 90 makes cos mu negative as well.
  // With theta 60 and wave * b = 0.6, mu is 143.13 and x = -0.5 / -0.8 = 0.625, so nu is about
  // 51.3.
  if (std::abs(theta) > 45.0f) mu = 180.0f - mu;
  // Here mu is 90 and the division by cos mu would fail.
  if (wave * b >= 1.0f) {
    nu = 0.0f;
  } else {
    const float x = Cosd_sp(2.0f * theta) / Cosd_sp(mu);
    if (std::abs(x) > 1.0f) return fail(-2);
    nu = Acosd_sp(x);
  }
  // These angles lay v along x of the chi-circle frame, so turning by omega = mu leaves it
  // horizontal.
  Polar_Angles(v, chi, phi);
  omega = mu;
  float psi0 = 0.0f;
  std::int32_t c = 0;
  Psi_From_Angles(uvw, v, omega, chi, phi, ub, psi0, c);
  if (c != 0) return fail(c);
  const Vec3R z3 = Z3_From_Z1(z1, chi, phi);
  const float alpha1 = Atan2d_sp(z3[2], z3[1]);
  const Vec3R zp = Mul(T(Phi_Matrix(omega)), Z4_From_Gamma_Nu(wave, mu, nu));
  const float alpha2 = Atan2d_sp(zp[2], zp[1]);
  // z3 and zp share the component b along x, so the difference of their angles in the y-z plane is
  // the extra turn about v that brings z1 to the detector.
  psi = Fold(psi0 - alpha1 + alpha2);
  Mat3R t1{}, t2{};
  if (Frames_At(uvw, v, omega, chi, phi, ub, t1, t2) != 0) return fail(-1);
  const Mat3R a = Mul(Mul(t2, Psi_Matrix(psi)), T(t1));
  Angles_From_Rotation(a, v, omega, chi, phi);
}

void Rotation_Scan_Angles(const Vec3R& v, float q, float start, float end, std::int32_t n,
                          const numerics::Array2_R& limits, std::span<float> scan, std::span<float> omega,
                          std::span<float> chi, std::span<float> phi, std::span<bool> valid, Mat3R* r0,
                          std::int32_t& code) {
  for (auto s : {scan, omega, chi, phi}) std::fill(s.begin(), s.end(), 0.0f);
  std::fill(valid.begin(), valid.end(), false);
  code = 0;
  const std::size_t room = std::min({scan.size(), omega.size(), chi.size(), phi.size(), valid.size()});
  // A scan of one step has no step width; more steps than room do not fit.
  if (n == 1) {
    code = 1;
    return;
  }
  // The sign test comes first because a negative n would become huge in the cast; n <= 0 ends with
  // code 0 and an empty scan.
  if (n > 0 && static_cast<std::size_t>(n) > room) {
    code = 2;
    return;
  }
  // Both ends are included: 0 to 90 in 4 steps gives 0, 30, 60, 90.
  const float step = (end - start) / static_cast<float>(n - 1);
  const Vec3R u{0.0f, Sind_sp(q), Cosd_sp(q)};
  Mat3R rot{};
  geometry::Get_Rotation_V_To_U(v, u, rot);
  if (r0) *r0 = rot;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float a = start + static_cast<float>(i) * step;
    const Mat3R m = Mul(cell::Get_Rotation_Axis(u, a), rot);
    float w = 0.0f, c = 0.0f, p = 0.0f;
    // Clears the flag so that one failed step does not condemn the next; a failed step keeps its
    // zeros and false.
    geometry::Init_Err_Geometry();
    geometry::Get_OmegaChiPhi(m, w, c, p, "D");
    if (geometry::Err_Geometry) {
      records::Write_Record(6, Used(geometry::Err_Geometry_Mess));
      continue;
    }
    if (numerics::Within_Limits_R(3, limits, std::array<float, 3>{w, c, p})) {
      omega[k] = w, chi[k] = c, phi[k] = p, scan[k] = a, valid[k] = true;
      continue;
    }
    // The same rotation reached with chi reversed: (10, 30, 20) becomes (-170, -30, -160).
    const std::array<float, 3> other{Normalize_Angle_180(w + 180.0f), Normalize_Angle_180(-c),
                                     Normalize_Angle_180(p + 180.0f)};
    if (numerics::Within_Limits_R(3, limits, other)) {
      omega[k] = other[0], chi[k] = other[1], phi[k] = other[2], scan[k] = a, valid[k] = true;
    } else {
      // Out of limits both ways: the first setting is kept for information, but scan stays 0 and
      // valid false.
      omega[k] = w, chi[k] = c, phi[k] = p;
    }
  }
}

}  // namespace vdl::sxtal_geometry
