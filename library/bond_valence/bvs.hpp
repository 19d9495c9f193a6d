#pragma once
// Bond-valence sums, polyhedral distortions and global instability indices
// of one structure, with their listing and the summary file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vdl/bond_valence/species.hpp"

namespace vdl::bond_valence {

// For every atom of the list: its bonds to counter-ions from
// geometry::Coordination_Table (filled for the same atoms in the same
// order) no longer than (r_c + r_e)(1 + Tolerance/100), their valences from
// BVS_Pair_Table, the bond-valence sum and the deviations from the valence
// rules; then the global instability indices. Writes the listing to
// Listing_Unit when given, and the summary file <File_Code>_sum.bvs (or
// summary.bvs) anew. User lines, when given, override the pair table first.
// Clears Err_Bond_Valence at its start; sets it when a user line is wrong
// (the calculation still runs) or when the summary file cannot be opened.
void Calc_BVS(const Atom_Species_List& list, std::optional<int32_t> Listing_Unit = {},
              std::optional<int32_t> Num_User_Pars = {}, std::span<const std::string> User_Pars = {},
              std::optional<std::string> File_Code = {});

// Valence of one bond of length Dist: exp((d0 - Dist)/B0), and its standard
// deviation Valence * Dist_Sigma / B0.
void Calc_Bond_Valence(float d0, float B0, float Dist, float Dist_Sigma, float& Valence,
                       float& Valence_Sigma);

}  // namespace vdl::bond_valence
