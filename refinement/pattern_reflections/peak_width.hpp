#pragma once
// Pseudo-Voigt widths: from a Gaussian and a Lorentzian full width at half
// maximum to the total width H and the mixing eta of the pseudo-Voigt that
// stands for their Voigt function (five-term approximation), with its
// derivatives, and back from (H, eta) to the widths of the equivalent Voigt
// function (integral-breadth approximations). Widths in the unit of the
// abscissa; pure functions.
namespace qd::pattern_reflections {

// eta has a floor of 1.0e-6. Two zero widths give H = 0 and eta = 1.0e-6.
void Calc_FWHM_Eta(float hg, float hl, float& h, float& eta);

// Derivatives of H and eta (without the floor) for the H of Calc_FWHM_Eta;
// all four are 0 when H is 0.
void Calc_FWHM_Eta_Deriv(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                         float& deta_dhl);

// Gaussian and Lorentzian widths of a pseudo-Voigt (H, eta); above eta = 1
// a pure Gaussian of the same integral breadth.
void Calc_Voigt_Widths(float h, float eta, float& hg, float& hl);

}  // namespace qd::pattern_reflections
