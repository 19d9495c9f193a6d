#pragma once
// Work helpers shared by the point routines of this module.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::profile_cw::detail {

// Inside a pattern pass (hold true) the derivative factors resolve what each
// refined parameter acts on once per phase and keep the tables until the
// pass ends; outside one they resolve it at every call.
void Hold_Parameter_Roles(bool hold);
// Inside a pattern pass (on true) Finish_Point keeps the points' terms of
// the normal equations and adds them to VX and RJAC in point order, a
// group of points at a time, on the threads; off adds what is kept and
// goes back to adding point by point.
void Defer_Normal_Sums(bool on);

// What every peak of one point needs besides its reflection: the number of
// refined parameters, whether the job refines, and Wdt squared.
struct Point_Loop {
  int32_t npar = 0;
  bool refine = false;
  float wdt2 = 0.0f;
};

// The peak of reflection k (phase ph, stored position xk) of pattern ip
// with the zero and displacements (Shifted_Position); inside a pattern pass
// it is formed once, when the reflection is prepared.
float Peak_Position(int32_t k, int32_t ph, int32_t ip, float xk);
// Called by the pass after reflection k has been prepared.
void Keep_Peak_Position(int32_t k, int32_t ip);
void Hold_Peak_Positions(bool hold);

// Places peak k (phase ph, FWHM h at the stored position xk) of pattern ip
// for the point x_i in the point state: asymmetry flag, FWHM, position with
// the zero and displacements, and offset. Returns the position.
inline float Place_Peak(int32_t k, int32_t ph, int32_t ip, float h, float xk, float x_i) {
  peak_shapes::Peak_Point_State& s = peak_shapes::Peak_Point;
  s.ASYM_ON = Pattern(ip).AsyLim >= xk;
  s.PEAK_FWHM = h;
  const float xkc = Peak_Position(k, ph, ip, xk);
  s.PEAK_X = xkc;
  s.PEAK_DELTA = x_i - xkc;
  return xkc;
}

// The peak sum of point x_i of pattern ip: clears DERIV, sets the point's
// abscissa and calls peak(loop, k, ph, yb) for every prepared reflection k
// (of phase ph, also set as the current peak phase) of the point's window;
// the call adds its peak to yb. A call returning false ends the point at
// once: the result is then false and the point is not finished.
template <class Peak>
bool Sum_Point_Peaks(int32_t ip, float x_i, float& yb, Peak&& peak) {
  const Point_Loop loop{
      .npar = Npar(), .refine = std::abs(Pcr_Pat(ip).JOBTYP) <= 1, .wdt2 = Pattern(ip).Wdt * Pattern(ip).Wdt};
  const Pattern_Cycle_State& st = Cycle_Pattern(ip);
  for (int32_t j = 1; j <= loop.npar; ++j) Arr.DERIV(j) = 0.0f;
  peak_shapes::Peak_Point.POINT_X = x_i;
  yb = 0.0f;
  if (st.FIRST_REF == 0 || st.LAST_REF < st.FIRST_REF) return true;
  for (int32_t k = st.FIRST_REF; k <= st.LAST_REF; ++k) {
    if (!Was_Prepared(st, k)) continue;
    const int32_t ph = Phase_Of_Code(Arr.IREFS(k, ip));
    peak_shapes::Peak_Point.PEAK_PHASE = ph;
    if (!peak(loop, k, ph, yb)) return false;
  }
  return true;
}

}  // namespace qd::profile_cw::detail
