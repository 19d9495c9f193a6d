#pragma once
// Pieces shared by the profile-file writers.
#include <cstdint>
#include <string>
#include <vector>

#include "records/records.hpp"

namespace qd::final_output::detail {

// The first line of a profile file: the job title (without a leading
// "COMM"), two blanks and the cell, space group and temperature of the run.
std::string Title_Cell_Line();

// The reflection counts of phases from..to in pattern ip, then their
// propagation-vector counts.
std::vector<records::Item> Phase_Counts(int32_t ip, int32_t from, int32_t to);

}  // namespace qd::final_output::detail
