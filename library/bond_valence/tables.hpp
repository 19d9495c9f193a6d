#pragma once
// The bond-valence module's built-in tables, kept as module state and built
// from constant data on demand:
//   BV_Ion_Table    183 ions (charge, principal quantum number, block,
//                   radius, softness, ...);
//   BVS_Par_Table   246 cations with d0, B0 and reference per anion;
//   BVEL_Par_Table  168 cations with soft R0, b, coordination, cut-off and
//                   reference per anion;
//   BVEL_Cation_Table 132 cations with the Morse parameters of their pair
//                   with O-2.
// A table is "not allocated" while its vector is empty. Its builder fills
// every row (again) on each call; its release routine empties it. Rows are
// numbered from 1 for the user: row n is Table[n-1]. Keys are upper-case
// texts of at most four characters, kept without trailing blanks, so a
// blank-padded four-character comparison is plain equality.
//
// BV_Anions (with BV_Anion_Radii) is the anion order of every per-anion
// array; BV_References (tables_data.hpp) the citations the reference
// numbers point into.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/bond_valence/tables_data.hpp"

namespace vdl::bond_valence {

inline constexpr int32_t BV_Ion_Rows_Count = 183;
inline constexpr int32_t BVS_Par_Rows_Count = 246;
inline constexpr int32_t BVEL_Par_Rows_Count = 168;
inline constexpr int32_t BVEL_Cation_Rows_Count = 132;

inline const std::array<std::string_view, BV_Anion_Count> BV_Anions = {
    "O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3", "H-1", "O-1", "SE-1"};
inline constexpr std::array<float, BV_Anion_Count> BV_Anion_Radii = {
    1.40f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f, 2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.80f};

inline std::vector<BV_Ion> BV_Ion_Table;
inline std::vector<BVS_Par> BVS_Par_Table;
inline std::vector<BVEL_Par> BVEL_Par_Table;
inline std::vector<BVEL_Cation> BVEL_Cation_Table;

void Set_BV_Ion_Table();
void Set_BVS_Par_Table();
void Set_BVEL_Par_Table();
void Set_BVEL_Cation_Table();
void Free_BV_Ion_Table();
void Free_BVS_Par_Table();
void Free_BVEL_Par_Table();
void Free_BVEL_Cation_Table();

// Column (1 to 14) of an anion symbol in BV_Anions, 0 when it is not there.
int32_t BV_Anion_Index(std::string_view symbol);

}  // namespace vdl::bond_valence
