#pragma once
// Files for outside viewers and for the suite's map tools: a density grid
// over a box of the cell as a VTK structured grid (".vts", the points and
// densities appended raw), a structure with every symmetry image of its
// atoms as a Protein Data Bank file (".pdb"), and a density grid with a
// fixed binary head (".pgrid" or ".ggrid").
//
// A grid is nx * ny * nz values, the first index fastest. The name given
// gets the extension; an existing file is replaced (through a temporary
// beside it). A file that cannot be opened sets Err_Export ("Error opening
// the file: " and its name) and nothing is written.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/export/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::exports {

using Grid_Extents = std::array<int32_t, 3>;  // a negative extent counts as 0

// The node (i, j, k) (from 1) lies at x = xmin + (i - 1)(xmax - xmin)/nx,
// and likewise y and z: the last node one step short of the upper limit.
void Write_Grid_VTK(std::span<const float> rho, const Grid_Extents& extents, const vdl::cell::Cell_Type& cell,
                    float xmin, float xmax, float ymin, float ymax, float zmin, float zmax,
                    std::string_view filename);

// The cell, the group symbol and the distinct positions of every atom in
// [0, 1), in Cartesian coordinates.
void Write_Atoms_PDB(const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                     const vdl::atoms::Atom_List& atoms, std::string_view filename);

// kind "P" or "p" writes ".pgrid", any other ".ggrid"; the title is cut to
// 79 characters.
void Write_Grid_Bin(std::span<const float> rho, const Grid_Extents& extents, const vdl::cell::Cell_Type& cell,
                    std::string_view title, std::string_view filename, std::string_view kind);
void Write_Grid_Bin_dp(std::span<const double> rho, const Grid_Extents& extents,
                       const vdl::cell::Cell_Type& cell, std::string_view title, std::string_view filename,
                       std::string_view kind);

}  // namespace vdl::exports
