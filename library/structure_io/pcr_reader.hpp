#pragma once
// The structure of one phase of a refinement control file (.pcr) held as
// lines: its cell, space group and atoms, found through the comment lines
// that the control-file writer puts before each block ("Data for PHASE",
// the cell header naming alpha and gamma, "<--Space", "!Nat", the atom
// header "!Atom ... Typ"). Refinement codes and every other parameter are
// ignored.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/vdf_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

inline constexpr int32_t Max_Pcr_Phases = 20;

// Phase phase (default 1) of lines[0 .. n_lines-1]. The group and the atom
// list are reset first; the cell is written only from a cell line. Atoms
// keep the control file's values: Biso, occupancy as written, betas for an
// anisotropic atom. Failures through Err_Formats.
void Load_Pcr_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int32_t> phase = std::nullopt);

}  // namespace vdl::structure_io
