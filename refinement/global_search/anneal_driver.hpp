#pragma once
// The simulated-annealing search for a starting model (job kind |Cry| 3),
// run in place of the least-squares cycles: phase by phase, every phase
// whose observations in the pattern are integrated intensities (|Irf| 4) is
// annealed on the parameters of the limits lines, and the model is left at
// the best configuration found. The run's final output follows.
#include <cstdint>
#include <string>

namespace qd::global_search {

// What stops a search before it starts: a limits parameter without a place
// in a searched phase (or with more places than the store holds), a cost
// that cannot be formed for a searched phase. Empty when the search can run.
std::string Check_Simulated_Annealing(int32_t pattern, int32_t n);

// The search on the n parameters of the limits lines for the pattern (the
// run driver passes 1 and NRELL). Returns false, with the message on the
// screen, when Check_Simulated_Annealing refuses it; nothing has then been
// written or changed. False too when a configuration is not all numbers
// (a cost, a parameter, a structure factor that is NaN or infinite): the
// value is named on the listing and the screen with the fields it comes
// from, and the files of the search are left unfinished (the run's stop
// keeps their old files).
bool Run_Simulated_Annealing(int32_t pattern, int32_t n);

}  // namespace qd::global_search
