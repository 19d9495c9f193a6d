#pragma once
// Products of the operators of a finished group: its multiplication table
// and the texts of the images of one operator or position.
//
// Operator numbers in the table are 1-based as data: entry [i-1][j-1] holds
// the number k of the operator equal to operator i times operator j (j
// acting first), equality taken modulo lattice translations.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// Without full (or with full false) the table covers the first centring
// block (Num_Reduced_Ops operators, twice that for a centric group) with
// equality modulo the group's centring; with full true it covers all
// General_Multiplicity operators with equality modulo integer translations.
// Every existing entry of table is first set to 0; the table must hold at
// least n rows of n entries. A product without a matching operator sets
// " Problems constructing the multiplication Table of the space group: "
// and the symbol, leaving the pairs not yet done at 0. Does not clear the
// error state on entry.
void Get_Multiplication_Table(const Space_Group& group, std::vector<std::vector<int32_t>>& table,
                              std::optional<bool> full = std::nullopt);

// The texts g.s of the triplet text s (an operator such as "x+1/2,-y,z" or
// a position such as "x,1/4,z") for every operator g of the first centring
// block, one per image modulo the centring translations: entry 1 is s
// itself, moved to the left; the others are written by Get_Real_Op_Text
// with translations in [0, 1). Texts are compared as written. Entries are
// cut to length characters; every entry of texts is blanked first, and no
// more images are kept than texts holds. The error state is left clear.
void Get_Orbit_Texts(const Space_Group& group, std::string_view triplet, int32_t& count,
                     std::span<std::string> texts, std::size_t length = 40);

}  // namespace vdl::symmetry
