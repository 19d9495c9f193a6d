/*
 * Converts a Gaussian and a Lorentzian width into the total width and mixing of a pseudo-Voigt,
 * differentiates that conversion and inverts it approximately. The derivative routine takes the h
 * that the forward routine gave for the same hg and hl, so the forward call comes first. No state
 * is kept between calls.
 */
#include "pattern_reflections/peak_width.hpp"

#include <cmath>

namespace qd::pattern_reflections {
namespace {
constexpr float Sqrt_Pi_Ln2 = 2.1289341f;  // sqrt(pi / ln 2)
constexpr float Two_Over_Pi = 0.63661975f;
constexpr float Pi = 3.1415927f;
}  // namespace

void Calc_FWHM_Eta(float hg, float hl, float& h, float& eta) {
  const float g2 = hg * hg, l2 = hl * hl;
  const float h5 = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 + 4.47163f * g2 * l2 * hl +
                   0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  h = std::pow(h5, 0.2f);
  if (!(h > 0.0f)) {
    eta = 1.0e-6f;
    return;
  }
  const float q = hl / h;
  // The three coefficients add up to 1, so a pure Lorentzian (hg = 0, q = 1) gives eta = 1.
  eta = ((0.11116f * q - 0.47719f) * q + 1.36603f) * q;
  if (eta < 1.0e-6f) eta = 1.0e-6f;
}

void Calc_FWHM_Eta_Deriv(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                         float& deta_dhl) {
  dh_dhg = dh_dhl = deta_dhg = deta_dhl = 0.0f;
  if (!(h > 0.0f)) return;
  const float g2 = hg * hg, l2 = hl * hl;
  // Chain rule through the fifth root: dh = dh5 / (5 h^4); the brackets below are the derivatives
  // of the h5 polynomial.
  const float f = 0.2f / (h * h * h * h);
  dh_dhg = f * (5.0f * g2 * g2 + 10.77076f * g2 * hg * hl + 7.2852902f * g2 * l2 + 8.94326f * hg * l2 * hl +
                0.07842f * l2 * l2);
  dh_dhl = f * (2.69269f * g2 * g2 + 4.85686f * g2 * hg * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l2 * hl +
                5.0f * l2 * l2);
  const float q = hl / h;
  const float e1 = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  deta_dhg = -e1 * q * dh_dhg / h;
  deta_dhl = e1 * (1.0f - q * dh_dhl) / h;
}

void Calc_Voigt_Widths(float h, float eta, float& hg, float& hl) {
  const float phi = 2.0f * (eta / Pi + (1.0f - eta) / Sqrt_Pi_Ln2);
  const float beta = h / phi;
  // phi is the width over the integral breadth; it drops below 2/pi once eta exceeds 1, where the
  // square root below would have a negative argument.
  if (phi < Two_Over_Pi) {
    hg = 2.0f * beta / Sqrt_Pi_Ln2;
    hl = 0.0f;
    return;
  }
  const float rg = 0.642f + 1.4187f * std::sqrt(phi - Two_Over_Pi) - 2.2043f * phi + 1.8706f * phi * phi;
  const float rl = 2.0207f - 0.4803f * phi - 1.7756f * phi * phi;
  hg = 2.0f * beta * rg / Sqrt_Pi_Ln2;
  hl = Two_Over_Pi * beta * rl;
}

}  // namespace qd::pattern_reflections
