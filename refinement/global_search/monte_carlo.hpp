#pragma once
// The Monte Carlo search for a starting configuration (job kind Cry 2, or
// -2 under the grid-search title): for every phase observed through
// integrated intensities it draws Nconfg random configurations of the
// boxed parameters (those of the limits lines), scores each by
//
//   RF2 = 100 sum |Fobs - G| / D
//
// over the Num_Ref highest reflection slots of the phase (G the calculated
// intensity of a reflection, scale and extinction included, with the
// intensity of unobserved reflections carried into the next observed one;
// D the observed total), keeps the Nsolu best in the solution list, lists
// them, puts the best back into the model, scores it over all the phase's
// reflections and, with Nscalef, rescales the phase. The stored solutions
// are then written as configuration files (monte_carlo_files.hpp).
//
// The generator is seeded from the clock (a Monte Carlo control file carries
// no seed); anneal_seed.hpp's Fix_Clock_Seed fixes it for tests.
#include <cstdint>
#include <string>

namespace qd::global_search {

// Empty when the job can be searched, else the reason: a searched phase of
// a kind the search has no structure factor for (magnetic phases among
// them), or no limits line.
std::string Monte_Carlo_Unsupported(int32_t pattern);

// The RF2 score of phase `phase` over reflection slots first..last of the
// pattern with denominator d (FF and CORR of the slots are set); the
// scale s = D / T when Nscalef is not 0, else 1. Returns false, leaving rf2
// alone, when d is not positive.
bool Score_Configuration(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t first, int32_t last,
                         float d, float& rf2, float& scale);

// How a search ended: its configuration files written, not written, or
// stopped at a configuration that is not all numbers (a score, a parameter,
// a structure factor that is NaN or infinite), named on the listing and the
// screen with the fields it comes from, before any file of the model.
enum class Search_End { Done, Not_Written, Stopped };

// Runs the search on pattern `pattern` (the run driver passes 1).
Search_End Run_MonteCarlo_Search(int32_t pattern);

}  // namespace qd::global_search
