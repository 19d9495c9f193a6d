#pragma once
// The coordination table of the process: for every atom of an atom list the
// neighbours within a distance limit, found by applying every operator of a
// space group (centring and inversion images included) to every atom and
// adding lattice translations.
//
// Neighbour n of atom i (both 0-based here) is element [i][n] of the
// per-neighbour arrays; each atom holds as many entries as it has
// neighbours, at most Max_Neighbours, so the table grows with the
// neighbours found, not with the capacity. The atom and operator numbers
// stored are 1-based, as callers list them. The neighbour's position is
// R x + t + Neighbour_Translation, (R, t) operator Neighbour_Op and x the
// coordinates of atom Neighbour_Atom; positions are never reduced into the
// cell. An atom's entries come in the order of the neighbour atom, then the
// operator, then the translation (t1 slowest), never sorted by distance.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::geometry {

struct Coordination_Table_Type {
  int32_t Atom_Count = 0;
  int32_t Max_Neighbours = 0;
  std::vector<int32_t> Neighbour_Count;              // per atom
  std::vector<std::vector<int32_t>> Neighbour_Atom;  // per neighbour, 1-based atom of the list
  std::vector<std::vector<int32_t>> Neighbour_Op;    // per neighbour, 1-based operator of the group
  std::vector<std::vector<float>> Neighbour_Dist;
  std::vector<std::vector<float>> Neighbour_Dist_Sigma;  // written by the distance listing only
  std::vector<std::vector<Vec3R>> Neighbour_Translation;

  // Room for n neighbours of atom i (0-based), the entries zero.
  void Resize_Atom(std::size_t i, std::size_t n) {
    Neighbour_Atom[i].assign(n, 0);
    Neighbour_Op[i].assign(n, 0);
    Neighbour_Dist[i].assign(n, 0.0f);
    Neighbour_Dist_Sigma[i].assign(n, 0.0f);
    Neighbour_Translation[i].assign(n, Vec3R{});
    Neighbour_Count[i] = static_cast<int32_t>(n);
  }
};

inline Coordination_Table_Type Coordination_Table;

// Replaces the table by an empty one for n_atoms atoms with room for
// max(n_atoms * n_ops, trunc((dmax / 0.4)^3)) neighbours each (returned in
// capacity), every count zero.
void Allocate_Coordination_Table(int32_t n_atoms, int32_t n_ops, float dmax, int32_t& capacity);
void Deallocate_Coordination_Table();

// The message of an atom with more neighbours than the table can hold,
// followed by the atom's label.
inline constexpr std::string_view Too_Many_Neighbours_Message = " => Too many neighbours around atom: ";

// The neighbours of every atom of the list (0.001 <= d <= dmax), replacing
// the table's entries of those atoms. A neighbour is stored once however
// many operators put it at the same place. Clears the error state; an atom
// with more neighbours than capacity (or than the table holds) sets it with
// Too_Many_Neighbours_Message, keeps the neighbours found until then and
// stops the fill. The table must be allocated for the list. An empty list
// leaves the table untouched. The search is linear in the number of atoms.
void Calc_Coordination_Dmax(int32_t capacity, float dmax, const vdl::cell::Cell_Type& cell,
                            const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms);

// After atom `moved` (1-based) has moved: the neighbours of that atom and of
// every atom that was or has become its neighbour, recomputed as by
// Calc_Coordination_Dmax (translations included). Errors as there; an atom
// number outside the list or the table sets the error and changes nothing.
void Update_Coordination_Around_Atom(int32_t moved, int32_t capacity, float dmax,
                                     const vdl::cell::Cell_Type& cell,
                                     const vdl::symmetry::Space_Group& group,
                                     const vdl::atoms::Atom_List& atoms);

}  // namespace vdl::geometry
