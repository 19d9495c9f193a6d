/*
 * Blends a Gaussian and a Lorentzian of equal FWHM with weight eta, and converts between the pair
 * (H, eta) and separate Gaussian and Lorentzian widths. The area and slope kernels pass one
 * exponential to shared helpers, so the single, array and combined forms evaluate the same
 * expressions. The forward conversion runs from the widths to H, then q = HL/H, then eta, and its
 * derivatives need the H of that same step. The reverse conversion uses its own fits, so a round
 * trip is approximate. No state is kept between calls.
 */
#include "qd/peak_shapes/pv_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "vdl/numerics/exp_sp.hpp"

namespace qd::peak_shapes {

namespace {
constexpr float Two_Over_Pi = 0.63661975f;
constexpr float Gauss_Norm = 0.93943727f;  // 2 sqrt(ln2/pi)
constexpr float Four_Ln2 = 2.7725887f;
constexpr float Eight_Over_Pi = 2.546479f;
constexpr float Gauss_Slope = 2.6046731f;  // 4 ln2 * 2 sqrt(ln2/pi)

float H5(float hg, float hl) {
  const float g2 = hg * hg, l2 = hl * hl;
  return g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 + 4.47163f * g2 * l2 * hl +
         0.07842f * hg * l2 * l2 + l2 * l2 * hl;
}

// Chain rule on H = H5^0.2: dH = 0.2 dH5 / H^4, so h must be nonzero. The coefficients are those
// of H5 times the powers, as 10.77076 = 4 * 2.69269, and must change with them.
void H_Derivatives(float hg, float hl, float h, float& dh_dhg, float& dh_dhl) {
  const float g2 = hg * hg, l2 = hl * hl, h2 = h * h;
  const float f = 0.2f / (h2 * h2);
  dh_dhg = f * (5.0f * g2 * g2 + 10.77076f * g2 * hg * hl + 7.28529f * g2 * l2 + 8.94326f * hg * l2 * hl +
                0.07842f * l2 * l2);
  dh_dhl = f * (2.69269f * g2 * g2 + 4.85686f * g2 * hg * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l2 * hl +
                5.0f * l2 * l2);
}

// The coefficients sum to 1, so a pure Lorentzian (q = 1) gets eta = 1.
float Eta_Of_Q(float q) { return ((0.11116f * q - 0.47719f) * q + 1.36603f) * q; }
float Eta_Slope(float q) { return 1.36603f - (0.95438f - 0.33348f * q) * q; }
}  // namespace

namespace {
// The area form and the slope of a pseudo-Voigt at x, e its Gaussian's
// exponential there.
float Area_Of(float eta, float x, float e) {
  return eta * Two_Over_Pi / (1.0f + 4.0f * x) + (1.0f - eta) * Gauss_Norm * e;
}
float Slope_Of(float eta, float x, float e) {
  const float l = 1.0f + 4.0f * x;
  return eta * Eight_Over_Pi / (l * l) + (1.0f - eta) * Gauss_Slope * e;
}
}  // namespace

float PseudoVoigt_Area(float eta, float x) { return Area_Of(eta, x, vdl::numerics::Exp_sp(-Four_Ln2 * x)); }

void PseudoVoigt_Areas(float eta, std::span<const float> x, std::span<float> area) {
  const std::size_t n = x.size();
  // area holds the exponentials until the second loop, which still reads x, so the two spans must
  // not overlap.
  for (std::size_t i = 0; i < n; ++i) area[i] = vdl::numerics::Exp_sp(-Four_Ln2 * x[i]);
  for (std::size_t i = 0; i < n; ++i) area[i] = Area_Of(eta, x[i], area[i]);
}

float PseudoVoigt_Slope(float eta, float x) { return Slope_Of(eta, x, vdl::numerics::Exp_sp(-Four_Ln2 * x)); }

float PseudoVoigt_Area_Slope(float eta, float x, float& slope) {
  // One exponential for both.
  const float e = vdl::numerics::Exp_sp(-Four_Ln2 * x);
  slope = Slope_Of(eta, x, e);
  return Area_Of(eta, x, e);
}

float PseudoVoigt_dEta(float x) {
  return Two_Over_Pi / (1.0f + 4.0f * x) - Gauss_Norm * vdl::numerics::Exp_sp(-Four_Ln2 * x);
}

// At the half-width point x = 0.25 both terms fall to half their weight, so the value is 0.5 for
// every eta.
float PseudoVoigt_Peak(float eta, float x) {
  return (1.0f - eta) * vdl::numerics::Exp_sp(-Four_Ln2 * x) + eta / (1.0f + 4.0f * x);
}

float PseudoVoigt_Peak_dEta(float x) {
  return 1.0f / (1.0f + 4.0f * x) - vdl::numerics::Exp_sp(-Four_Ln2 * x);
}

void Calc_FWHM_Eta_Terms(int32_t mode, float hg, float hl, float& h, float& q, float* eta, float* dh_dhg,
                         float* dh_dhl, float* deta_dq) {
  switch (mode) {
    case 0:
      // The absolute value keeps the root real when a negative width makes the sum negative.
      h = std::pow(std::fabs(H5(hg, hl)), 0.2f);
      q = hl / h;
      if (eta != nullptr) *eta = std::max(1.0e-6f, Eta_Of_Q(q));
      break;
    case 1:
      if (dh_dhg != nullptr && dh_dhl != nullptr) H_Derivatives(hg, hl, h, *dh_dhg, *dh_dhl);
      break;
    case 2:
      if (deta_dq != nullptr) *deta_dq = Eta_Slope(q);
      break;
    default: break;
  }
}

// Unlike mode 0 this takes the sum as it is, so it must not be negative. Widths 1 and 1 give a sum
// of 11.67117, H = 1.63464, q = 0.61176 and eta = 0.68254.
void Calc_FWHM_Eta(float hg, float hl, float& h, float& eta) {
  h = std::pow(H5(hg, hl), 0.2f);
  eta = std::max(1.0e-6f, Eta_Of_Q(hl / h));
}

void Calc_FWHM_Eta_Deriv(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                         float& deta_dhl) {
  H_Derivatives(hg, hl, h, dh_dhg, dh_dhl);
  const float q = hl / h;
  const float e1 = Eta_Slope(q);
  // H depends on both widths, so dq/dHG = -q dH/dHG / H and dq/dHL = (1 - q dH/dHL) / H.
  deta_dhg = -e1 * q * dh_dhg / h;
  deta_dhl = e1 * (1.0f - q * dh_dhl) / h;
}

void Calc_Voigt_Widths(float h, float eta, float& hg, float& hl) {
  constexpr float Root_Pi_Ln2 = 2.1289341f;
  constexpr float Pi = 3.14159265f;
  // phi is the peak height times H for unit area, so beta = H/phi is the integral breadth. It runs
  // from 0.9394 at eta = 0 down to 2/pi at eta = 1.
  const float phi = 2.0f * (eta / Pi + (1.0f - eta) / Root_Pi_Ln2);
  const float beta = h / phi;
  if (phi < Two_Over_Pi) {
    hg = 2.0f * beta / Root_Pi_Ln2;
    hl = 0.0f;
    return;
  }
  // rg and rl are the component breadths as fractions of beta; the factors below turn breadths
  // into FWHMs. H = 1 and eta = 0.5 give phi = 0.78803, hg = 0.73746 and hl = 0.43591.
  const float rg = 0.642f + 1.4187f * std::sqrt(phi - Two_Over_Pi) - 2.2043f * phi + 1.8706f * phi * phi;
  const float rl = 2.0207f - 0.4803f * phi - 1.7756f * phi * phi;
  hg = 2.0f * beta * rg / Root_Pi_Ln2;
  hl = Two_Over_Pi * beta * rl;
}

}  // namespace qd::peak_shapes
