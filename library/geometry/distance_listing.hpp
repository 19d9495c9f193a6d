#pragma once
// The interatomic-geometry report of a structure: every neighbour of every
// atom within dmax with its distance and standard deviation, the angles of
// every two neighbours within dangl with the standard deviations of the
// three angles of their triangle, and, on request, a file of restraint
// suggestions (pcr and VDF layouts) and the cell, symmetry, _geom_bond and
// _geom_angle blocks of a CIF file. The neighbours stay in
// Coordination_Table, standard deviations included.
#include <optional>
#include <string>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::geometry {

inline constexpr std::string_view Default_Restraints_File = "VDLO_Restraints.tpcr";
inline constexpr std::string_view Too_Many_Distances_Message = " => Too many distances around atom: ";

struct Restraint_Options {
  std::optional<int> Restraints_Unit;             // the restraints file is written on it
  std::optional<int> Cif_Unit;                    // the CIF geometry is written on it (left open)
  std::optional<std::string> Restraints_File;     // default Default_Restraints_File
  std::optional<float> Restraint_Distance_Limit;  // default dmax
  std::optional<float> Restraint_Angle_Limit;     // degrees, default 45
};

// The listing goes to listing_unit when it is given and above 0. Clears the
// error state; more neighbours of one atom than the table holds sets it with
// Too_Many_Distances_Message and the atom's name and stops (no restraint
// summary, no CIF loops); so does a restraints file that cannot be opened
// (before anything is listed). The standard deviations take the cell's sigmas
// through the derivatives of its own Cartesian frame. Nothing is dropped
// from the restraint and CIF lists, however long they grow.
void Write_Distances_And_Restraints(float dmax, float dangl, const vdl::cell::Cell_Type& cell,
                                    const vdl::symmetry::Space_Group& group,
                                    const vdl::atoms::Atom_List& atoms,
                                    std::optional<int> listing_unit = std::nullopt,
                                    const Restraint_Options& options = {});

// The same listing without standard deviations, restraints or CIF output:
// names of 5 characters, the reduced operators (with their inversion images
// when the centre is at the origin) each combined with every centring
// vector, the translations stored being lattice plus centring. Of the table
// only the counts, atoms, distances and translations are written. Errors as
// above.
void Write_Distances_And_Angles(float dmax, float dangl, const vdl::cell::Cell_Type& cell,
                                const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms,
                                std::optional<int> listing_unit = std::nullopt);

// The name of an atom in the listings: the label centred in 6 characters as
// "  O", " Fe1", "O1_bis" (one or two leading blanks for short labels).
std::string Listing_Name(std::string_view label);

}  // namespace vdl::geometry
