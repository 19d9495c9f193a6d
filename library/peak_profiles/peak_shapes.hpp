#pragma once
// Nine peak shapes of one calling convention, so that a caller holds any of
// them through Peak_Function or Peak_Derivative and chooses the shape at run
// time. x is the distance from the peak centre in the caller's abscissa unit;
// par holds the shape's parameters in the order listed with each member.
// The _Der forms return the value and, when der is not empty, fill der[0]
// with d/dx and der[k + 1] with d/dpar[k] (der holds at least par.size() + 1
// elements). Arithmetic is single precision; nothing is allocated or kept.
//
// Preconditions, not tested: par holds the listed number of elements; widths
// are non-zero; alpha + beta is non-zero for the back-to-back exponential;
// alpha differs from beta in the Ikeda-Carpenter shape.
#include <cmath>
#include <cstdint>
#include <span>

namespace vdl::peak_profiles {

// The largest argument whose single-precision exponential is still above
// zero: every t below it gives +0, as exp(t) lies under half the smallest
// subnormal there by far more than any rounding of expf.
inline constexpr float Exp_Last_Nonzero = -0x1.9fe368p6f;

// expf(t), the value of std::exp for every t (NaN and the infinities
// included), without calling it where the result is +0: the C library takes
// those arguments through a slow underflow path, and the Gaussian tails of
// a pattern are made of them.
inline float Peak_Exp(float t) { return t < Exp_Last_Nonzero ? 0.0f : std::exp(t); }

using Peak_Function = float (*)(float x, std::span<const float> par);
using Peak_Derivative = float (*)(float x, std::span<const float> par, std::span<float> der);

// par = {H}: unit-area Gaussian of full width at half maximum H.
float Gaussian_Peak(float x, std::span<const float> par);
float Gaussian_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// par = {H}: unit-area Lorentzian of full width H.
float Lorentzian_Peak(float x, std::span<const float> par);
float Lorentzian_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// par = {H, eta}: (1 - eta) Gaussian + eta Lorentzian, both of width H.
float Pseudo_Voigt_Peak(float x, std::span<const float> par);
float Pseudo_Voigt_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// The terms of Pseudo_Voigt_Peak for par = {H, eta}, formed once for a peak
// that Add_Pseudo_Voigt_Peak adds over many runs of points.
struct Pseudo_Voigt_Terms {
  float eta, rest;   // eta and 1 - eta
  float c, g;        // the Gaussian: g exp(-c x^2)
  float d, a;        // the Lorentzian: a / (1 + d x^2)
  float zero_gauss;  // the Gaussian's part where its exponential is 0
  int32_t q_27;      // the bound of the Gaussian's part over its exponential
};
Pseudo_Voigt_Terms Pseudo_Voigt_Terms_Of(std::span<const float> par);

// Adds scale * Pseudo_Voigt_Peak(x[i] - centre, par) to y[i] for every i
// (y holds x.size() elements at least), with the bits of those calls: the
// points are formed several at a time, and the exponential only where the
// Gaussian's part can change the sum.
void Add_Pseudo_Voigt_Peak(std::span<const float> x, float centre, float scale,
                           const Pseudo_Voigt_Terms& terms, std::span<float> y);

// par = {H1, H2, eta1, eta2}: the side x < 0 has H1, eta1, the side x >= 0
// H2, eta2; the shapes are mixed by height under one normalisation.
float Split_Pseudo_Voigt_Peak(float x, std::span<const float> par);
float Split_Pseudo_Voigt_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// par = {HG, HL}: pseudo-Voigt of the total width and mixing of a Gaussian
// width HG and a Lorentzian width HL (eta not below 1e-6).
float Pseudo_Voigt_GL_Peak(float x, std::span<const float> par);
float Pseudo_Voigt_GL_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// par = {alpha, beta}: rising exp(alpha x) below 0, falling exp(-beta x)
// from 0, scaled by alpha beta / (2 (alpha + beta)): area one half.
float Back_To_Back_Exp_Peak(float x, std::span<const float> par);
float Back_To_Back_Exp_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// par = {alpha}: alpha exp(-alpha x) from 0, zero below.
float Exponential_Peak(float x, std::span<const float> par);
float Exponential_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// par = {H}: 1/H on -H/2 <= x <= H/2, zero outside.
float Hat_Peak(float x, std::span<const float> par);
float Hat_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

// par = {alpha, beta, R}: the Ikeda-Carpenter moderator shape, zero below 0.
float Ikeda_Carpenter_Peak(float x, std::span<const float> par);
float Ikeda_Carpenter_Peak_Der(float x, std::span<const float> par, std::span<float> der = {});

}  // namespace vdl::peak_profiles
