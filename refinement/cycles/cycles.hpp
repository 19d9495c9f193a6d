#pragma once
// The least-squares cycles of a refinement run: per cycle the background,
// the calculated profile of every constant-wavelength, time-of-flight and
// energy-dispersive pattern with the normal equations, the check that
// every value calculated is a number, the global Chi2 with the divergence
// test, the soft restraints, the solution, the shifts applied to the
// parameters, and the convergence test with what is formed again.
//
// This build runs constant-wavelength profile patterns (the main routine
// pair and the short pair) and time-of-flight patterns (profiles 7, 9, 10
// and 13) of crystal and profile-matching phases; energy patterns (whose
// profile pair is ready but whose reflections are not generated yet), the
// other routine pairs and integrated data end the run with a "not yet
// supported" message.
#include <cstdint>

#include "qd/console/output.hpp"

namespace qd::cycles {

// Results of the run kept for the final output.
struct Cycle_Results {
  float CHI2_GLOBAL = 0.0f;
  float SUM_W_CHI2 = 0.0f;
  float CHI2_INITIAL = 1.0e8f;  // Chi2 of the first cycle, of the model as read (1e8 before it)
  int32_t ICYCLE = 0;
};
inline Cycle_Results Results;

// The windowed program's hooks between cycles (console::Hooks), called when
// the first pattern's plot option (Ls2) asks for them: the live plot at 4
// and -4, the stop-request poll at -4 (a cycle counter past NCY afterwards
// ends the cycles with the final calculations). The console build does
// nothing.
using Cycle_Hooks = console::Run_Hooks;
using console::Hooks;

// Runs the cycles, then calculates once more the model they leave (or the
// one of the lowest Chi2 of a run that does not converge) and lists it
// last; skip_final_output is set to 1 when the run ends by strong
// divergence, a singular normal matrix or a calculated value that is not
// a number.
void Run_Refinement_Cycles(int32_t& skip_final_output, int32_t npar);

}  // namespace qd::cycles
