#pragma once
// The irreps block of a modalis input file (FULL_GROUP_IR or
// EXTENDED_LITTLE_GROUP) from the entries of the PIR database that belong
// to a space group and a propagation vector.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace gmodalis::irreps {

inline constexpr int32_t Max_Selected = 48;
inline constexpr int32_t Max_Stored = 24;
inline constexpr int32_t Max_Block_Ops = 48;
inline constexpr std::string_view Warning_Line =
    "! Warning! The writing of the Irreps from the database PIR_data failed! ";

// The database symbol of space group n (1..230), e.g. "P2_1/c".
std::string_view Table_Symbol(int32_t n);
// The first and last entry of group n in the loaded database: the first run
// of consecutive entries with its symbol; nullopt when it has none.
std::optional<std::pair<int32_t, int32_t>> Row_Range(int32_t n);
// The row of a space-group text: its number, or its symbol converted to the
// database notation; 0 when none.
int32_t Find_Row(std::string_view symbol);

// The first k-vector of entry e with the free parameters p (a q of 0 read
// as 1).
std::array<double, 3> Entry_K(int32_t e, const std::array<double, 3>& p);

struct Block {
  bool ok = false;
  std::vector<std::string> lines;  // the block, empty unless ok
  std::string message;             // why there is no block
};

// Loads the database from prefix once (loaded is the caller's flag), then
// builds the block for the space group as the user typed it and k. The
// matrices of every selected entry are those of the first entry's
// operators, so each operator line stands above its own matrices.
Block Write_Irreps_Block(std::string_view prefix, std::string_view symbol, const vdl::math3d::Vec3<float>& k,
                         bool& loaded, bool elg);

}  // namespace gmodalis::irreps
