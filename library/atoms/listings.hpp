#pragma once
// Listings of atoms: the atom table of a list with its anisotropic
// displacement parameters (conversions, principal axes, isotropic
// equivalents), and the distinct positions of every atom in the
// conventional cell, returned as well as listed.
#include <optional>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::atoms {

struct Atom_Equiv_Positions {
  int32_t N_Pos = 0;
  std::string Chem_Symbol;
  std::vector<std::string> Pos_Labels;  // 20 characters each
  std::vector<Vec3R> Pos_Coords;        // fractional, in [0, 1)
};

struct Atom_Equiv_Positions_List {
  int32_t N_Atoms = 0;
  std::vector<Atom_Equiv_Positions> Entries;  // as the atoms of the list
};

// Level 0 (default): label, symbol, x, y, z, Biso, Occ, multiplicity and
// Info; level 1 adds moment, charge and activity ("-" marks an inactive
// atom); any other level lists no atom lines. The anisotropic table follows
// whenever an atom is anisotropic; with a cell it adds the betas (or U and
// B) and the principal axes of each tensor. Unit 6 by default.
void Write_Atom_List(const Atom_List& list, std::optional<int32_t> level = std::nullopt,
                     std::optional<int> unit = std::nullopt, const vdl::cell::Cell_Type* cell = nullptr);

// Result gets, per atom of list, its distinct positions in the conventional
// cell (every operator, centring included), labelled "<label>_k"; they are
// listed with their Cartesian coordinates when unit is given. Two images
// that differ by less than 0.002 in the sum of their component differences,
// taken to the nearest lattice translation, are one position.
void Write_Atoms_Conventional_Cell(const vdl::symmetry::Space_Group& group, const vdl::cell::Cell_Type& cell,
                                   const Atom_List& list, Atom_Equiv_Positions_List& result,
                                   std::optional<int> unit = std::nullopt);

}  // namespace vdl::atoms
