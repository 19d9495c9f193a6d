#pragma once
// The configuration files of the global searches: one file per stored
// solution (at most nine, the file names carry one digit), named by the job
// code, ".so" and the solution's digit, each holding for every phase of the
// job its phase block in control-file form with the atoms at that
// solution's values.
//
// The files are written from the highest digit down to 1, so the atoms are
// left at solution 1. Each file is written to a temporary beside it and
// renamed over an old one when complete. Refinement codes are packed into
// the written lines only; the state keeps its parameter numbers and
// multipliers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qd::global_search {

// The text of a magnetic-domain command line with the values of domain
// `domain` written after its first ":" (empty when the values do not fit in
// the 132 characters of a command line).
std::string Domain_Command_Line(std::string_view line, int32_t dom_set, int32_t domain);

// Writes the files for pattern `pattern`, one for each solution a
// configuration filled (Rank_Filled). x holds the search's value X(i) of
// every limits line i (x[i - 1]); putting solution j on the atoms changes
// X(i) by d = SOLUC(ILI(i), j) - X(i) and adds m d to every atom place of
// the parameter (m its multiplier), and x is left at the last solution
// written. Returns false when a file could not be opened or written; its
// name is then in failed_file.
bool Write_MC_Configurations(int32_t pattern, std::span<float> x, std::string* failed_file = nullptr);

}  // namespace qd::global_search
