#pragma once
// Helpers of the molecule module that are not interface: the walk over the
// seventeen per-atom arrays of a molecule and the moves of atoms that the
// reference-frame step and the connectivity renumbering make.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "vdl/molecules/molecule.hpp"

namespace vdl::molecules::detail {

// Calls f on each per-atom array of mol, in record order.
template <typename M, typename F>
void For_Each_Atom_Array(M& mol, F&& f) {
  f(mol.Atom_Label);
  f(mol.Atom_Species);
  f(mol.Atom_Tag);
  f(mol.Atom_Pair);
  f(mol.Atom_Coord);
  f(mol.Atom_Coord_Codes);
  f(mol.Atom_Coord_Refs);
  f(mol.Atom_Biso);
  f(mol.Atom_Biso_Code);
  f(mol.Atom_Biso_Ref);
  f(mol.Atom_Occ);
  f(mol.Atom_Occ_Code);
  f(mol.Atom_Occ_Ref);
  f(mol.Atom_Aux);
  f(mol.Atom_Aux_List_A);
  f(mol.Atom_Aux_List_B);
  f(mol.Atom_Links);
}

// Moves the atom at 0-based position from to position to (from > to), the
// atoms between moving up by one, in every per-atom array.
inline void Move_Atom_Up(Molecule& mol, std::size_t from, std::size_t to) {
  For_Each_Atom_Array(mol, [&](auto& v) {
    std::rotate(v.begin() + static_cast<std::ptrdiff_t>(to), v.begin() + static_cast<std::ptrdiff_t>(from),
                v.begin() + static_cast<std::ptrdiff_t>(from) + 1);
  });
}

// Every per-atom array of mol takes the order: new position k holds the
// old atom order[k] (0-based).
inline void Reorder_Atoms(Molecule& mol, const std::vector<std::size_t>& order) {
  For_Each_Atom_Array(mol, [&](auto& v) {
    auto old = v;
    for (std::size_t k = 0; k < order.size() && k < v.size(); ++k) v[k] = old[order[k]];
  });
}

}  // namespace vdl::molecules::detail
