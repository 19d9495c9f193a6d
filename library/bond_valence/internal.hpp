#pragma once
// Helpers shared by the module's user-parameter readers.
#include <cstdint>
#include <string>

#include "bond_valence/species.hpp"

namespace vdl::bond_valence::detail {

// Index (1-based) of the species named by the first four characters of a
// word, turned to upper case; 0 when none.
int32_t Find_Species(const Atom_Species_List& list, const std::string& word);

// A free-format real read from a word; false when it is not a number.
bool Read_Real(const std::string& word, float& value);

}  // namespace vdl::bond_valence::detail
