#pragma once
// Where each phase of a multi-phase file lies: the number of phases, a name
// for each and its first and last lines (1-based, every line counted), so
// that a caller can hand one phase to a structure reader. A CIF has a phase
// per data block (data_global excepted), from its data_ line to the line
// before the next; a control file a phase per phase section, from its name
// line to the line before the next phase's name line.
//
// The caller's arrays give the room: more phases than names or ranges hold
// is an error. Outputs start as 0 phases, blank names and zero ranges.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vdl/structure_io/state.hpp"

namespace vdl::structure_io {

using Line_Range = std::array<int32_t, 2>;  // first, last

// By the extension of the file name: ".cif" (first three characters after
// the last point, any case) or ".pcr".
void Locate_Phases(std::string_view file_name, int32_t& n_phases, std::span<std::string> names,
                   std::span<Line_Range> ranges, std::size_t name_length = 80);
void Locate_Phases_Cif(std::string_view file_name, int32_t& n_phases, std::span<std::string> names,
                       std::span<Line_Range> ranges, std::size_t name_length = 80);
void Locate_Phases_Pcr(std::string_view file_name, int32_t& n_phases, std::span<std::string> names,
                       std::span<Line_Range> ranges, std::size_t name_length = 80);

}  // namespace vdl::structure_io
