#pragma once
// Maps of a test ion over the unit cell: the bond-valence energy landscape
// (Make_BVEL_Map) and the bond-valence sum (Make_BVS_Map), written as a text
// map file File_Code.map (the DENSITY_MAP layout the map programs read) and
// a binary grid File_Code_bvel.pgrid or File_Code_bvs.pgrid.
//
// Grid point (i, j, k), from 1, is the fractional point ((i-1)/ndimx,
// (j-1)/ndimy, (k-1)/ndimz); grids are held with the first index fastest.
// Every image of every atom within Dist_Cutoff of a point counts: the
// lattice translations searched cover the cut-off sphere in any cell.
// Failures set Err_Bond_Valence (never cleared here); a map file that cannot
// be created is reported the same way.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/bond_valence/species.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::bond_valence {

// The four statistics of an energy-landscape map, computed only when all
// are given: the lowest energy, the points not above Emin + Delta and the
// volume they stand for.
struct BVEL_Statistics {
  float Delta = 0.0f;  // eV, in
  float Avail_Volume = 0.0f;
  float Emin = 0.0f;
  int32_t Npix = 0;
};

// Morse terms towards ions of the other sign, screened Coulomb terms towards
// ions of the same sign (BVEL_Pair_Table, Set_BVEL_Table first). Map_Layout:
// absent, no text file; true, the grid layout; false, a point list.
void Make_BVEL_Map(const Atom_Species_List& list, const symmetry::Space_Group& SpG,
                   const cell::Cell_Type& Cell, std::string_view File_Code, int32_t ndimx, int32_t ndimy,
                   int32_t ndimz, std::string_view Test_Species, float Dist_Cutoff,
                   BVEL_Statistics* Statistics = nullptr, std::optional<bool> Map_Layout = {});

// Bond-valence sum of the test ion from the ions of the other sign
// (BVS_Pair_Table, Set_BVS_Table first). Without Delta every point keeps its
// sum and the favourable positions are listed; with Delta only points whose
// sum is within Delta of the valence and free of close like-charged ions keep
// it, and Avail_Volume (when asked) receives their volume.
void Make_BVS_Map(const Atom_Species_List& list, const symmetry::Space_Group& SpG,
                  const cell::Cell_Type& Cell, std::string_view File_Code, int32_t ndimx, int32_t ndimy,
                  int32_t ndimz, std::string_view Test_Species, float Dist_Cutoff,
                  std::optional<float> Delta = {}, float* Avail_Volume = nullptr);

}  // namespace vdl::bond_valence
