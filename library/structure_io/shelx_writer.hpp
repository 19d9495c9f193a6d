#pragma once
// The SHELX instruction-file writer: a starting file for structure solution
// (job 0 PATT, 1 TREF) or refinement (job 2, with the atoms), from a cell, a
// space group and an atom list. The file is opened on the unit it is
// connected to (closed first) or else on unit 61, rewritten from its start
// and closed. Err_Formats is not touched.
#include <cstdint>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

inline constexpr int Shx_Writer_Unit = 61;

// SFAC lists the element of each distinct atomic number in the order of
// first appearance, UNIT the number of atoms of each in the cell, and each
// atom line carries its type's position in that list. A centric group whose
// inversion centre is away from the origin cannot be given by LATT: the
// file then ends with the line " ERROR: Origin not at -1 " after ZERR.
void Write_Shx_Template(std::string_view file_name, int32_t job, std::string_view title, float wavelength,
                        int32_t formula_units, const cell::Cell_Type& cell,
                        const symmetry::Space_Group& group, const atoms::Atom_List& atoms);

}  // namespace vdl::structure_io
