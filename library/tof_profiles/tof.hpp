#pragma once
// Time-of-flight peak profile: back-to-back exponentials (rising rate alpha,
// decay rate beta) convolved with a pseudo-Voigt of FWHM gamma and
// Lorentzian fraction eta, with its derivatives; the special functions it
// uses. Arguments and results are real, the work is done in double.
#include <array>
#include <complex>

namespace vdl::tof_profiles {

// When false, the Lorentzian part is neither computed nor mixed in.
inline thread_local bool TOF_Lorentzian_On = false;

// Complementary error function (fractional error below 1.2e-7) and its
// derivative -(2/sqrt(pi)) exp(-x^2).
double Erfc_dp(double x);
float Erfc_sp(float x);
double Derfc_dp(double x);
float Derfc_sp(float x);

// exp(z) E1(z); (1e300, 0) at z = 0.
std::complex<double> Exp_E1_Complex(std::complex<double> z);

// Derivatives with respect to alpha, beta, dt, sigma^2, gamma, eta.
using TOF_Derivatives = std::array<float, 6>;
// Derivatives with respect to alpha, beta, dt, sigma^2, gamma.
using TOF_Gauss_Derivatives = std::array<float, 5>;

// Value at dt = t - T. A profile without width (gamma <= 0) or with a zero
// rate has value 0 and zero derivatives.
void Calc_TOF_Profile(float dt, float alpha, float beta, float gamma, float eta, float& value,
                      TOF_Derivatives* der = nullptr);
// The Gaussian profile of variance sigma2 alone; 0 for sigma2 <= 0 or a zero rate.
void Calc_TOF_Profile_Gauss(float dt, float alpha, float beta, float sigma2, float& value,
                            TOF_Gauss_Derivatives* der = nullptr);

// Derivatives with respect to alpha, beta, dt, sigma^2, gamma, eta, kappa.
using TOF_Moderator_Derivatives = std::array<float, 7>;

// The Ikeda-Carpenter moderator pulse (fast decay alpha, slow decay beta,
// mixed by R = exp(-81.799 / (kappa L^2)) for the wavelength L = l1 l2 in
// angstrom) convolved with the pseudo-Voigt of FWHM gamma and Lorentzian
// fraction eta, at dt = t - T; its t^2 exp(-alpha t) term is the second
// difference in alpha of relative step 0.05. Where beta equals alpha or
// alpha (1 +- 0.05) the profile is its limit there. Inputs for which the
// profile is undefined (gamma <= 0, a zero rate, kappa or L zero) give 0 and
// zero derivatives.
void Calc_TOF_Profile_Moderator(float dt, float l1, float alpha, float beta, float gamma, float eta,
                                float kappa, float l2, float& value,
                                TOF_Moderator_Derivatives* der = nullptr);

namespace detail {
// The profile in double, for the tests of the derivatives: value, then the
// six derivatives of Calc_TOF_Profile.
std::array<double, 7> TOF_Profile_dp(double dt, double alpha, double beta, double gamma, double eta,
                                     bool lorentzian);
// The moderator profile in double: value, then the seven derivatives.
std::array<double, 8> TOF_Moderator_dp(double dt, double wavelength, double alpha, double beta, double gamma,
                                       double eta, double kappa, bool lorentzian);
}  // namespace detail

}  // namespace vdl::tof_profiles
