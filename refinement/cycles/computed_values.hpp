#pragma once
// The one check of what a cycle computed before any of it reaches a
// listing or a file: every value is a number (no NaN, no infinity). The
// first value that is not is named with what it was computed from (the
// reflection, point, parameter or pattern, and the fields of the control
// file it comes from), on the listing and the screen, and the run stops.
#include <cstdint>
#include <string>
#include <vector>

namespace qd::cycles {

// Without chi2, after the calculation of a cycle, on every kind of pattern
// (2theta, time of flight, energy, integrated intensities, Laue) and in a
// pattern calculation: the intensity factor of every reflection, the
// calculated profile and the background of every point, the calculated
// intensities and the agreement of integrated patterns, and (npar refined
// parameters) the normal equations formed from the derivatives. With chi2,
// after the agreement of the cycle: its Chi2 and the agreement factors of
// every profile pattern. Empty when all are numbers; otherwise the lines
// that name the first value that is not.
std::vector<std::string> Unsound_Values(int32_t npar, const float* chi2);

// The lines of Unsound_Values on the listing and the screen, with the
// warning that ends the run, for cycle n.
void Stop_On_Unsound_Values(int32_t n, const std::vector<std::string>& lines);

}  // namespace qd::cycles
