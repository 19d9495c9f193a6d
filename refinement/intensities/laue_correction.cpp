// The correction product of one Laue observation: the base factor stored
// with it, the Shelx-like extinction, the incident spectrum and the
// detector efficiency, with the derivatives of their parameters relative to
// their factor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/records/records.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/vectors.hpp"

namespace qd::intensities {
namespace {

constexpr int32_t Ext_Slot = Ph_Ext1;  // Ext1 .. Ext6 are phase slots 13 .. 18
constexpr int32_t Spectrum_Slot = 40;  // C_k and the histogram values V_k are pattern slots 40 + k
constexpr int32_t Max_Spectrum_Terms = 60;
constexpr int32_t Efficiency_Terms = 12;  // E_k are pattern slots 1 .. 12

float Relative(float factor) { return factor < 1.0e-10f ? 0.0f : 1.0f / factor; }

// The derivative by the value of a pattern or phase slot, as its
// parameter's: the parameter moves the value by the slot's multiplier.
void Set_Pattern_Deriv(int32_t slot, int32_t ip, float value) {
  if (const int32_t n = Pattern_Param_No(slot, ip); n > 0)
    Deriv(n) = Derivative_Factor(Pattern_Code(slot, ip)) * value;
}

void Set_Phase_Deriv(int32_t iph, int32_t slot, int32_t ip, float value) {
  if (const int32_t n = Phase_Param_No(iph, slot, ip); n > 0)
    Deriv(n) = Derivative_Factor(Phase_Code(iph, slot, ip)) * value;
}

constexpr float Ext1_Floor = 1.0e-5f;
void Say_Spectrum_Outside() { records::Write_List(6, {"  Error in Incident_Spectrum_Interpolate"}); }

// The Chebyshev argument of a wavelength within the band; a value a
// rounding past either end is taken at the end.
float Band_Argument(const Pattern_Params& pat, float lambda) {
  const float mid = 0.5f * (pat.Lambda_min + pat.Lambda_max);
  const float w = pat.Lambda_max - pat.Lambda_min;
  if (!(w > 0.0f)) return 0.0f;
  return std::clamp(2.0f * (lambda - mid) / w, -1.0f, 1.0f);
}

// D_k = T_k(x) - T_k(x0) for k = 1 .. d.size(), the polynomials of both
// arguments carried up the recurrence together (each T_k as Chebyshev_T
// gives it).
void Chebyshev_Differences(const Pattern_Params& pat, float lambda, std::span<float> d) {
  const float x = std::clamp(Band_Argument(pat, lambda), -1.0f, 1.0f);
  const float x0 = std::clamp(Band_Argument(pat, pat.Lambda_norm), -1.0f, 1.0f);
  float t0 = 1.0f, t1 = x, u0 = 1.0f, u1 = x0;
  for (std::size_t k = 0; k < d.size(); ++k) {
    d[k] = t1 - u1;
    const float t2 = 2.0f * x * t1 - t0, u2 = 2.0f * x0 * u1 - u0;
    t0 = t1;
    t1 = t2;
    u0 = u1;
    u1 = u2;
  }
}

float Fixed_Flux(int32_t ip, float lambda) {
  const Flux_Histogram& h = Fixed_Histogram(ip);
  const int32_t n = static_cast<int32_t>(h.lambda.size());
  if (n == 0) return 1.0f;
  // At or past the last wavelength of the table the last flux holds.
  if (n == 1 || lambda >= h.lambda.back()) return h.flux.back();
  const int32_t i = std::clamp(vdl::numerics::Bisect_Index_R(h.lambda, n, lambda), 1, n - 1);
  const std::size_t a = static_cast<std::size_t>(i - 1), b = a + 1;
  const float dl = h.lambda[b] - h.lambda[a];
  if (dl == 0.0f) return h.flux[a];
  return h.flux[a] + (lambda - h.lambda[a]) * (h.flux[b] - h.flux[a]) / dl;
}

float Knot_Flux(int32_t ip, int32_t knots, float lambda) {
  const Pattern_Params& pat = Pattern(ip);
  const std::span<const float> t(pat.Bck_Pos.data(), static_cast<std::size_t>(knots));
  if (lambda < t.front() || lambda > t.back()) {
    if (detail::Laue_Noted)
      detail::Laue_Noted->spectrum_outside = true;
    else
      Say_Spectrum_Outside();
    return 1.0f;
  }
  auto value = [&](int32_t j) { return Pattern_Value(Spectrum_Slot + j, ip); };
  if (lambda == t.back()) {
    const float f = value(knots);
    Set_Pattern_Deriv(Spectrum_Slot + knots, ip, Relative(f));
    return f;
  }
  const int32_t i = std::clamp(vdl::numerics::Bisect_Index_R(t, knots, lambda), 1, knots - 1);
  const float ti = t[static_cast<std::size_t>(i - 1)], tj = t[static_cast<std::size_t>(i)];
  const float f = tj > ti ? (lambda - ti) / (tj - ti) : 0.0f;
  const float flux = value(i) + f * (value(i + 1) - value(i));
  const float r = Relative(flux);
  Set_Pattern_Deriv(Spectrum_Slot + i, ip, (1.0f - f) * r);
  Set_Pattern_Deriv(Spectrum_Slot + i + 1, ip, f * r);
  return flux;
}

}  // namespace

void detail::Give_Laue_Notes(int32_t ip, int32_t iph, const Laue_Notes& notes, const float (&hkl)[3]) {
  if (notes.extinction_warning) Warn_Extinction(hkl);
  if (notes.ext1_floor) Phase_Value(iph, Ext_Slot, ip) = Ext1_Floor;
  if (notes.spectrum_outside) Say_Spectrum_Outside();
}

float Chebyshev_T(int32_t k, float x) {
  x = std::clamp(x, -1.0f, 1.0f);
  if (k <= 0) return 1.0f;
  float t0 = 1.0f, t1 = x;
  for (int32_t j = 1; j < k; ++j) {
    const float t2 = 2.0f * x * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  return t1;
}

void Calc_Laue_Correction(int32_t ip, int32_t ir, int32_t iph, const float (&hkl)[3], float stl, float lambda,
                          float f2, int32_t n) {
  const Phase_Control& ph = Phase(iph);
  const Pattern_Params& pat = Pattern(ip);
  const bool models = pat.Inc_Spect != 0 || pat.Abs_Model != 0 || pat.Det_Eff != 0;
  float y0 = models ? Arr.REFS(ir, 3, ip) : 1.0f;
  if (ph.Nvk_Sign == 'Y' && ph.Eff_Moment && Arr.IHKL(ir, ip) != 0) y0 *= static_cast<float>(ph.Nvk);
  const float cosnu = std::cos(Arr.BETI(ir, ip) * (std::numbers::pi_v<float> / 180.0f));
  float& corr = Arr.CORR(ir, ip);
  corr = y0;
  if (std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2]) <= 1.0e-5f) return;
  Laue_Obs_Columns& cols = Laue_Obs(iph, ip);
  const std::size_t at = static_cast<std::size_t>(std::max(n, 1) - 1);
  if (cols.Flux.size() <= at) {
    cols.Lambda.resize(at + 1, 0.0f);
    cols.Flux.resize(at + 1, 1.0f);
    cols.Eff.resize(at + 1, 1.0f);
    cols.Ext.resize(at + 1, 1.0f);
    cols.Abs.resize(at + 1, 1.0f);
    cols.Hkl.resize(at + 1, {0, 0, 0});
  }

  // Extinction.
  const int32_t model = ph.Ext_Model;
  if (model == 1 || model == 4) {
    const float s = stl * lambda;
    if (std::abs(s) > 1.0f) {
      if (detail::Laue_Noted)
        detail::Laue_Noted->extinction_warning = true;
      else
        detail::Warn_Extinction(hkl);
      if (model == 4) return;
    } else {
      const float s2t = std::sin(2.0f * std::asin(s));
      auto value = [&](int32_t j) -> float& { return Phase_Value(iph, Ext_Slot + j - 1, ip); };
      if (model == 1) {
        const float p = 0.001f * f2 * lambda * lambda * lambda / s2t;
        float ext1 = value(1);
        if (ext1 < 0.0f) {
          ext1 = Ext1_Floor;
          if (detail::Laue_Noted)
            detail::Laue_Noted->ext1_floor = true;
          else
            value(1) = ext1;
        }
        const float y = 1.0f / std::sqrt(1.0f + ext1 * p);
        corr = y0 * y;
        cols.Ext[at] = y;
        Set_Phase_Deriv(iph, Ext_Slot, ip, -0.5f * p * y * y * y * Relative(y));
      } else {
        const float c = (Phase_Pat(iph, ip).Jtyp == 0 || Phase_Pat(iph, ip).Jtyp == 2) ? 1.0e-6f : 0.001f;
        const float b = c * f2 * lambda * lambda * lambda / s2t * 0.25f / (stl * stl);
        const float h = hkl[0], k = hkl[1], l = hkl[2];
        const float m[6] = {h * h, k * k, l * l, h * k, h * l, k * l};
        float q = 0.0f;
        for (int32_t j = 1; j <= 6; ++j) q += value(j) * m[j - 1];
        const float y = 1.0f / std::sqrt(1.0f + q * b);
        corr = y0 * y;
        cols.Ext[at] = y;
        const float r = Relative(y);
        for (int32_t j = 1; j <= 6; ++j)
          Set_Phase_Deriv(iph, Ext_Slot + j - 1, ip, m[j - 1] * (-0.5f * b * y * y * y) * r);
      }
    }
  }
  if (!models) return;

  // Incident spectrum.
  float flux = 1.0f;
  const int32_t spectrum = pat.Inc_Spect;
  if (spectrum == 1) {
    // The terms run to the first null coefficient; a refined one counts
    // even while it is null, or a refinement could never start from (or
    // pass through) zero: its derivative would be lost and the matrix left
    // singular.
    int32_t m = 0;
    while (m < Max_Spectrum_Terms && (std::abs(Pattern_Value(Spectrum_Slot + m + 1, ip)) > 1.0e-10f ||
                                      Pattern_Param_No(Spectrum_Slot + m + 1, ip) != 0))
      ++m;
    if (m > 0) {
      std::array<float, Max_Spectrum_Terms> d{};
      Chebyshev_Differences(pat, lambda, std::span<float>(d.data(), static_cast<std::size_t>(m)));
      float sum = 0.0f;
      for (int32_t k = 1; k <= m; ++k)
        sum += Pattern_Value(Spectrum_Slot + k, ip) * d[static_cast<std::size_t>(k - 1)];
      flux = std::exp(-sum);
      for (int32_t k = 1; k <= m; ++k)
        Set_Pattern_Deriv(Spectrum_Slot + k, ip,
                          flux >= 1.0e-10f ? -d[static_cast<std::size_t>(k - 1)] : 0.0f);
    }
  } else if (spectrum == 2) {
    flux = Fixed_Flux(ip, lambda);
  } else if (spectrum >= 3) {
    flux = Knot_Flux(ip, spectrum, lambda);
  }
  cols.Flux[at] = flux;
  corr *= flux;

  // Detector efficiency.
  float eff = 1.0f;
  if (pat.Det_Eff == 0) {
    eff = 1.0f / cosnu;
  } else if (pat.Det_Eff == 1) {
    std::array<float, Efficiency_Terms> d{};
    Chebyshev_Differences(pat, lambda, d);
    float sum = 0.0f;
    for (int32_t k = 1; k <= Efficiency_Terms; ++k)
      sum += Pattern_Value(k, ip) * d[static_cast<std::size_t>(k - 1)];
    eff = 1.0f + sum / cosnu;
    const float r = Relative(eff);
    for (int32_t k = 1; k <= Efficiency_Terms; ++k)
      Set_Pattern_Deriv(k, ip, d[static_cast<std::size_t>(k - 1)] / cosnu * r);
  }
  cols.Eff[at] = eff;
  for (std::size_t c = 0; c < 3; ++c) {
    const float v = hkl[c];
    cols.Hkl[at][c] = std::abs(v) < 1.0e6f ? static_cast<int32_t>(std::lround(v)) : 0;
  }
  corr *= eff;
}

}  // namespace qd::intensities
