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

// Runs the job; never returns (the run ends after the wait for Enter with
// status 0, or 1 after a failure).
[[noreturn]] void Laminar_Main(const std::vector<std::string>& args);

}  // namespace laminar::run
