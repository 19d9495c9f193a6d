#pragma once
// The normal equations of an integrated-intensity or flipping-ratio
// pattern: for every observation (a reflection, or a group of reflections
// measured together) the calculated value with its scale factor or domain
// population, extinction and half-wavelength companion, weighted into the
// normal matrix RJAC (upper triangle) and vector VX.
#include <cstdint>

namespace qd::single_crystal {

// The variance of an observation closed at slot k of phase iph in pattern
// ip (yo observed, yc its calculated sum): the variance of every kind of
// integrated observation (intensities::Observation_Variance) of the slot's
// sigma and sin(theta)/lambda, which the agreement factors of these
// patterns take too, so that the Chi2 they report is the one minimised.
// q receives the weight factor of scheme 3 (1 otherwise).
float Sxtal_Variance(int32_t ip, int32_t iph, int32_t k, float yo, float yc, float& q);

// True when the integrated-intensity rows of phase iph in pattern ip hold
// groups measured together (data of powder or twin origin, iPow not 0):
// a negative observation is then summed into the next one; otherwise it
// is an unobserved reflection of its own.
bool Sxtal_Groups(int32_t ip, int32_t iph);

// The slot of the j-th half-wavelength companion (1-based) of phase iph in
// pattern ip: every phase taken by these routines has its own run of
// companion slots below all reflections of the pattern.
int32_t Companion_Slot(int32_t ip, int32_t iph, int32_t j);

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
