#pragma once
// The final pass over the reflections of a pattern and the files it
// writes: the reflection table of the listing, the reflection file (Hkl),
// the reflection file of the map programs (Fou), the reflection file of a
// profile-matching phase with its grouped intensities (Jvi 11, 12); the
// observed structure factors it apportions; the magnetic structure-factor
// files of a phase.
#include <cstdint>
#include <vector>

namespace qd::final_output {

// The agreement of a phase in a pattern from its final reflection pass.
struct Phase_Agreement {
  float R_Bragg = 0.0f;   // 100 sum|Iobs - Icalc| / sum Iobs
  float R_F = 0.0f;       // the same with the amplitudes
  float Chi2_Sum = 0.0f;  // sum ((Iobs - Icalc) / sigma)^2
  float Sum_Iobs = 0.0f;
  // The intensities extracted for the grouped file of a profile-matching
  // phase with |Jvi| 11 or 12: per code-1 reflection in the pattern, in
  // order, its slot in the pattern's list, its value and deviation (F^2,
  // |F|, multiplicity times F^2 or the integrated intensity, by the kind
  // of data of the phase). Empty for other phases.
  std::vector<int32_t> Grouped_Refl;
  std::vector<float> Grouped_Value, Grouped_Sigma;
};

// The reflection file of pattern ip is written: Hkl neither 0 nor 10.
bool Writes_Hkl_File(int32_t ip);
// The reflection file of the map programs is written by the final pass:
// Fou not 0 on a pattern that is neither Laue data nor integrated
// intensities (those write their own).
bool Writes_Map_File(int32_t ip);

// The final pass over the reflections of phase ph among the first nref of
// pattern ip: the observed counts of every reflection in the pattern (not
// beyond its end, not in an excluded region) shared among the overlapping
// peaks give its observed intensity and deviation. Writes the phase's
// header and reflection table on the listing (unit 7; Ioc 1, with the
// second-wavelength peaks for Ioc 2 and more; the columns by profile
// function, propagation vectors, crystal-and-magnetic phase and time of
// flight), its records in the reflection file (unit 10, open, in the
// layout of Hkl), in the reflection file of the map programs (unit 9,
// open, in the layout of Fou) and, for a profile-matching phase, in the
// phase's own reflection file (unit 16, open). YC holds the background.
// The R-factors go to Phase_Pat(ph, ip) as well; a simulated pattern has
// observed equal to calculated and R-factors of 0.
Phase_Agreement Final_Reflection_Pass(int32_t ip, int32_t ph, int32_t nref);

// The observed squared structure factor of reflection r of pattern ip as
// the final pass apportions the observed counts (YC holding the
// background): F^2 calculated times the observed over the calculated share
// of its window; F^2 calculated itself for a simulated pattern, 0 outside
// the pattern or without a calculated share.
float Observed_F2(int32_t ip, int32_t r);

// The magnetic structure factors of phase ph at the end of the run: the
// .mstf file (pattern 1, SAVE_MAG_STRF: per reflection the magnetic
// structure-factor vector and the interaction vector M - e (e.M)) and the
// phase's magnetic reflection list on unit 16 (equal positions and values
// merged, RF2 over the entries inside the range and outside the excluded
// regions). A failed open or write of either file is reported; false then.
// Writes_Magnetic_StrFac: the phases that have these files (Isy not 0,
// Irf below 1 and not -4, not the joint and mode phases).
bool Write_Magnetic_StrFac(int32_t p, int32_t nrefl, int32_t ph);
bool Writes_Magnetic_StrFac(int32_t p, int32_t ph);

}  // namespace qd::final_output
