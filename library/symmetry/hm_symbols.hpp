#pragma once
// The Hermann-Mauguin symbol interpreter: a symbol such as "P 21/c",
// "C m c a", "I 41/a m d" or "F d -3 m" read into the reduced operators of
// its group (the operators without the centring translations and, for a
// centrosymmetric group, without the products with the inversion at the
// origin), with the crystal system, the lattice and the centrosymmetry.
//
// The symbol is read field by field; blanks separate the fields. Full cubic
// symbols ("P 4/m -3 2/m", "F 41/d -3 2/m") are read as the short symbols
// they stand for ("P m -3 m", "F d -3 m").
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// Outputs:
//   system_number   1 triclinic ... 7 cubic (the numbering of Crystal_System_Names)
//   centro_code     1 acentric, 2 centric with the inversion at the origin;
//                   set only on success
//   lattice_number  1 P, 2 A, 3 B, 4 C, 5 I, 6 R, 7 F; 0 until the letter is read
//   num_ops         1, 2, 3, 4, 6, 8, 12 or 24 (1 until the operators are built)
//   rotations, translations  at least 24 entries each; the first 24 are zeroed
//                   first, operator 1 is the identity, translations in [0, 1)
//   lattice_symbol  crystal-family letter and lattice letter ("mP", "hR", "cF")
// Errors go to Err_Symmetry (cleared before the rule checks); the current
// lattice is set through Get_Centring_Vectors.
void Interpret_HM_Symbol(int32_t& system_number, int32_t& centro_code, int32_t& lattice_number,
                         int32_t& num_ops, std::span<Rot3> rotations, std::span<Vec3R> translations,
                         std::string& lattice_symbol, std::string_view symbol);

}  // namespace vdl::symmetry
