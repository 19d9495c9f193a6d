#pragma once
// Two readers of VDF text outside the structure reader: one CELL line into
// six numbers, and the ATOM lines of a range of lines (each with the
// anisotropic line that may follow it) into an atom list. Values stay in
// the units of the lines: nothing is converted and no multiplicity is
// computed.
#include <array>
#include <cstdint>
#include <string>

#include "vdl/atoms/records.hpp"
#include "vdl/structure_io/vdf_lines.hpp"

namespace vdl::structure_io {

// line holds "CELL a b c alpha beta gamma"; on return it holds what followed
// its first word. Fails (Err_Formats) when the first four characters of the
// first word are not CELL in any case, or the rest is not six numbers; the
// cell is then unchanged.
void Parse_Cell_Keyword_Line(std::string& line, std::array<float, 6>& cell);

// The lines first .. last (1-based) that begin with ATOM in their first
// column, each with a U_IJ, B_IJ or BETA line that follows it. atoms
// receives the atoms read (the list grows when it has fewer places) and
// their count; an atom whose lines fail to read stops the reading with
// Err_Formats set.
void Read_VDF_Atom_List(Lines_View lines, int32_t first, int32_t last, atoms::Atom_List& atoms);

}  // namespace vdl::structure_io
