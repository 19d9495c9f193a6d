#pragma once
// The VDF structure reader: one phase of a VDF file (see vdf_lines.hpp and
// job_info.hpp) as a cell, a space group and an atom list.
//
// A line whose first six characters, left-adjusted and in any case, are
// "phase_" opens a phase: phase p runs from its own line to the next such
// line (included), or to the last line. A file without such lines is one
// phase. The group comes from SPGR (or SPACEG), failing that from GEN lines
// (generators) or SYMM lines (the complete list of operators). An ATOM line
// is read only when its keyword starts in the first column.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/job_info.hpp"
#include "vdl/structure_io/vdf_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

inline constexpr int32_t Max_VDF_Phases = 20;
inline constexpr int32_t Max_Symmetry_Texts = 192;

// The lines first .. last of phase phase of lines (from its "phase_" line
// to the next one); false with the error set when the file has more than 20
// phases or phase is not 1 to 20.
bool VDF_Phase_Range(Lines_View lines, int32_t phase, int32_t& first, int32_t& last);

// Phase phase (default 1) of lines[0 .. n_lines-1]. On entry the group and
// the atom list are reset (and the job, when given). Each atom is completed
// with its site multiplicity, an absent occupancy becomes the full one
// (multiplicity over the general multiplicity), and anisotropic values become
// beta coefficients (their sigmas stay in the units of the file). Success
// or failure through Err_Formats.
void Load_VDF_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int32_t> phase = std::nullopt, Job_Info* job = nullptr);

}  // namespace vdl::structure_io
