#pragma once
// The agreement of an integrated-intensity or flipping-ratio phase with its
// observations, reflection by reflection, from the values the last pass of
// the normal equations (or of the simulation) left in the reflection
// arrays; the final listings and files of the phase; and the
// integrated-intensity file of a simulation run.
#include <cstdint>

namespace qd::single_crystal {

struct Sxtal_Rfactors {
  float RF2 = 0, RF2w = 0, RF = 0, Chi2 = 0;
  float RF2_Fund = 0, RF_Fund = 0, RF2w_Fund = 0, RF2_Sat = 0, RF_Sat = 0, RF2w_Sat = 0;
  float RFlip = 0, RFlipW = 0;  // flipping ratios only
  bool Chi2_Formed = false;     // false when the observations are not more than the refined atom parameters
  int32_t Observed = 0;         // observations counted by the call
  // The largest |Delta/sigma| of the last call in mode 0 for this phase and
  // pattern; the final listing compares its reflections with it.
  float Max_Delta_Sigma = 0;
};

// The results of the last call for the phase in the pattern.
Sxtal_Rfactors& Sxtal_Results(int32_t phase, int32_t pattern);

// The agreement of phase ph in pattern ip. Mode 2 computes only (after each
// solution); mode 0 also reports on the screen and the listing and keeps
// the largest deviation; mode 1 (the end of the run) reports in the
// listing and summary and writes the reflection listing, the worst
// reflections, the profile file and the Fourier records. The Chi2 is kept
// as the data set's variance factor when it can be formed. In a simulation
// run (Cry 4) the calculated values replace the observations and the
// integrated-intensity file of the phase is written.
void Write_Flipping_Rfactors(int32_t ip, int32_t ph, int32_t mode, int32_t cycle);

// The integrated-intensity file of a simulated phase: the job code, the
// pattern's and the phase's tags and ".int", in the layout the reader takes
// back (the records follow the format the file declares). A name that is
// a data file of the run is refused with a message; false then, or when
// the file cannot be written.
bool Write_Int_File(int32_t ph, int32_t ip);

// Clears the results of every phase and pattern (start of a run).
void Reset_Sxtal_Results();

}  // namespace qd::single_crystal
