// Entries of patterns whose abscissa is the scattering vector Q = 4 pi
// sin(theta)/lambda or s = 1/d: the position without a shift, the width from
// the phase's U, V, W, size and strain, and the intensity factor at the
// angle the pattern's first or second wavelength gives the reflection.
#include <cmath>

#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/intensity_correction.hpp"
#include "qd/pattern_reflections/pattern_reflections.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::pattern_reflections {

void Peak_Position_Width_Q_S(int32_t pattern, int32_t phase, int32_t w, const vdl::math3d::Vec3<float>& hkl,
                             float s, Peak_Values& v) {
  v = Peak_Values{};
  const bool q_axis = Pcr_Pat(pattern).IXUNIT == 3;
  const Pattern_Params& pat = Pattern(pattern);
  const float s2 = 2.0f * s;  // 1/d
  v.Position = q_axis ? 6.2831855f * s2 : s2;
  v.Sin2 = 0.5f / s;  // d, the fourth row of a non-angular entry

  // The abscissa carries no angle: the correction is taken at the angle of
  // the wavelength, and is the user correction alone without one.
  const float lambda = w == 2 ? pat.Lambda2 : pat.Lambda1;
  const float sin_t = s * lambda;
  if (lambda > 0.0f && sin_t > 0.0f && sin_t < 1.0f) {
    v.Sin_T = sin_t;
    v.Cos_T = std::sqrt(1.0f - sin_t * sin_t);
    const float two_theta = 2.0f * std::asin(sin_t) * 57.29578f;
    Calc_Intensity_Correction(phase, pattern, sin_t * sin_t, v.Sin_T, v.Cos_T, two_theta, v.Corr, w);
  } else {
    v.Corr = 1.0f;
  }

  const float q_rec = s2 * s2;
  const Metric_Coefficients metric = Phase_Metric(phase, pattern);
  float strain = 0.0f, size = 0.0f;
  microstructure::STRAIN(pattern, 0, hkl[0], hkl[1], hkl[2], phase, strain, q_rec, metric, nullptr);
  microstructure::Calc_Size_Broadening(pattern, 0, w, hkl[0], hkl[1], hkl[2], phase, size, q_rec, metric,
                                       nullptr);
  const auto k = static_cast<std::size_t>(w - 1);
  const float U = pat.UU[k], V = pat.VV[k], W = pat.WW[k];
  const float ig = Phase_Value(phase, 34, pattern);
  const float h = size + ig + W + s2 * (s2 * U + (strain + V));
  v.H = std::abs(q_axis ? 6.2831855f * h : h);
}

}  // namespace qd::pattern_reflections
