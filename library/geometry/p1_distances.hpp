#pragma once
// Distance listings of all the atoms of a cell (P1_dist, which also keeps
// the neighbours, the distinct distances with their species pairs and the
// neighbouring matrix in a cell atom table) and of an asymmetric unit under
// its group (Write_Symmetry_Distances, a listing only).
#include <optional>

#include "vdl/atoms/cell_atom_table.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::geometry {

inline constexpr std::string_view Too_Many_Connected_Message = "Too many connected atoms! in sub. P1_dist";

// The neighbours of every atom of the table within dmax under the centring
// translations and whole-cell translations, into the table's neighbour and
// distinct-distance lists; listed on unit when given and above 0. Clears the
// error state; an atom with more than 3 nint(0.74048 (dmax / 1.1)^3)
// neighbours, or more than the table holds, sets it and stops.
void P1_dist(float dmax, const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
             vdl::atoms::Cell_Atom_Table& table, std::optional<int> unit = std::nullopt);

// The neighbours of every atom of atoms under the operators of the group
// (with their inversion images when the centre is at the origin), the
// centring translations and whole-cell translations, listed on unit.
void Write_Symmetry_Distances(int unit, float dmax, const vdl::cell::Cell_Type& cell,
                              const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms);

}  // namespace vdl::geometry
