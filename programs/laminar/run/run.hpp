#pragma once
// The run of the stacking-fault program: the input file from the command
// line or a prompt, the kernel's set-up in its fixed order, the simulation
// chosen by the CALCULATION section (powder pattern, streak or selected-area
// pattern), its result files in the working folder and the end of the run.
#include <string>
#include <vector>

namespace laminar::run {

// The job name of an input file: its name without folders, up to its first
// "." and cut before a "_new".
std::string Job_Name(const std::string& input_name);

// Hands the input model to the kernel and runs its set-up in the fixed
// order: the scattering factors, the existence probabilities, a drawn
// sequence, the metric and damping, OPTIMZ (whose first call evaluates the
// point group), the listing and overlap check (when listing_unit >= 0) and
// the 2 pi scaling. prepared is false when a step before OPTIMZ failed;
// the result is OPTIMZ's status.
bool Set_Up_Kernel(const std::string& input_name, int listing_unit, bool& prepared);

// Runs the job; never returns (the run ends after the wait for Enter with
// status 0, or 1 after a failure).
[[noreturn]] void Laminar_Main(const std::vector<std::string>& args);

}  // namespace laminar::run
