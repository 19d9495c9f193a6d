#pragma once
// The time-of-flight profile of a cycle: the preparation of one reflection
// (position, widths, pulse constants, structure factor, corrections and the
// derivative factors of its ring column) and the profile at one point with
// its derivatives and the point's contribution to the normal equations.
//
// Profiles 9 and 10 are back-to-back exponentials convolved with a
// pseudo-Voigt, 13 the moderator pulse convolved with it and 7 the plain
// pseudo-Voigt. The peak of profiles 7, 9 and 13 stands at Zero + the
// resolution-file zero + Dtt2 d^2 + REFS row 2; that of profile 10 at REFS
// row 2, the thermal-epithermal blend of its two positions. The window of
// the point and the prepared marks are those of profile_cw's
// Cycle_Pattern, the background and the normal equations its Finish_Point.
#include <cstdint>
#include <string>
#include <vector>

namespace qd::profile_tof {

// Reflection r of pattern p, once per cycle before the first point it
// reaches. A negative sigma^2 or Lorentzian width is fixed to 1e-10 with a
// listing line and raises neg_g or neg_l. A reflection of a phase outside
// the pattern is marked as not prepared.
void Prepare_Refl_TOF(int32_t r, int32_t p, bool& neg_g, bool& neg_l);

// The lines that name the first reflection of pattern p (in their order)
// whose pulse, at the present cell and pulse constants, has a constant that
// is not a positive number (profiles 9 and 13: alpha or beta; profile 10:
// its widths 1/alpha or 1/beta): the reflection, its d, the constant and
// how it is formed, and its values. None when every pulse is sound.
std::vector<std::string> Pulse_Fault(int32_t p);

// The profile at point i of pattern p (t its time of flight): YC, the
// derivatives and, in a refinement, the normal-equation terms.
void Calc_Yi_TOF(int32_t i, int32_t p, float t);

// The peak position (time of flight) of a prepared reflection r of
// pattern p.
float Peak_Position_TOF(int32_t r, int32_t p);

// The peak value of a prepared reflection r of pattern p at time of flight
// t (what the point routine sums, before Scale, REFS row 3, FF and CORR).
float Peak_Shape_TOF(int32_t r, int32_t p, float t);

// The point loop of pattern p in a cycle with this pair (the cycle
// driver's own loop for these patterns); the negative-width flags as the
// preparation raises them.
void Calc_Pattern_TOF(int32_t p, bool& neg_g, bool& neg_l);

}  // namespace qd::profile_tof
