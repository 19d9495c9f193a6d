/*
 * Computes the factor that multiplies a reflection's squared structure factor. The abscissa type
 * decides the path: time-of-flight and energy patterns use a short power law in d and return
 * early, while the others combine absorption, the Lorentz factor and, for some job types,
 * polarisation, with ILOR picking the branches. The pattern's user correction comes last and
 * scales the finished product; energy patterns return without it.
 */
#include "qd/pattern_reflections/intensity_correction.hpp"

#include <cmath>
#include <span>

#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"

namespace qd::pattern_reflections {
namespace {

using vdl::numerics::Sind_sp;

float Absorption_Iabscor4(float mu, float s) {
  const float v = s * s;
  if (mu < 3.0f) {
    const float c1 = 0.109561f * std::sqrt(s) - 26.0456f +
                     (25.99978f - 0.01911f * std::pow(s, 0.25f)) * std::exp(-0.024514f * s);
    const float c2 = s * ((0.871081f * s + 1.219077f) * std::sqrt(s) - 0.39499f - 0.2327f * s * s) -
                     0.02489f - 1.31268f * v;
    const float c3 = 0.003045f - 0.03305f * v + 0.018167f * s;
    return std::exp(-mu * (1.697653f + mu * (c1 + mu * (c2 + mu * c3))));
  }
  const float y = 4.4365e-4f - 0.004259f / std::pow(1.0f + 0.41051f * s, 148.4202f);
  const float p = (((0.1002088f - 0.0336778f * s) * s - 0.0877629f) * s + 0.11075504f) * s + 0.01433902f;
  // At mu = 3 the first term vanishes and b is 1, so the result y + (p - y) / b^e starts this
  // branch at exactly p.
  const float b = (mu - 3.0f) * ((0.013869f - 0.01249f * s) * std::exp(3.27094f * s) +
                                 (13.77317f * s + 0.337894f) / std::pow(1.0f + 11.53544f * s, 1.555039f)) +
                  1.0f;
  const float e = 1.163198f - 0.13576f * std::sqrt(s) + 1.933433f / std::pow(1.0f + 23.12967f * s, 1.686715f);
  return y + (p - y) / std::pow(b, e);
}

// The pattern's user correction of the factor a at x.
float User_Correction(const Pcr_Pattern& pc, float a, float x) {
  const int32_t n = pc.NCorr;
  if (pc.ICORR == 1) {
    if (n < 1) return a;
    if (n == 1) return a * pc.Corr_B[0];
    int32_t i = vdl::numerics::Bisect_Index_R(std::span<const float>(pc.Corr_A), n, x);
    // Below the table the first interval, at or past its end the last one.
    if (i < 1) i = 1;
    // Outside the table the end interval is extended as a straight line, not held constant. With
    // points (10, 1.0) and (20, 1.2), x = 15 gives a factor of 1.1 and x = 25 gives 1.3. At least
    // two points exist here, and neighbouring abscissae must differ.
    if (i > n - 1) i = n - 1;
    const float xa = pc.Corr_A[static_cast<std::size_t>(i - 1)], xb = pc.Corr_A[static_cast<std::size_t>(i)];
    const float ya = pc.Corr_B[static_cast<std::size_t>(i - 1)], yb = pc.Corr_B[static_cast<std::size_t>(i)];
    return a * (ya + (x - xa) / (xb - xa) * (yb - ya));
  }
  if (pc.Corr_State == 1) {
    // A polynomial in x whose constant term is the first coefficient: 1 and 0.01 at x = 50 give 1
    // + 0.5 = 1.5.
    float sum = pc.Corr_B[0];
    for (int32_t i = 2; i <= n; ++i)
      sum += pc.Corr_B[static_cast<std::size_t>(i - 1)] * std::pow(x, static_cast<float>(i - 1));
    return a * sum;
  }
  return a;
}

}  // namespace

void Calc_Intensity_Correction(int32_t phase, int32_t pattern, float q, float sin_theta, float cos_theta,
                               float x, float& corr, int32_t j) {
  const Pcr_Pattern& pc = Pcr_Pat(pattern);
  const Pattern_Params& pat = Pattern(pattern);
  if (pc.IXUNIT == 1) {
    corr = User_Correction(pc, 0.5f * Pattern_Value(Pat_TwoThetaBank, pattern) * q * q * q * q, x);
    return;
  }
  if (pc.IXUNIT == 2) {
    corr = q * q;
    return;
  }
  const float s = sin_theta, v = s * s, c = cos_theta;
  // Wavelength index 2 takes the second absorption value; any other index takes the first.
  const float mu = pat.muR[static_cast<std::size_t>(j == 2 ? 1 : 0)];
  const bool xray = pc.JOBTYP == 0 || pc.JOBTYP == 2;
  const int32_t ilor = pc.ILOR;

  float f = 1.0f;
  if (pat.Sent0 > 0.0f && ilor == 0 && xray) {
    // Below half of Sent0 the factor rises linearly in sin(theta) and reaches 1 at s0, so it joins
    // the constant part without a step. It acts only through the polarisation branches that
    // multiply by f.
    const float s0 = Sind_sp(0.5f * pat.Sent0);
    if (s <= s0) f = s / s0;
  }
  const float h = ilor == 1 ? 1.0f + Sind_sp(pat.PSD) / Sind_sp(x - pat.PSD) : 1.0f;

  float a = 1.0f;
  if (mu >= 1.0e-6f && (ilor == 0 || ilor == 3 || ilor == -2)) {
    if (pat.Iabscor == 2)
      a = std::exp(mu * (-1.7133f + 0.0368f * v + (0.375f * v + 0.0927f) * mu));
    else if (pat.Iabscor == 4)
      a = Absorption_Iabscor4(mu, s);
  } else if (mu >= 1.0e-6f && ilor == 2) {
    a = std::exp(-mu / c) / c;
  } else if (mu >= 1.0e-6f && ilor == 4) {
    const float g = Sind_sp(pat.PSD), f2 = Sind_sp(x + pat.PSD);
    a = (std::exp(-mu / f2) - std::exp(-mu / g)) / (1.0f - g / f2);
  } else if ((ilor == 5 || ilor == 6) && xray) {
    // The phases numbered before this one are the layers above it, so phase order matters. Their
    // absorption is crossed on the way in and out, hence the 2 / sin(theta). This branch reads
    // RMua and does not depend on mu.
    for (int32_t i = 1; i < phase; ++i) a *= std::exp(-2.0f * Phase_Pat(i, pattern).RMua / s);
    const float own = Phase_Pat(phase, pattern).RMua;
    if (own > 1.0e-5f) a *= 0.5f * (1.0f - std::exp(-2.0f * own / s)) / own;
  }

  // The Lorentz divisor is 2 sin^2(theta) cos(theta), 0.433 at theta = 30 degrees. ILOR -1 goes
  // without it, and h differs from 1 for ILOR 1 alone.
  if (ilor == 2 || ilor == 4 || ilor == 5)
    a /= 2.0f * v * c;
  else if (ilor != -1)
    a /= 2.0f * v * c * h;

  if (pc.JOBTYP == 0 || (pc.JOBTYP == 2 && ilor != -1)) {
    const float k = pat.Rpolarz;
    // The square of cos(2 theta), from cos(2 theta) = 1 - 2 sin^2(theta): v = 0.25 gives 0.25.
    const float c2 = (1.0f - 2.0f * v) * (1.0f - 2.0f * v);
    // INSTR 4 is tested ahead of ILOR, so its polarisation form holds for every geometry that gets
    // here, and f is left out.
    if (pc.INSTR == 4) {
      a *= 1.0f - k + k * c2;
    } else if (ilor == 0 || ilor == 1 || ilor == 6) {
      a *= f * (1.0f + pat.Cthm * c2);
    } else if (ilor == 2 || ilor == 4) {
      const float r = std::sqrt(pat.Cthm);
      a *= f * (k * (1.0f + pat.Cthm * c2) / (1.0f + pat.Cthm) + (1.0f - k) * (1.0f + r * c2) / (1.0f + r));
    } else if (ilor == 3 || ilor == -2) {
      a *= 1.0f - k + k * c2;
    }
  }

  // The geometry factor of Ilo 6, with t0 = Sent0/2 and tau = tan(t0),
  //   [2 S tau / (V - tau^2 C^2)] / [(1/sin((x + Sent0)/2) + 1/sin((x - Sent0)/2)) sin(t0)],
  // is 1 wherever it is defined: both brackets are 2 S sin(t0) cos(t0) / (V - sin^2 t0).
  // Formed as written it is 0/0 at Sent0 0 and infinity over infinity at x = Sent0;
  // it is taken as its value, and Ilo 6 leaves the factor as it stands.
  corr = User_Correction(pc, a, x);
}

}  // namespace qd::pattern_reflections
