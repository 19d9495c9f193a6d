#pragma once
// The space-group builder: every Space_Group is made by Set_SpaceGroup from
// a Hermann-Mauguin symbol, a group number, a Hall symbol, generators, or
// the complete list of operators (mode "FIX").
//
// Settings-table rows are 1-based (row r is Settings_Table[r - 1]); -1
// means no row.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

inline constexpr int32_t Max_Work_Operators = 384;

inline constexpr std::array<std::string_view, 7> Crystal_System_Names = {
    "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};
// By centrosymmetry code 0, 1, 2.
inline constexpr std::array<std::string_view, 3> Centrosymmetry_Texts = {
    "Centric (-1 not at origin)", "Acentric", "Centric (-1 at origin)"};
inline constexpr std::string_view Setting_Fixed = "Fixed symmetry operators (no info)";
inline constexpr std::string_view Setting_Non_Conventional = "Non-Conventional (user-given operators)";
inline constexpr std::string_view Setting_Hall = "Generated from Hall symbol";
inline constexpr std::string_view Setting_IT = "IT (Generated from Hermann-Mauguin symbol)";
inline constexpr std::string_view Setting_IT_Generators = "Generated from explicit IT generators";

// Builds group. Option (first three characters after leading blanks, any
// case) is "HMS", "ITC", "HAL", "GEN" or "FIX"; without it the mode follows
// from the symbol. With "FIX" the generator texts are every operator of
// the group: each is read in turn and the first that fails ends the build
// with its message. prefer_hall makes a symbol found in the table be built
// from its Hall symbol. Failures set Err_Symmetry; the record then holds
// what was filled until then.
void Set_SpaceGroup(std::string_view symbol, Space_Group& group,
                    std::optional<std::span<const std::string>> generator_texts = std::nullopt,
                    std::optional<int32_t> generator_count = std::nullopt,
                    std::optional<std::string_view> option = std::nullopt, bool prefer_hall = false);

// The shared end of every build: expands the reduced operators of the
// builder's work data (symmetry/internal.hpp) by
// the inversion and the centring vectors (not in mode FIX), writes the
// texts, finds the Laue class and point group (from row when there is
// one), and fills the special positions from the Wyckoff table.
void Complete_SpaceGroup(Space_Group& group, int32_t row, int32_t fix_count);

// Fills position k of group from a coordinate text such as "x,1/4,z": its
// orbit under the operators without centring, images equal to a listed one
// up to a centring vector dropped.
void Expand_Wyckoff_Entry(Space_Group& group, Wyckoff_Position& position, std::string_view entry);

}  // namespace vdl::symmetry
