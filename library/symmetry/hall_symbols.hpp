#pragma once
// The Hall-symbol interpreter: "-P 2ac 2ab", "P 61 2 (0 0 -1)" or
// "P 4n 2 3 -1n" read into the reduced operators of the group (without the
// centring translations and without the products with an inversion given
// by a leading "-" or by a "-1" field), with the lattice, the
// centrosymmetry, the inversion centre and the crystal system.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// Outputs:
//   system_number  1..7 of Find_Crystal_System, 0 until the end
//   centro_code    1 acentric, 2 centric at the origin, 0 centric elsewhere
//   lattice_number 1 P, 2 A, 3 B, 4 C, 5 I, 6 R, 7 F; 0 until the letter is read
//   num_ops        operators returned (1..24)
//   rotations, translations  zeroed first (whole spans), at least 24 entries
//   lattice_symbol crystal-family letter and lattice letter
//   inversion_centre  the centre for code 0, else zero
//   num_generators rotation fields read (0 for "P" alone)
// Only the first 16 characters of symbol are read; letter case does not
// matter. The error state is cleared first; syntax errors in a rotation
// field set the flag with a blank message. On success the current lattice
// is set (Get_Centring_Vectors).
// Whether the text is written as a Hall symbol may be, whatever group it
// gives: a lattice letter P, A, B, C, I, R or F (after an optional "-"),
// then fields of a rotation order 1, 2, 3, 4 or 6 (after an optional "-")
// followed by nothing but the axis marks x y z ' " * and the translation
// marks a b c n u v w d and 1 to 5, and an optional change of basis in
// parentheses; any case ("P-1", the inversion after the letter, too). A
// Hermann-Mauguin symbol's "/", its mirrors and
// glides standing alone ("m", "n"), a "+" are no part of one, so that
// "P -1 21/n 1" is not. Checks the form only; the interpreter reads it.
bool Has_Hall_Form(std::string_view symbol);

void Interpret_Hall_Symbol(int32_t& system_number, int32_t& centro_code, int32_t& lattice_number,
                           int32_t& num_ops, std::span<Rot3> rotations, std::span<Vec3R> translations,
                           std::string& lattice_symbol, Vec3R& inversion_centre, int32_t& num_generators,
                           std::string_view symbol);

}  // namespace vdl::symmetry
