// Reciprocal vectors through the goniometer chain and the diffractometer
// angles of the four-circle, lifted-detector, normal-beam and Laue
// settings.
#include <cmath>

#include "vdl/instrument/current_instrm.hpp"
#include "vdl/sxtal_geometry/internal.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace vdl::sxtal_geometry {

using namespace detail;

// The z1 to z4 functions go up the chain one rotation at a time, phi first, then chi, then omega;
// the reverse functions use the transpose as the inverse, which holds for rotation matrices.
Vec3R Z2_From_Z1(const Vec3R& z1, float phi) { return Mul(Phi_Matrix(phi), z1); }
Vec3R Z1_From_Z2(const Vec3R& z2, float phi) { return Mul(T(Phi_Matrix(phi)), z2); }
Vec3R Z3_From_Z1(const Vec3R& z1, float chi, float phi) {
  return Mul(Chi_Matrix(chi), Mul(Phi_Matrix(phi), z1));
}
// Undoes the rotations in reverse order, chi before phi; swapping them would give another vector,
// as rotations do not commute.
Vec3R Z1_From_Z3(const Vec3R& z3, float chi, float phi) {
  return Mul(T(Phi_Matrix(phi)), Mul(T(Chi_Matrix(chi)), z3));
}
// Omega turns about the same axis as phi, hence the Phi_Matrix for both.
Vec3R Z4_From_Z1(const Vec3R& z1, float omega, float chi, float phi) {
  return Mul(Phi_Matrix(omega), Z3_From_Z1(z1, chi, phi));
}
Vec3R Z1_From_Z4(const Vec3R& z4, float omega, float chi, float phi) {
  return Z1_From_Z3(Mul(T(Phi_Matrix(omega)), z4), chi, phi);
}

// The scattered beam minus the incident beam, which runs along +y, both of length 1/wave. At gamma
// = nu = 0 the two coincide and the vector is zero.
Vec3R Z4_From_Gamma_Nu(float wave, float gamma, float nu) {
  const float cn = Cosd_sp(nu);
  return {Sind_sp(gamma) * cn / wave, (Cosd_sp(gamma) * cn - 1.0f) / wave, Sind_sp(nu) / wave};
}

// Undoes only omega, so the result is z3; chi and phi are left for the caller to undo.
Vec3R Scattering_Vector_From_Gamma_Nu(float wave, float gamma, float omega, float nu) {
  return Mul(T(Phi_Matrix(omega)), Z4_From_Gamma_Nu(wave, gamma, nu));
}

Vec3R Scattering_Vector_From_Gamma(float wave, float gamma, float omega, float chi, float phi) {
  return Z1_From_Z3(Scattering_Vector_From_Gamma_Nu(wave, gamma, omega, 0.0f), chi, phi);
}

Vec3R Z1_From_Gamma_Nu(float wave, float chi, float phi, float gamma, float omega, float nu) {
  return Z1_From_Z3(Scattering_Vector_From_Gamma_Nu(wave, gamma, omega, nu), chi, phi);
}

// Closed form of the chain, with e the offset of omega from the bisecting position. At omega =
// theta, e is 0 and chi and phi are simply the polar angles of z1, which is what
// Bisecting_Angles_From_Z1 relies on.
Vec3R Z1_From_Angles(float wave, float two_theta, float omega, float chi, float phi) {
  const float theta = two_theta / 2.0f, e = omega - theta, q = 2.0f * Sind_sp(theta) / wave;
  const float cp = Cosd_sp(phi), sp = Sind_sp(phi), cc = Cosd_sp(chi), sc = Sind_sp(chi);
  const float ce = Cosd_sp(e), se = Sind_sp(e);
  return {q * (cp * cc * ce - sp * se), q * (sp * cc * ce + cp * se), q * sc * ce};
}

// Both ends are kept: 180 and -180 stay as they are, while 540 becomes 180 and -190 becomes 170.
float Normalize_Angle_180(float angle) {
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

void Polar_Angles(const Vec3R& v, float& chi, float& phi) {
  // On the axis phi is undetermined and is set to 0; a zero vector also lands here and gets chi =
  // 90, so callers test the length themselves.
  if (v[0] == 0.0f && v[1] == 0.0f) {
    phi = 0.0f;
    chi = v[2] >= 0.0f ? 90.0f : -90.0f;
    return;
  }
  phi = Atan2d_sp(v[1], v[0]);
  chi = Atan2d_sp(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
}

// Code 1 is a vector too short to use, code 2 one beyond the reach of the wavelength. In the
// second case d is still valid: length 2.5 at wave 1 gives d = 0.4 and a sine of 1.25, so theta is
// 0.
void D_Spacing_From_Z1(float wave, const Vec3R& z1, float& d, float& theta, std::int32_t& code) {
  const float n = Norm(z1);
  if (n <= 1.0e-4f) {
    code = 1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  d = 1.0f / n;
  const float s = wave * n / 2.0f;
  if (std::abs(s) <= 1.0f) {
    code = 0;
    theta = Asind_sp(s);
  } else {
    code = 2;
    theta = 0.0f;
  }
}

void D_Spacing_From_Cell(float wave, const Vec3R& h, const std::array<float, 6>& cell, float& d, float& theta,
                         std::int32_t& code) {
  const float x = h[0] / cell[0], y = h[1] / cell[1], z = h[2] / cell[2];
  const float ca = Cosd_sp(cell[3]), cb = Cosd_sp(cell[4]), cg = Cosd_sp(cell[5]);
  const float v = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  // v is the squared volume of a cell with unit edges; it is 0 when the three axes lie in one
  // plane, and q below divides by it.
  if (v == 0.0f) {
    code = -1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  // q is 1/d squared. For a cubic cell of edge 4 and h = (2, 0, 0), x is 0.5, q is 0.25 and d is
  // 2.
  const float q = (x * x * (1.0f - ca * ca) + y * y * (1.0f - cb * cb) + z * z * (1.0f - cg * cg) +
                   2.0f * x * y * (ca * cb - cg) + 2.0f * y * z * (cb * cg - ca) +
                   2.0f * x * z * (ca * cg - cb)) /
                  v;
  // Indices 0, 0, 0 end here, before the square root and the division; d then carries q and not a
  // spacing.
  if (q <= 0.0f) {
    d = q;
    code = 1;
    theta = 0.0f;
    return;
  }
  d = 1.0f / std::sqrt(q);
  const float s = wave / (2.0f * d);
  if (std::abs(s) > 1.0f) {
    code = 2;
    theta = 0.0f;
  } else {
    theta = Asind_sp(s);
  }
}

void Bisecting_Angles_From_Z1(float wave, const Vec3R& z1, float& two_theta, float& omega, float& chi,
                              float& phi, std::int32_t& code) {
  Polar_Angles(z1, chi, phi);
  const float n = Norm(z1);
  two_theta = omega = 0.0f;
  if (n <= 1.0e-4f) {
    code = 1;
  } else if (std::abs(wave * n / 2.0f) > 1.0f) {
    code = 2;
  } else {
    code = 0;
    const float theta = Asind_sp(wave * n / 2.0f);
    omega = theta;
    two_theta = 2.0f * theta;
    return;
  }
  // Reached only by the two failures, to clear the polar angles already stored at the top.
  chi = phi = 0.0f;
}

// The codes differ from those of the functions above: here 1 means out of reach or outside the
// two-theta limits, 2 a null vector and 3 no orientation set.
void Angles_From_HKL(const Vec3R& h, float& two_theta, float& omega, float& chi, float& phi,
                     std::int32_t& code, std::optional<float> wave, const Mat3R* ub,
                     std::optional<std::int32_t> geometry) {
  float lambda = 0.0f, tth_min = 0.0f, tth_max = 180.0f, chi_max = 170.0f;
  Mat3R m{};
  std::int32_t geom = 0;
  // The stored instrument is bypassed only when all three are given. A wave or matrix given
  // without the others is ignored, while a geometry given alone still replaces the stored one.
  if (wave && ub && geometry) {
    lambda = *wave;
    m = *ub;
    geom = *geometry;
    chi_max = geom == 2 ? 200.0f : 170.0f;
  } else {
    const auto& orient = instrument::Current_Orient;
    const auto& instr = instrument::Current_Instrm;
    if (!orient.orient_set) {
      code = 3;
      return;
    }
    lambda = orient.wavelength;
    m = orient.ub;
    geom = geometry ? *geometry : instr.igeom;
    tth_min = instr.ang_limits[0][0];
    tth_max = instr.ang_limits[0][1];
    chi_max = instr.ang_limits[2][1];
  }
  const Vec3R z1 = Mul(m, h);
  const float n = Norm(z1);
  if (n <= 1.0e-4f) {
    code = 2;
    return;
  }
  const float s = lambda * n / 2.0f;
  if (std::abs(s) > 1.0f) {
    code = 1;
    return;
  }
  const float theta = Asind_sp(s);
  omega = theta;
  two_theta = 2.0f * theta;
  code = 0;
  // two_theta and omega are already stored when the limits reject the reflection; chi and phi are
  // not.
  if (two_theta < tth_min || two_theta > tth_max) {
    code = 1;
    return;
  }
  const float r = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]);
  switch (geom) {
    case 1:
    case 2: {
      phi = Atan2d_sp(z1[1], z1[0]);
      chi = Atan2d_sp(z1[2], r);
      if (geom == 2) {
        // The second setting of the same vector: turning phi by half a circle and taking 180 - chi
        // leaves z1 unchanged in Z1_From_Angles.
        phi += 180.0f;
        chi = 180.0f - chi;
      }
      // One turn is enough, as phi is at most 360 and chi at most 270 here.
      for (float* a : {&phi, &chi}) {
        if (*a > 180.0f) *a -= 360.0f;
        if (*a < -180.0f) *a += 360.0f;
      }
      // A chi range reaching past 180 gets back what the fold took away. With chi_max = 200, a
      // polar chi of -10 becomes 190, is folded to -170, and returns to 190 since -170 is below
      // -160.
      if (chi_max > 180.0f && chi >= -180.0f && chi < chi_max - 360.0f) chi += 360.0f;
      break;
    }
    case 3:
      // With chi fixed at -90, phi and omega must do all the positioning, so omega leaves the
      // bisecting position by 90 plus the elevation of z1. A vector with no z component gives
      // omega = theta + 90.
      chi = -90.0f;
      phi = -Atan2d_sp(z1[0], z1[1]);
      omega = theta + 90.0f + Atan2d_sp(z1[2], r);
      break;
    case 4:
      // The same with chi at +90: a vector along +z needs no offset and gives omega = theta.
      chi = 90.0f;
      phi = Atan2d_sp(z1[0], -z1[1]);
      omega = theta + Atan2d_sp(-r, z1[2]);
      break;
    default: break;
  }
}

void Angles_Fixed_Nu(float wave, const Vec3R& z1, float nu, float& chi, float& phi, float& gamma,
                     float& omega, std::int32_t& code) {
  float eps = 0.0f;
  Polar_Angles(z1, eps, phi);
  const float n = Norm(z1);
  code = 0;
  if (n <= 1.0e-4f) {
    code = 1;
  } else if (wave * n / 2.0f > 1.0f) {
    code = 2;
  } else {
    const float theta = Asind_sp(wave * n / 2.0f);
    const float cn = Cosd_sp(nu);
    // Gamma follows from cos(2 theta) = cos(gamma) cos(nu), which needs a usable cos(nu). With 2
    // theta = 20 and nu = 30 the quotient is about 1.085: the detector is lifted beyond the cone,
    // and code is -2.
    if (std::abs(cn) > 1.0e-4f) {
      const float x = Cosd_sp(2.0f * theta) / cn;
      if (std::abs(x) > 1.0f) {
        code = -2;
      } else {
        gamma = Acosd_sp(x);
        const Vec3R z4 = Z4_From_Gamma_Nu(wave, gamma, nu);
        omega = Atan2d_sp(-z4[1], z4[0]);
        // Chi has to bring the vector from its own elevation eps to that of z4, the arcsine term.
        chi = Fold(eps - Asind_sp(wave * z4[2] / (2.0f * Sind_sp(theta))));
      }
    } else if (theta > 44.99f && theta < 45.01f) {
      // With the detector straight up or down 2 theta can only be 90, so the elevation of z4 is 45
      // and gamma, undetermined, is set to 90.
      chi = Fold(eps - 45.0f * Sgn(nu));
      gamma = 90.0f;
      omega = 90.0f;
    } else {
      code = -1;
    }
  }
  // Clears everything on failure, including the phi stored by Polar_Angles before the tests.
  if (code != 0) chi = phi = gamma = omega = 0.0f;
}

void Normal_Beam_Angles(float wave, const Vec3R& z1, float& gamma, float& omega, float& nu,
                        std::int32_t& code) {
  gamma = omega = nu = 0.0f;
  const float n = Norm(z1);
  if (n <= 1.0e-4f) {
    code = 1;
    return;
  }
  if (wave * n / 2.0f > 1.0f) {
    code = 2;
    return;
  }
  code = 0;
  const float theta = Asind_sp(wave * n / 2.0f);
  const float r = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]);
  if (r <= 1.0e-10f) {
    code = -1;
    return;
  }
  const float st = Sind_sp(theta);
  // The share of the in-plane length r that must point against the beam to diffract. Above 1 no
  // omega turn can do it: the vector lies too close to the rotation axis.
  const float s = 2.0f * st * st / (wave * r);
  if (s > 1.0f) {
    code = -2;
    return;
  }
  float w = -Asind_sp(s) - Atan2d_sp(z1[1], -z1[0]);
  const Vec3R zp = Mul(Phi_Matrix(w), z1);
  // Two omega positions diffract, mirror images in x. The arccosine below gives only gamma from 0
  // to 180, which belongs to positive x, so the other one is turned over to it.
  if (zp[0] <= 0.0f) w -= 2.0f * Atan2d_sp(-zp[0], -zp[1]);
  // The test s <= 1 already bounds this sine: it implies (wave z)^2 <= 2 wave r - (wave r)^2,
  // which is at most 1.
  const float v = Asind_sp(wave * z1[2]);
  const float cv = Cosd_sp(v);
  // A detector straight up or down has no in-plane angle.
  if (std::abs(cv) < 1.0e-6f) {
    code = -3;
    return;
  }
  omega = Fold(w);
  nu = v;
  gamma = Acosd_sp(Cosd_sp(2.0f * theta) / cv);
}

void Normal_Beam_Angles_Chi_Phi(float wave, const Vec3R& z1, float chi, float phi, float& gamma, float& omega,
                                float& nu, std::int32_t& code) {
  Normal_Beam_Angles(wave, Z3_From_Z1(z1, chi, phi), gamma, omega, nu, code);
}

void Normal_Beam_Angles_HKL(float wave, const Mat3R& ub, const Vec3R& h, std::int32_t& sense,
                            std::array<float, 4>& angles, std::int32_t& code,
                            const std::array<float, 3>* zero_offsets, std::optional<std::int32_t> vertical) {
  // Cleared first, so each failure below returns four zeros. Here code 4 is the null vector and 1
  // out of reach, unlike in Normal_Beam_Angles.
  angles = {};
  const float f = vertical ? static_cast<float>(*vertical) : 1.0f;
  // A sense of 0 means 1, and the caller's variable is changed to match.
  if (sense == 0) sense = 1;
  const auto s = static_cast<float>(sense);
  const Vec3R z = Mul(ub, h);
  const float w = Norm(z);
  if (w < 1.0e-6f) {
    code = 4;
    return;
  }
  if (std::abs(wave * w / 2.0f) > 1.0f) {
    code = 1;
    return;
  }
  code = 0;
  const float theta = Asind_sp(wave * w / 2.0f);
  const float fz = f * wave * z[2];
  const float h2 = z[0] * z[0] + z[1] * z[1];
  if (std::abs(fz) > 1.0f || h2 < 1.0e-5f) {
    code = 2;
    return;
  }
  const float cn = std::sqrt(1.0f - fz * fz);
  // The cosine of gamma, from wave^2 |z|^2 = 2 - 2 cos(gamma) cos(nu) with cn = cos(nu).
  const float b = (2.0f - wave * wave * h2 - fz * fz) / (2.0f * cn);
  if (std::abs(b) > 1.0f) {
    code = 3;
    return;
  }
  const float k = s * s * cn * std::sqrt(1.0f - b * b);
  const float g = 1.0f - cn * b;
  const float px = z[0] * k - z[1] * g;
  const float py = (z[1] * k + z[0] * g) * s;
  // The order is gamma, omega, nu, theta; the zero offsets below apply to the first three and
  // leave theta alone.
  angles = {s * Acosd_sp(b), Atan2d_sp(py, px), Asind_sp(fz), s * theta};
  if (zero_offsets)
    for (std::size_t i = 0; i < 3; ++i) angles[i] += (*zero_offsets)[i];
}

void Laue_Angles(const Vec3R& z, float& wave, float& gamma, float& nu, std::int32_t& code) {
  const float n2 = Dot(z, z);
  // Only a vector pointing against the beam can diffract, as the wavelength found below would
  // otherwise be zero or negative. The negated test also stops a NaN length.
  if (z[1] >= 0.0f || !(n2 > 0.0f)) {
    wave = 0.0f;
    code = 1;
    gamma = nu = 0.0f;
    return;
  }
  // The one wavelength that puts z on the Ewald sphere. For z = (0.6, -0.2, 0), n2 is 0.4 and wave
  // is 1; the scattered beam is (0.6, 0.8, 0) and gamma about 36.87.
  wave = -2.0f * z[1] / n2;
  const float b = wave * z[2];
  if (std::abs(b) > 1.0f) {
    code = 1;
    gamma = nu = 0.0f;
    return;
  }
  if (std::abs(b) == 1.0f) {
    nu = 90.0f * Sgn(b);
    gamma = 0.0f;
    return;
  }
  nu = Asind_sp(b);
  const float cn = std::sqrt(1.0f - b * b);
  if (std::abs(wave * z[0] / cn) > 1.0f) {
    code = 1;
    gamma = nu = 0.0f;
    return;
  }
  // The two-argument form keeps gamma right beyond 90 degrees, where 1 + wave z[1] turns negative.
  gamma = Atan2d_sp(wave * z[0] / cn, (1.0f + wave * z[1]) / cn);
}

// Omega is not used: the vector is taken to be in the bisecting position. For two_theta = 60 and
// chi = 30, nu is 30, gamma about 54.74 and omega_nb about phi + 35.26. Outputs not yet reached at
// an early return keep the caller's values.
void Four_Circle_To_Normal_Beam(float two_theta, float /*omega*/, float chi, float phi, float& gamma,
                                float& omega_nb, float& nu, std::int32_t& code) {
  code = 0;
  const float theta = two_theta / 2.0f;
  const float st = Sind_sp(theta);
  const float e = 2.0f * Sind_sp(chi) * st;
  if (std::abs(e) > 1.0f) {
    code = 1;
    return;
  }
  nu = std::abs(Asind_sp(e)) * Sgn(chi);
  const float cn = Cosd_sp(nu);
  if (std::abs(cn) < 1.0e-6f) {
    code = 2;
    return;
  }
  const float c = Cosd_sp(two_theta) / cn;
  gamma = c;
  if (std::abs(c) > 1.0f) {
    code = 2;
    return;
  }
  gamma = Acosd_sp(c) * Sgn(two_theta);
  const float sn = Sind_sp(nu);
  // The squared in-plane length of the vector times the wavelength; at 0 the vector lies on the
  // rotation axis and no omega can be given.
  const float rad = 4.0f * st * st - sn * sn;
  if (!(rad > 0.0f)) {
    code = 3;
    return;
  }
  const float o = 2.0f * st * st / std::sqrt(rad);
  if (std::abs(o) > 1.0f) {
    code = 3;
    return;
  }
  omega_nb = phi - (Acosd_sp(o) - 90.0f) * Sgn(two_theta);
}

// The reverse of the function above, with omega set to theta. Gamma of about 54.74 and nu = 30
// give back two_theta = 60, chi = 30 and phi about omega_nb - 35.26.
void Normal_Beam_To_Four_Circle(float gamma, float omega_nb, float nu, float& two_theta, float& omega,
                                float& chi, float& phi, std::int32_t& code) {
  code = 0;
  two_theta = Acosd_sp(Cosd_sp(gamma) * Cosd_sp(nu)) * Sgn(gamma);
  const float theta = two_theta / 2.0f;
  omega = theta;
  const float st = Sind_sp(theta);
  // No deflection means no scattering vector, and chi below divides by this sine.
  if (st == 0.0f) {
    code = 1;
    chi = phi = 0.0f;
    return;
  }
  const float sn = Sind_sp(nu);
  chi = std::abs(Asind_sp(sn / (2.0f * st))) * Sgn(nu);
  const float rad = 4.0f * st * st - sn * sn;
  if (!(rad > 0.0f)) {
    code = 2;
    phi = 0.0f;
    return;
  }
  phi = omega_nb + (Acosd_sp(2.0f * st * st / std::sqrt(rad)) - 90.0f) * Sgn(gamma);
}

}  // namespace vdl::sxtal_geometry
