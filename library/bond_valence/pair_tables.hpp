#pragma once
// Bond-valence parameters of the species pairs of the current species list:
// d0 and B0 of s = exp((d0 - d)/B0) for every cation-anion pair, equal in
// both orders, and the row of BV_References that cites their source.
// Module state, re-created by each Set_BVS_Table.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdl/bond_valence/species.hpp"

namespace vdl::bond_valence {

// A square table of order Order, indexed from 1 in both directions.
template <class T>
struct Square_Table {
  int32_t Order = 0;
  std::vector<T> Values;
  void Reset(int32_t order, T value) {
    Order = std::max(order, 0);
    Values.assign(static_cast<std::size_t>(Order) * static_cast<std::size_t>(Order), value);
  }
  T& operator()(int32_t i, int32_t j) { return Values[static_cast<std::size_t>(i - 1) * Order + (j - 1)]; }
  const T& operator()(int32_t i, int32_t j) const {
    return Values[static_cast<std::size_t>(i - 1) * Order + (j - 1)];
  }
};

struct BVS_Pair_Table_Type {
  Square_Table<float> d0;  // angstrom; 0 where no parameter is set
  Square_Table<float> B0;  // angstrom; 0.37 where no parameter is set
};

inline BVS_Pair_Table_Type BVS_Pair_Table;
// Shared by the bond-valence and the energy-landscape pair tables: holds the
// references of whichever was set last.
inline Square_Table<int32_t> BV_Pair_Ref;

// Fills the pair tables from the built-in tables (the soft parameters first
// when Soft_BVS). User lines, when given, stand in for cations that no table
// holds. Fails (Err_Bond_Valence, never cleared here) on an empty species
// list, a cation without parameters and no user lines, an unknown anion, or
// an error in the user lines.
void Set_BVS_Table(const Atom_Species_List& list, std::optional<int32_t> Num_User_Pars = {},
                   std::span<const std::string> User_Pars = {}, bool Soft_BVS = false);

// Applies user lines "cation anion d0 [B0]" (either order of the species,
// first four characters of each word, any case) to the pair tables.
void Set_BVS_User_Pars(const Atom_Species_List& list, int32_t Num_User_Pars,
                       std::span<const std::string> User_Pars);

}  // namespace vdl::bond_valence
