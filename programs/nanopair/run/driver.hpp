#pragma once
// One run of the pair-distribution program: the job code from the command
// line or the keyboard, the listing, the job file with its phases, the
// observed G(r), the calculation of G(r) of phase 1 on the grid of pattern
// 1, the pair file, the calculated curve, the size report, the profile
// files and the wait for Enter. A job with GVARY lines (without the word
// calc or JUST_CALC) is refined against its observed G(r) and written back
// as code_new.vdf; the word new writes a numbered copy of the job first.
#include <string>
#include <vector>

namespace nanopair::run {

// args are the command-line arguments after the program name. Returns the
// exit status; fatal ends go through the sink's stop.
int Nanopair_Main(const std::vector<std::string>& args);

// The code the result files are named from: the job code cut before a
// "_new" in the job's name (not in its folder).
std::string Output_Code(const std::string& code);

}  // namespace nanopair::run
