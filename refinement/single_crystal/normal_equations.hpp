#pragma once
// The normal equations of an integrated-intensity or flipping-ratio
// pattern: for every observation (a reflection, or a group of reflections
// measured together) the calculated value with its scale factor or domain
// population, extinction and half-wavelength companion, weighted into the
// normal matrix RJAC (upper triangle) and vector VX.
#include <cstdint>

namespace qd::single_crystal {

// The coefficient of P^2 in the variance of weighting scheme 2,
// V = sigma^2 + c P^2 with P = (2 Ycalc + Yobs) / 3; the agreement factors
// of these patterns use the same one, so that the Chi2 they report is the
// one minimised.
inline constexpr float Weight2_Coefficient = 0.04f;

// Column of the phase parameters that holds scale factor n (n = 0..24; 0
// and 1 the first). In the domain variant selector d + 1 holds the
// population of domain d.
int32_t Scale_Column(int32_t n);

// Adds the observations of pattern ip to RJAC and VX for npar refined
// parameters, phases without magnetic domains: the selector |ICOD| (or
// |IWW| for a reflection seen only at half wavelength) chooses the scale.
// Sets FF and CORR of every visited slot and of the half-wavelength slots
// of each phase, which lie below all reflections of the pattern; a phase
// whose companions would not fit there stops the run.
void Calc_Sxtal_Normal_Eq(int32_t ip, int32_t npar);

// The same when some phase has magnetic domains: the multiplier is the
// phase's scale times the population of the selected domain, the last
// population being one minus the others; the pattern weight applies as in
// Calc_Sxtal_Normal_Eq.
void Calc_Sxtal_Normal_Eq_Domains(int32_t ip, int32_t npar);

}  // namespace qd::single_crystal
