#pragma once
// A scattering factor in the analytic X-ray form
//   f(s) = a1 exp(-b1 s^2) + a2 exp(-b2 s^2) + a3 exp(-b3 s^2) + a4 exp(-b4 s^2) + c
// fitted by least squares to a table of (s, f) points (s = sin(theta)/
// lambda) with a few variable-metric steps, and stored in the coefficient
// row of a species of a pattern (a1, b1, ..., a4, b4, c, f(0)).
//
// With m = min(points, 9) free parameters the model has (m + 1) / 2 terms;
// an odd m leaves the last term's exponent at 0, so its amplitude is a
// constant.
#include <array>
#include <cstdint>
#include <span>

namespace qd::structure_factors {

inline constexpr int32_t Max_Fit_Points = 60;

// The points of the last fit and its parameters p: p[2k] the amplitude and
// p[2k + 1] the exponent of term k + 1.
struct Scatt_Fit_State {
  int32_t Fit_Npts = 0;
  std::array<float, Max_Fit_Points> Fit_S2{};  // s^2 of each point
  std::array<float, Max_Fit_Points> Fit_F{};
  std::array<float, 10> Fit_Param{};
};
inline Scatt_Fit_State Scatt_Fit;

// Clears the staged points (before a control file is read).
void Reset_Scatt_Fit();

// Fits the first npts points of the table (s, f) and writes slots 1-10 of
// the coefficient row of species of pattern; the other slots stay. A
// magnitude of a2 at most 1e-10 is stored as -1e-6.
void Fit_Scatt_Coeffs(int32_t species, int32_t npts, int32_t pattern, std::span<const float> s,
                      std::span<const float> f);

// The sum of squared residuals of the staged points at p, and its gradient
// (zero in the fixed slots).
void Calc_Fit_Chi2(const std::array<float, 10>& p, float& chi2);
void Calc_Fit_Gradient(const std::array<float, 10>& p, std::array<float, 10>& g);

// itmax Davidon-Fletcher-Powell iterations with cubic interpolation along
// each direction on the staged objective, from p (n = 10). A step that
// would leave finite arithmetic (a negative radicand, a zero update
// denominator, a non-finite point) ends the minimisation at the last finite
// point.
void Minimise_Variable_Metric(std::array<float, 10>& p, int32_t itmax, int32_t n);

}  // namespace qd::structure_factors
