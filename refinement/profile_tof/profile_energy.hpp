#pragma once
// The energy-dispersive profile of a cycle (abscissa in keV): the sibling
// of the time-of-flight pair, with the angle-dispersive peak shapes. A peak
// stands at Zero + Dtt1/d + Dtt2/d^2, its widths follow the angular width
// laws with the energy E0 = Dtt1/d in place of tan(theta), and its shape is
// the phase's profile (5, 6 or 7) at x^2 = ((t - E)/H)^2. Profile 7 is the
// pseudo-Voigt of a Gaussian and a Lorentzian width without asymmetry.
//
// REFS row 1 holds H, row 2 Dtt1/d (the point routine adds the zero and
// Dtt2/d^2), row 4 d; HALFG the Gaussian FWHM itself; HALFL and GAM the
// Lorentzian FWHM and the mixing of profile 7; TANN of the ring column E0.
#include <cstdint>

namespace qd::profile_tof {

// Reflection r of pattern p, once per cycle before the first point it
// reaches. A negative square of the Gaussian width or a negative Lorentzian
// width is fixed to 1e-10 with a listing line and raises neg_g or neg_l. A
// reflection of a phase outside the pattern is marked as not prepared.
void Prepare_Refl_Energy(int32_t r, int32_t p, bool& neg_g, bool& neg_l);

// The profile at point i of pattern p (t its energy in keV): YC, the
// derivatives and, in a refinement, the normal-equation terms.
void Calc_Yi_Energy(int32_t i, int32_t p, float t);

// The peak position (keV) of a prepared reflection r of pattern p.
float Peak_Position_Energy(int32_t r, int32_t p);

// Sets the peak-shape state of a prepared reflection r of pattern p for
// Profile_Value: the mixing of profiles 5 and 7 (profile 7 without
// asymmetry), the Pearson VII exponent of profile 6 (Shape1).
void Set_Energy_Shape(int32_t r, int32_t p);

// The point loop of pattern p in a cycle with this pair (the cycle
// driver's own loop for these patterns); the negative-width flags as the
// preparation raises them.
void Calc_Pattern_Energy(int32_t p, bool& neg_g, bool& neg_l);

}  // namespace qd::profile_tof
