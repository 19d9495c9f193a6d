#pragma once
// The magnetic CIF reader: the cell, the magnetic space group (parent group,
// identification, settings, operators with their time inversion,
// representations, propagation vectors) and the magnetic atoms with their
// moments, moment constraints and form factors.
//
// The reader is line-based: an item is known by its tag as the first word of
// a line, a loop by the tag of the line after "loop_", its columns by the
// tags of its header lines. The operators come from a one-loop list (with a
// time-inversion column), from an operation loop with an optional centring
// loop (the time inversion after the last comma of the x,y,z text, in the
// tag spellings of the dictionary and in the one this library writes) or,
// for a file without magnetic operators, from the loop of
// "_symmetry_equiv_pos_as_xyz" (operators without time inversion). A loop's
// data end at a blank line, at the next tag or "loop_" line, or at the end
// of the file.
#include <string_view>

#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/magnetic_structure/magnetic_structure.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace vdl::magnetic_structure {

using vdl::magnetic::Magnetic_Space_Group_Type;

// Reads the file into cell (changed only when the file gives the length
// a), group and atoms (both reset first). Failures set
// Err_Magnetic_Symmetry, cleared on entry; the records keep what was read.
// A time inversion other than +1 or -1 is refused.
void Read_Magnetic_CIF(std::string_view file_name, vdl::cell::Cell_Type& cell,
                       Magnetic_Space_Group_Type& group, Magnetic_Atom_List& atoms);

// The same on lines already in memory; file_name only names the file in
// messages.
void Read_Magnetic_CIF_Lines(const vdl::structure_io::File_Lines& lines, std::string_view file_name,
                             vdl::cell::Cell_Type& cell, Magnetic_Space_Group_Type& group,
                             Magnetic_Atom_List& atoms);

}  // namespace vdl::magnetic_structure
