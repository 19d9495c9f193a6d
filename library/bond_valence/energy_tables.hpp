#pragma once
// Morse parameters of the species pairs of the current species list for the
// bond-valence energy landscape, E(d) = D0 [(exp(Alpha (Rmin - d)) - 1)^2 - 1],
// with the bond-valence data that come with them. Module state, re-created
// by each Set_BVEL_Table; BV_Pair_Ref (pair_tables.hpp) then holds its
// references.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vdl/bond_valence/pair_tables.hpp"

namespace vdl::bond_valence {

struct BVEL_Pair_Table_Type {
  Square_Table<float> Av_Coord;
  Square_Table<float> R0;        // angstrom
  Square_Table<float> R_Cutoff;  // angstrom
  Square_Table<float> D0;        // eV
  Square_Table<float> Rmin;      // angstrom
  Square_Table<float> Alpha;     // 1/angstrom
};

inline BVEL_Pair_Table_Type BVEL_Pair_Table;

// Plain mode: each cation's oxide row of BVEL_Cation_Table (every anion must
// be O-2). Soft_BVS: R0, b, coordination and cut-off of BVEL_Par_Table, with
// Rmin and D0 derived from them and the two ions' data of BV_Ion_Table.
// User lines stand in for cations that no table holds. Failures set
// Err_Bond_Valence (never cleared here).
void Set_BVEL_Table(const Atom_Species_List& list, std::optional<int32_t> Num_User_Pars = {},
                    std::span<const std::string> User_Pars = {}, bool Soft_BVS = false);

// User lines "cation anion Av_Coord R0 R_Cutoff D0 Rmin Alpha".
void Set_BVEL_User_Pars(const Atom_Species_List& list, int32_t Num_User_Pars,
                        std::span<const std::string> User_Pars);

}  // namespace vdl::bond_valence
