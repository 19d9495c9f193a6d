#pragma once
// The molecule records: one molecule (Molecule) in one of four coordinate
// kinds, optionally placed in a crystal by a centre, three orientation
// angles and their rotation matrix, with the T, L and S tensors of a
// rigid-body motion; and a molecular crystal (Molecular_Crystal): cell,
// space group, free atoms and molecules.
//
// Texts are std::string without trailing blanks (a blank field is empty).
// Every per-atom array of a sized molecule holds exactly Atom_Count entries;
// atom k of the user's numbering (the numbering of Atom_Links) is entry
// k - 1. The record is copied whole, arrays included, by assignment; a
// default-constructed Molecule is the empty record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/molecules/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::molecules {

using Vec3R = vdl::cell::Vec3R;
using Mat3R = vdl::cell::Mat3R;
using Vec3I = std::array<int32_t, 3>;
using Mat3I = std::array<std::array<int32_t, 3>, 3>;
using Tensor6 = std::array<float, 6>;
using Refs6 = std::array<int32_t, 6>;

inline constexpr std::size_t Mol_Name_Length = 80;
inline constexpr std::size_t Atom_Label_Length = 20;
inline constexpr std::size_t Atom_Species_Length = 4;

// Refinement codes: a field ending in _Codes or _Code holds the code as the
// input writes it (ten times a parameter number plus the multiplier, with
// the multiplier's sign); a field ending in _Refs or _Ref holds an integer
// code for the refinement machinery, which the molecule routines only zero.
struct Molecule {
  std::string Mol_Name;  // 80
  int32_t Atom_Count = 0;
  bool In_Crystal = false;   // Centre and Angles place it in a crystal
  bool Has_Matrix = false;   // Orient_Matrix computed from Angles
  bool Links_Valid = false;  // Atom_Links complete, pointing backwards only
  std::string Angle_Kind;    // "E" Euler (alpha, beta, gamma), "P" polar (phi, theta, chi)
  std::string Coord_Kind;    // "C", "F", "S" or "Z"
  std::string Tensor_Flags;  // "T", "L", "S" by position mark the tensors in use
  Vec3R Centre{};            // fractional
  Vec3R Centre_Codes{};
  Vec3I Centre_Refs{};
  Vec3R Angles{};  // degrees
  Vec3R Angles_Codes{};
  Vec3I Angles_Refs{};
  Tensor6 T_Tensor{};  // 11, 22, 33, 12, 13, 23
  Tensor6 T_Codes{};
  Refs6 T_Refs{};
  Tensor6 L_Tensor{};
  Tensor6 L_Codes{};
  Refs6 L_Refs{};
  Mat3R S_Tensor{};  // S[i][j] = S(i+1, j+1)
  Mat3R S_Codes{};
  Mat3I S_Refs{};
  Mat3R Orient_Matrix{};  // own Cartesian frame -> the cell's Cartesian frame

  // Per atom.
  std::vector<std::string> Atom_Label;    // 20
  std::vector<std::string> Atom_Species;  // 4
  std::vector<int32_t> Atom_Tag;          // carried along; becomes the atom's atomic number
  std::vector<std::array<int32_t, 2>> Atom_Pair;
  std::vector<Vec3R> Atom_Coord;  // in the kind Coord_Kind
  std::vector<Vec3R> Atom_Coord_Codes;
  std::vector<Vec3I> Atom_Coord_Refs;
  std::vector<float> Atom_Biso;
  std::vector<float> Atom_Biso_Code;
  std::vector<int32_t> Atom_Biso_Ref;
  std::vector<float> Atom_Occ;
  std::vector<float> Atom_Occ_Code;
  std::vector<int32_t> Atom_Occ_Ref;
  std::vector<int32_t> Atom_Aux;
  std::vector<std::array<int32_t, 10>> Atom_Aux_List_A;
  std::vector<std::array<int32_t, 10>> Atom_Aux_List_B;
  std::vector<Vec3I> Atom_Links;  // N1, N2, N3 (0: none)
};

struct Molecular_Crystal {
  int32_t Free_Count = 0;
  int32_t Mol_Count = 0;
  int32_t Aux_Count_1 = 0;
  int32_t Aux_Count_2 = 0;
  vdl::cell::Cell_Type Cell;
  vdl::symmetry::Space_Group Spg;
  std::vector<vdl::atoms::Atom> Free_Atoms;
  std::vector<Molecule> Molecules;
};

// Empties mol (no arrays, every field reset) and, when n is given and
// positive, sizes it for n blank atoms (labels and species blank, every
// number 0).
void Allocate_Molecule_Atoms(Molecule& mol, std::optional<int32_t> n = std::nullopt);

// Resets mc; n_mol empty molecules and n_free atoms reset by Init_Atom when
// given and positive.
void Init_Molecular_Crystal(Molecular_Crystal& mc, std::optional<int32_t> n_free = std::nullopt,
                            std::optional<int32_t> n_mol = std::nullopt);

// True when every per-atom array holds Atom_Count entries (and none when
// Atom_Count is not positive).
bool Is_Sized(const Molecule& mol);

// The atoms of mol that every per-atom array holds: the smaller of
// Atom_Count (0 when negative) and the shortest array.
std::size_t Atoms_In_Use(const Molecule& mol);

}  // namespace vdl::molecules
