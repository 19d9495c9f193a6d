#pragma once
// The refined job file: the job's own lines with the refined values (and
// their standard deviations) in the lines that give them, lines added after
// a block's first line for refined values the job did not write, and a
// comment with the final Chi2.
#include <optional>
#include <string>
#include <vector>

#include "nanopair/job/records.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"

namespace nanopair::fit {

std::vector<std::string> Refined_Job_Lines(const job::Job_State& job,
                                           const vdl::refinement_codes::NonAtomic_List& table,
                                           std::optional<float> chi2);

// Writes the lines to file (through a temporary renamed over it); false
// with message when the file cannot be written.
bool Write_Refined_Job(const std::vector<std::string>& lines, const std::string& file, std::string& message);

// The refined job's name: code_new.vdf, or code.vdf when the code already
// ends in "_new".
std::string Refined_Job_Name(const std::string& code);

// The numbered copy: code followed by the first of 000 .. 999 with no such
// file; empty when all exist.
std::string Numbered_Job_Name(const std::string& code);

}  // namespace nanopair::fit
