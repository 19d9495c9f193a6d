#pragma once
// Hall symbols of groups given by their operators, and the rotation
// matrices and translation vectors of Hall's notation that the Hall-symbol
// interpreter shares.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// One rotation matrix of Hall's notation with its kind and axis symbol:
// x, y, z; the apostrophe (prime) and the double quote (double prime) for
// twofold axes along face diagonals, with the principal axis they refer to;
// "*" for the threefold axis along the body diagonal.
struct Hall_Rotation {
  Rot3 R;
  int32_t Kind;
  char Axis;
  char Reference;  // blank unless prime or double prime
};
// The 19 matrices and the identity, in the search order of the table.
inline constexpr int Hall_Rotation_Matrices = 19;  // the entries before the identity
extern const std::array<Hall_Rotation, Hall_Rotation_Matrices + 1> Hall_Rotations;

// The translation letters of Hall's notation and their vectors in twelfths,
// in the search order n, a, b, c, d, u, v, w.
struct Hall_Translation {
  char Letter;
  std::array<int32_t, 3> T;
};
extern const std::array<Hall_Translation, 8> Hall_Translations;

// Derives the Hall symbol of a built group from its reduced operators
// (Num_Reduced_Ops, Centrosymmetry_Code, Lattice_Letter, Inversion_Centre)
// and looks it up in the settings table, which the caller has built. Found:
// Group_Number, HM_Symbol, Laue_Class, Point_Group, Setting_Choice and
// Asym_Unit from the row; not found: HM_Symbol "Unknown" and Setting_Choice
// "User-". Hall_Symbol always receives the symbol (16 characters, a blank in
// front when it does not begin with "-"); hall_text, when given, the same
// text in 20 characters. More than four generator tokens:
// error " Error in generators", group untouched. Does not clear the error
// state.
//
// A symbol that the table does not hold as text may still name one of its
// groups in another spelling ("-F 4bvw 2vw 3" for "-F 4ud 2vw 3") or need an
// origin shift that the letters cannot write ("P 31 2c (0 0 1)"): the group
// is then identified by its operators, and Hall_Symbol is the row's.
void Find_Hall_Symbol(Space_Group& group, std::string* hall_text = nullptr);

// The first settings row (1-based) whose Hall symbol gives the group of the
// reduced operators with the centrosymmetry code, inversion centre and
// centring vectors (null vector first; none for a primitive lattice);
// only rows of the group number when number is not 0. 0 when no row does.
// The current lattice and the error state are left as they were.
int32_t Find_Settings_Row_Of_Group(std::span<const Sym_Op> reduced, int32_t centro_code,
                                   const Vec3R& inversion_centre, std::span<const Vec3R> centring,
                                   int32_t number = 0);

}  // namespace vdl::symmetry
