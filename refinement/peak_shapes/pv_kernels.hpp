#pragma once
// Pseudo-Voigt kernels of the constant-wavelength profile, in single
// precision: the peak of unit FWHM at x = (delta/H)^2, its slopes, and the
// composition of a Gaussian and a Lorentzian FWHM into the total FWHM and
// mixing eta of the equivalent pseudo-Voigt.
//
// The area-normalised kernels divided by H give a peak of unit area over
// delta; none of them tests its inputs.
#include <cstdint>
#include <span>

namespace qd::peak_shapes {

// eta*(2/pi)/(1 + 4x) + (1 - eta)*0.93943727*exp(-2.7725887 x).
float PseudoVoigt_Area(float eta, float x);
// PseudoVoigt_Area(eta, x[i]) in area[i], for every i of x (area as long
// as x): the same numbers, the exponentials first.
void PseudoVoigt_Areas(float eta, std::span<const float> x, std::span<float> area);
// -d(PseudoVoigt_Area)/dx.
float PseudoVoigt_Slope(float eta, float x);
// PseudoVoigt_Area, with PseudoVoigt_Slope in slope: the same two numbers.
float PseudoVoigt_Area_Slope(float eta, float x, float& slope);
// d(PseudoVoigt_Area)/d(eta).
float PseudoVoigt_dEta(float x);
// (1 - eta)*exp(-2.7725887 x) + eta/(1 + 4x): peak height 1.
float PseudoVoigt_Peak(float eta, float x);
// d(PseudoVoigt_Peak)/d(eta).
float PseudoVoigt_Peak_dEta(float x);

// Mode 0: H = |HG^5 + ... + HL^5|^0.2, q = HL/H, and eta (when given) the
// cubic in q, not below 1e-6. Mode 1: with HG, HL, H given, dH/dHG and
// dH/dHL (both written only when both are given). Mode 2: d(eta)/dq of the
// unclipped cubic at the given q. Other modes do nothing.
void Calc_FWHM_Eta_Terms(int32_t mode, float hg, float hl, float& h, float& q, float* eta = nullptr,
                         float* dh_dhg = nullptr, float* dh_dhl = nullptr, float* deta_dq = nullptr);

// Total FWHM H = H5^0.2 and eta (not below 1e-6) of the Gaussian and
// Lorentzian widths.
void Calc_FWHM_Eta(float hg, float hl, float& h, float& eta);
// Partial derivatives of H and eta with respect to HG and HL, for the H
// that Calc_FWHM_Eta gave (the eta floor ignored).
void Calc_FWHM_Eta_Deriv(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                         float& deta_dhl);
// Gaussian and Lorentzian FWHMs of the Voigt function equivalent to the
// pseudo-Voigt (H, eta), from integral-breadth approximations.
void Calc_Voigt_Widths(float h, float eta, float& hg, float& hl);

}  // namespace qd::peak_shapes
