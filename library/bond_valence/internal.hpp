#pragma once
// Helpers shared by the module's user-parameter readers.
#include <cstdint>
#include <string>

#include "vdl/bond_valence/species.hpp"

namespace vdl::bond_valence::detail {

// Index (1-based) of the species named by the first four characters of a
// word, turned to upper case; 0 when none.
int32_t Find_Species(const Atom_Species_List& list, const std::string& word);

// A free-format real read from a word; false when it is not a number.
bool Read_Real(const std::string& word, float& value);

// The two species a user line names by its first two words, as the smaller
// index p and the larger q; false with the error set when either is not a
// species or neither is a cation.
bool Species_Pair_Of_Line(const Atom_Species_List& list, const std::string& first, const std::string& second,
                          int32_t& p, int32_t& q);

// The citation of a pair's reference (BV_Pair_Ref), empty for a number
// outside the table.
std::string Reference_Text(int32_t i, int32_t j);

// The two lines of cation k1 with anion k2 of the bond-valence pair table
// (species, d0, B0, reference; both radii) and an empty line.
void Write_BVS_Pair_Lines(int32_t unit, const Atom_Species_List& list, int32_t k1, int32_t k2);

// x^18 by repeated squaring: x^2, x^4, x^8, then x^2 x^8 x^8.
inline float Power_18(float x) {
  const float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  return x2 * x8 * x8;
}

}  // namespace vdl::bond_valence::detail
