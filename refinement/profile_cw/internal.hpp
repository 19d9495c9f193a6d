#pragma once
// Work helpers shared by the point routines of this module.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::profile_cw::detail {

// A point computed on a thread of a pattern pass: its window, and its row
// of derivatives and place among the kept terms of the normal equations.
// Without one (nullptr) the point routines take the window of
// Cycle_Pattern and Arr.DERIV.
struct Point_Context {
  int32_t first = 0, last = 0;
  float* deriv = nullptr;  // entries 1..npar at [0 .. npar - 1]
  int32_t slot = 0;
  int32_t bkg_segment = 1;  // the segment of a refined interpolated background
};
inline thread_local const Point_Context* Point_On_Thread = nullptr;

// The derivatives of the point in hand: DERIV(j) at [j - 1].
inline float* Point_Deriv() { return Point_On_Thread ? Point_On_Thread->deriv : &Arr.DERIV(1); }

// A reflection prepared on a thread writes nothing to the listing: a width
// it would report sets unreported, and the pass prepares the reflections
// of that run again on the calling thread, one after the other.
struct Quiet_Prepare {
  bool on = false;
  bool unreported = false;
};
inline thread_local Quiet_Prepare Quiet;
// Quiet on while the object lives (also when a preparation throws).
struct Scoped_Quiet_Prepare {
  Scoped_Quiet_Prepare() { Quiet = {true, false}; }
  ~Scoped_Quiet_Prepare() { Quiet = {}; }
  Scoped_Quiet_Prepare(const Scoped_Quiet_Prepare&) = delete;
  Scoped_Quiet_Prepare& operator=(const Scoped_Quiet_Prepare&) = delete;
};

// The segment of the interpolated background of pattern ip that point i
// (abscissa x_i) falls in, by the cursor of the pattern: it starts again
// at the first segment when i goes back, and moves on by at most one
// segment a point. A pass on the threads moves it on the calling thread,
// point after point, and hands each point its segment.
int32_t Step_Background_Cursor(int32_t i, int32_t ip, float x_i);

// Builds the factor tables of every phase of pattern p for npar parameters
// at once, so that the threads of the pass only read them.
void Build_Factor_Tables(int32_t p, int32_t npar);

// Inside a pattern pass (hold true) the derivative factors resolve what each
// refined parameter acts on once per phase and keep the tables until the
// pass ends; outside one they resolve it at every call.
void Hold_Parameter_Roles(bool hold);
// Inside a pattern pass (on true) Finish_Point keeps the points' terms of
// the normal equations and adds them to VX and RJAC in point order, a
// group of points at a time, on the threads; off adds what is kept and
// goes back to adding point by point.
void Defer_Normal_Sums(bool on);
// A block of n points computed on the threads (n at most Point_Block_Room):
// point t of the block keeps its npar derivatives at the returned rows
// + t npar (its Point_Context), and End_Point_Block adds the terms of the
// points that reached the normal equations in point order. While discard is
// on, a finished point adds nothing.
int32_t Point_Block_Room(int32_t npar);
float* Begin_Point_Block(int32_t npar, int32_t n);
void End_Point_Block();
void Discard_Point_Terms(bool on);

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
// Called by the pass before reflections up to to are prepared, and after
// reflections from..to have been (a thread may keep its own reflections
// once they are ready).
void Ready_Peak_Positions(int32_t to, int32_t ip);
void Keep_Peak_Positions(int32_t from, int32_t to, int32_t ip);
void Hold_Peak_Positions(bool hold);
// Inside a pattern pass, the stored derivatives of ring slot o as one row
// (Store_Derivatives); nullptr outside one.
const float* Stored_Row(int32_t o);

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

// Adds to sum the profile-7 peak of reflection k (phase ph) at the point
// x_i of pattern ip, through the axial-divergence shape, with its point
// derivatives; the reflection was prepared by the general preparation.
bool Profile7_Point_Peak(const Point_Loop& lp, int32_t k, int32_t ph, int32_t ip, float x_i, float& sum);

// The peak sum of point x_i of pattern ip: clears DERIV, sets the point's
// abscissa and calls peak(loop, k, ph, yb) for every prepared reflection k
// (of phase ph, also set as the current peak phase) of the point's window;
// the call adds its peak to yb. A call returning false ends the point at
// once: the result is then false and the point is not finished.
template <class Peak>
bool Sum_Point_Peaks(int32_t ip, float x_i, float& yb, Peak&& peak) {
  const Point_Loop loop{
      .npar = Npar(), .refine = Fitted_Job(Pcr_Pat(ip).JOBTYP), .wdt2 = Pattern(ip).Wdt * Pattern(ip).Wdt};
  const Pattern_Cycle_State& st = Cycle_Pattern(ip);
  float* deriv = Point_Deriv();
  for (int32_t j = 0; j < loop.npar; ++j) deriv[j] = 0.0f;
  peak_shapes::Peak_Point.POINT_X = x_i;
  yb = 0.0f;
  const int32_t first = Point_On_Thread ? Point_On_Thread->first : st.FIRST_REF;
  const int32_t last = Point_On_Thread ? Point_On_Thread->last : st.LAST_REF;
  if (first == 0 || last < first) return true;
  for (int32_t k = first; k <= last; ++k) {
    if (!Was_Prepared(st, k)) continue;
    const int32_t ph = Phase_Of_Code(Arr.IREFS(k, ip));
    peak_shapes::Peak_Point.PEAK_PHASE = ph;
    if (!peak(loop, k, ph, yb)) return false;
  }
  return true;
}

}  // namespace qd::profile_cw::detail
