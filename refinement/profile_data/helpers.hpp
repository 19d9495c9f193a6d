#pragma once
// Small numerical helpers of the run set-up: the word counter of the
// profile readers, the extinction damping factor with its derivatives, the
// coefficients of the analytical time-of-flight absorption correction, and
// the intensity-correction function of a pattern (table or polynomial).
#include <array>
#include <cstdint>
#include <string_view>

namespace qd::profile_data {

// Words of the text (blank-separated) after left adjustment; 1 for a text
// of fewer than two characters, also an empty one.
int32_t Count_Words(std::string_view text);

// y = (1 + 2x + P3 x^2/(1 + P4 x))^(-1/2) with x = P1 X f h / 1.5, f = 1.5 Q/P2
// and h the mosaic term of model 1 (Gaussian) or 2 (Lorentzian), 0 for any
// other model. dyQ and dyR, when given, receive the derivative terms. A zero
// P(2), Q or R (where the model divides by it) gives y = 1 and zero
// derivatives: no extinction. dyX, when given, receives dy/dX.
void Calc_Damping_Factor(float X, const std::array<float, 4>& P, float Q, float R, int32_t model, float& y,
                         float* dyQ = nullptr, float* dyR = nullptr, float* dyX = nullptr);

// The ten coefficients of the analytical absorption correction at t (sin
// theta of the detector bank), kept for the time-of-flight absorption factor.
inline std::array<float, 10> Absorption_Coeffs{};
void Set_Absorption_Coeffs(float t);

// The intensity-correction function of pattern p at x: the table (ICORR 1),
// linear between its abscissae and continued by its first and last
// intervals beyond them, else the polynomial in x.
float Correction_Function_Value(int32_t p, float x);

// 0.5 * (pattern parameter 9) * d^4, times the table (ICORR 1) or the
// polynomial (correction state 1) at x.
float TOF_Intensity_Factor(int32_t p, float d, float x);

}  // namespace qd::profile_data
