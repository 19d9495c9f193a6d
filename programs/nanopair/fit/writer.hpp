#pragma once
// The refined job file: a header with the date and the final Chi2, the
// patterns and general information (each pattern's keywords with their
// current values), the phases (each structure written as a VDF block, then
// the phase's keywords with their current values) and the fit information
// (every other line of the job). Values go with their standard deviations
// unless the job says NO_WRITE_SIGMA; "!" lines are dropped. The file reads
// back as a job with the refined values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nanopair/job/records.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"

namespace nanopair::fit {

// The lines of the refined job before each phase's structure block, the
// block of phase f standing where Structure_Marker(f) stands. created is
// the text of the "Created on" line (day.month.year at hour:minute).
std::vector<std::string> Refined_Job_Lines(const job::Job_State& job, std::optional<float> chi2,
                                           const std::string& created);
std::string Structure_Marker(int32_t phase);

// Writes the refined job to file (through a temporary renamed over it);
// the cell of each phase takes the standard deviations of the table's
// refined cell entries. False with message when the file cannot be written.
bool Write_Refined_Job(const job::Job_State& job, const vdl::refinement_codes::NonAtomic_List& table,
                       const std::string& file, std::optional<float> chi2, std::string& message);

// The refined job's name: code_new.vdf, or code.vdf when the code already
// holds "_new".
std::string Refined_Job_Name(const std::string& code);

// The first line of a refined job: a job file that opens with it is one
// this program wrote.
inline constexpr std::string_view Refined_Job_Mark = "! Automatic vdf file with refined parameters";
// Whether the file opens with that line.
bool Is_Refined_Job(const std::string& file);

// The numbered copy: code followed by the first of 000 .. 999 with no such
// file; empty when all exist.
std::string Numbered_Job_Name(const std::string& code);

}  // namespace nanopair::fit
