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
void Interpret_Hall_Symbol(int32_t& system_number, int32_t& centro_code, int32_t& lattice_number,
                           int32_t& num_ops, std::span<Rot3> rotations, std::span<Vec3R> translations,
                           std::string& lattice_symbol, Vec3R& inversion_centre, int32_t& num_generators,
                           std::string_view symbol);

}  // namespace vdl::symmetry
