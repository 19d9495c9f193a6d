#pragma once
// The molecules of a VDF phase and the reading of a whole molecular crystal.
//
// A molecule block opens at a line (not a comment) holding MOLE and is read
// by the molecule module; an XYZ_FRAME line after it (before the next MOLE
// line) places the molecule in the crystal:
//   XYZ_FRAME x1 y1 z1 x2 y2 z2 x0 y0 z0
// three fractional points: the centre P0, the first axis towards P1 and the
// second in the plane of P1 and P2, which give the orientation angles and
// the rotation matrix.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/molecules/molecule.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/job_info.hpp"
#include "vdl/structure_io/vdf_lines.hpp"

namespace vdl::structure_io {

// The molecule blocks of phase phase (default 1) into crystal (its cell
// already read); a phase without any leaves the crystal's molecules as they
// are. The molecule reader's error becomes Err_Formats, and so does an
// XYZ_FRAME line whose values are not its nine numbers as written (" =>
// Line <n>: " and the field); the crystal then holds the molecules before
// the failing one.
void Load_VDF_Molecular_Crystal(Lines_View lines, int32_t n_lines, molecules::Molecular_Crystal& crystal,
                                std::optional<int32_t> phase = std::nullopt);

// Read_Crystal_Structure into a molecular crystal: cell, group and free atoms
// by the reader of kind, and for a VDF file its molecules, each marked in the
// crystal when the cell has lengths.
void Read_Molecular_Crystal_Structure(std::string_view file_name, molecules::Molecular_Crystal& crystal,
                                      std::optional<std::string_view> kind = std::nullopt,
                                      std::optional<int32_t> phase = std::nullopt, Job_Info* job = nullptr,
                                      File_Lines* lines = nullptr,
                                      std::optional<std::string_view> frame = std::nullopt);

}  // namespace vdl::structure_io
