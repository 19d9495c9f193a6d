// Small numerical helpers of the run set-up.
#include "qd/profile_data/helpers.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/vectors.hpp"

namespace qd::profile_data {

// Cuts the outer blanks, then counts each change from blank to non-blank, so " a  bc " gives 2. A
// tab does not separate words.
int32_t Count_Words(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 1;
  text = text.substr(first);
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  if (text.size() < 2) return 1;
  int32_t n = 1;
  for (std::size_t k = 1; k < text.size(); ++k)
    if (text[k] != ' ' && text[k - 1] == ' ') ++n;
  return n;
}

void Calc_Damping_Factor(float X, const std::array<float, 4>& P, float Q, float R, int32_t model, float& y,
                         float* dyQ, float* dyR, float* dyX) {
  // Cleared before the early return, so a caller that gets y = 1 there also gets zero derivatives.
  if (dyQ) *dyQ = 0.0f;
  if (dyR) *dyR = 0.0f;
  if (dyX) *dyX = 0.0f;
  y = 1.0f;
  const bool mosaic = model == 1 || model == 2;
  // Without a mosaic model, or with a zero P(2) or R, there is no damping.
  if (!mosaic || P[1] == 0.0f || R == 0.0f) return;
  const float f_per_q = 1.5f / P[1];
  const float f = f_per_q * Q;
  const float g = 1.5f * R;
  const float a0 = P[0] * X / 1.5f;
  const float h = model == 1 ? 1.0f / std::sqrt(1.0f + f * f / (2.0f * R * R)) : 1.0f / (1.0f + f / g);
  const float x = a0 * f * h;
  // With P = {1, 1.5, 0, 0}, X = Q = R = 1 and model 2, f is 1, g is 1.5, h is 0.6 and x is 0.4,
  // so y is 1 / sqrt(1.8), about 0.745.
  y = 1.0f / std::sqrt(1.0f + 2.0f * x + P[2] * x * x / (1.0f + P[3] * x));
  if (!dyQ && !dyR && !dyX) return;
  // The mosaic term h depends on Q and R as well; f * h * w is the relative fall of h per relative
  // rise of f, in the form of the chosen model.
  const float w = model == 1 ? f * h / (2.0f * R * R) : 1.0f / g;
  // dy/dx.
  const float t = -y * y * y *
                  (1.0f + P[2] * x * (1.0f - 0.5f * P[3] * x / (1.0f + P[3] * x)) / (1.0f + P[3] * x));
  // x / Q without dividing by Q: x is proportional to Q through f.
  const float x_per_q = a0 * f_per_q * h;
  // At Q = 0 this stays finite and gives -P[0] * X / P[1], while y is 1.
  if (dyQ) *dyQ = x_per_q * t * (1.0f - f * h * w);
  if (dyR) *dyR = 1.5f * t * w * x * h * f / g;
  if (dyX) *dyX = t * P[0] / 1.5f * f * h;  // x is proportional to X
}

// Overwrites the one shared coefficient set, so it must run again whenever t changes. A negative t
// makes the roots NaN.
void Set_Absorption_Coeffs(float t) {
  const float s = std::sqrt(t), q = std::sqrt(s);
  const float t2 = t * t, t3 = t2 * t;
  std::array<float, 10>& a = Absorption_Coeffs;
  a[0] = 1.71133f - 0.0368f * t2;
  a[1] = -0.0927f - 0.375f * t2;
  a[2] = 1.697653f;
  a[3] = (25.99978f - 0.01911f * q) * std::exp(-0.024514f * t) - 26.0456f + 0.109561f * s;
  a[4] = (0.871081f * t + 1.219077f) * t * s - 0.02489f - 0.2327f * t3 - 0.39499f * t - 1.31268f * t2;
  a[5] = 0.018167f * t + 0.003045f - 0.03305f * t2;
  a[6] = (((0.1002088f - 0.0336778f * t) * t - 0.0877629f) * t + 0.11075504f) * t + 0.01433902f;
  a[7] = (0.013869f - 0.01249f * t) * std::exp(3.27094f * t) +
         (13.77317f * t + 0.337894f) / std::pow(1.0f + 11.53544f * t, 1.555039f);
  a[8] = 1.933433f / std::pow(1.0f + 23.12967f * t, 1.686715f) + 1.163198f - 0.13576f * s;
  a[9] = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * t, 148.4202f);
}

namespace {

float Table_Value(const Pcr_Pattern& pc, float x) {
  const int32_t n = std::min(pc.NCorr, Corr_Table_Size);
  if (n < 1) return 0.0f;
  if (n == 1) return pc.Corr_B[0];
  int32_t i = vdl::numerics::Bisect_Index_R(std::span<const float>(pc.Corr_A.data(), pc.Corr_A.size()), n, x);
  // At or beyond the last abscissa the last interval goes on.
  i = std::clamp(i, 1, n - 1);
  // The index i counts from 1 and k from 0. With points (10, 1) and (20, 3), x = 25 stays on k = 0
  // and gives 1 + 1.5 * 2 = 4.
  const auto k = static_cast<std::size_t>(i - 1);
  const float dx = pc.Corr_A[k + 1] - pc.Corr_A[k];
  // Two equal abscissae would divide by zero; the left ordinate stands instead.
  if (dx == 0.0f) return pc.Corr_B[k];
  return pc.Corr_B[k] + (x - pc.Corr_A[k]) / dx * (pc.Corr_B[k + 1] - pc.Corr_B[k]);
}

float Polynomial_Value(const Pcr_Pattern& pc, float x) {
  const int32_t n = std::min(pc.NCorr, Corr_Table_Size);
  // The constant term counts even when NCorr is below 1. Coefficients 2, 3, 4 at x = 2 give 2 + 6
  // + 16 = 24.
  float v = pc.Corr_B[0];
  float xp = 1.0f;
  for (int32_t i = 2; i <= n; ++i) {
    xp *= x;
    v += pc.Corr_B[static_cast<std::size_t>(i - 1)] * xp;
  }
  return v;
}

}  // namespace

float Correction_Function_Value(int32_t p, float x) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  return pc.ICORR == 1 ? Table_Value(pc, x) : Polynomial_Value(pc, x);
}

float TOF_Intensity_Factor(int32_t p, float d, float x) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const float f = 0.5f * Pattern_Value(9, p) * d * d * d * d;
  if (pc.ICORR == 1) return f * Table_Value(pc, x);
  // Unlike Correction_Function_Value, the polynomial applies here only in state 1; otherwise the
  // bare d^4 factor is returned.
  if (pc.Corr_State == 1) return f * Polynomial_Value(pc, x);
  return f;
}

}  // namespace qd::profile_data
