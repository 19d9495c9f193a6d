/*
 * Turns scattering angle, wavelength and cell volume into the per-reflection numbers an intensity
 * calculation needs. The functions share no state and work only on their arguments. The path
 * functions return x = cos 2theta along with the path factor, and that x is the argument of the
 * Becker-Coppens A and B fits.
 */
#include "qd/intensities/coefficients.hpp"

#include <cmath>

#include "vdl/numerics/scalar.hpp"

namespace qd::intensities {

float BC_Gauss_A(float x) { return 0.58f + 0.48f * x + 0.24f * x * x; }
float BC_Gauss_B(float x) { return 0.02f - 0.025f * x; }
float BC_Lorentz_A(float x) { return 0.025f + 0.285f * x; }
// The fit has two branches that meet at x = 0, which takes the linear one: x = 0.25 gives 0.15 -
// 0.2 * 0.25 = 0.1, x = -0.2 gives 0.09.
float BC_Lorentz_B(float x) {
  if (x > 0.0f) {
    const float d = 0.75f - x;
    return 0.15f - 0.2f * d * d;
  }
  return -0.45f * x;
}

void Cluster_LP_Factor(int32_t jtyp, float cos2thm, float k, float mur, float sin2t, float cost,
                       float& factor) {
  const float a = sin2t;
  // The absorption term becomes exp(0) = 1 when mur is 0.
  const float t = std::exp(((0.375f * a + 0.0927f) * mur - (1.7133f - 0.0368f * a)) * mur);
  float l = t / (2.0f * a * cost);
  if (jtyp == 0 || jtyp == 2) {
    // 1 - 2 sin^2 theta is cos 2theta, so c is its square.
    const float c = (1.0f - 2.0f * a) * (1.0f - 2.0f * a);
    l = k > 0.0f ? l * (1.0f - k + k * c) : l * (1.0f + c * cos2thm);
  }
  factor = l;
}

bool CW_Path_Factor(float s, float lambda, float volume, float& path, float& x) {
  const float st = s * lambda;
  // Written as a negated test so that a NaN is refused too.
  if (!(std::abs(st) <= 1.0f)) return false;
  const float theta = std::asin(st);
  const float s2t = std::sin(2.0f * theta);
  if (s2t == 0.0f || volume == 0.0f) return false;
  path = 2.0f * 1000.0f * lambda * lambda * lambda / (s2t * volume * volume);
  x = std::cos(2.0f * theta);
  return true;
}

bool TOF_Path_Factor(float c1, float c2, float c4, float volume, float& path, float& x) {
  const float st = vdl::numerics::Sind_sp(0.5f * c2);
  if (st == 0.0f || volume == 0.0f) return false;
  path = c4 * 1000.0f * c1 * c1 * c1 * c1 / (volume * volume * st * st);
  x = vdl::numerics::Cosd_sp(c2);
  return true;
}

float Orientation_Gam(const std::array<std::array<float, 3>, 3>& ub, int32_t h, int32_t k, int32_t l) {
  float v[3];
  for (int i = 0; i < 3; ++i)
    v[i] = ub[static_cast<std::size_t>(i)][0] * static_cast<float>(h) +
           ub[static_cast<std::size_t>(i)][1] * static_cast<float>(k) +
           ub[static_cast<std::size_t>(i)][2] * static_cast<float>(l);
  const float n = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (n == 0.0f) return 0.0f;
  // A vector along the third axis gives 0, one perpendicular to it gives 1.
  return 1.0f - v[2] * v[2] / n;
}

}  // namespace qd::intensities
