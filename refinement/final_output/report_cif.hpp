#pragma once
// The pieces shared by the CIF reports of a run: value(sigma) texts, data
// block names, the contact line and the writing of a report file.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "cell/metrics.hpp"

namespace qd::final_output {

// The contact line of the maintainer block of the CIF reports (a setting).
inline std::string Cif_Contact = "the maintainers of the Quandrel Suite";

// The value with its standard deviation in units of its last decimal, as
// " 0.1234(2)", left-adjusted and trimmed ("0.1234(2)"); the value alone
// when the deviation is zero. text_length is the length of the work text.
std::string Cif_Value(float value, float sigma, std::size_t text_length = 40);

// A data block name made from the first 30 characters of a phase name: one
// word (blanks and other characters a CIF name cannot hold become "_"), and
// unique among the names already in used (a repeated name gets "_" and the
// phase number; an empty one is "phase" and the number). The name is added
// to used.
std::string Cif_Block_Name(const std::string& phase_name, int32_t phase, std::set<std::string>& used);

// Ueq of atom a, a third of the trace of its Cartesian U, from its six
// betas (atom slots 13 to 18) and the cell; sigma is the same linear form
// of the betas' standard deviations.
float Ueq_Of_Betas(int32_t a, const vdl::cell::Cell_Type& cell, float& sigma);

// Writes the lines as the records of the file (through a temporary renamed
// into place). False, with the file named on the screen, when it cannot be
// opened or written.
bool Write_Lines_File(const std::string& file_name, const std::vector<std::string>& lines);

// The same on a unit already open on the file, which is then closed.
bool Write_Lines_Unit(int unit, const std::string& file_name, const std::vector<std::string>& lines);

// The structure CIF report of phases 1..nphase with the data of pattern
// `pattern`: the global block of publication items and one block per phase.
// False when the file cannot be written.
bool Write_Structure_Cif(const std::string& file_name, int32_t nphase, int32_t pattern);

// The powder profile CIF of pattern n: the instrument and specimen items,
// the agreement factors, every point outside the excluded regions (by its
// index in the pattern) and the reflections within the measured range,
// with their observed squared structure factors as the final reflection
// pass apportions the counts (YC holding the background). False when the
// file cannot be written.
bool Write_Profile_Cif(const std::string& file_name, int32_t n);

}  // namespace qd::final_output
