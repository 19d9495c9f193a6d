#pragma once
// The precomputed tables of the structure-factor module for one reflection
// list, one atom list and one space group, and their set-up.
//
// Atom-by-reflection tables hold atom j of reflection i at [j + Nat * i]
// (atom fastest); operator-by-reflection tables hold reduced operator k of
// reflection i at [k + Nop * i]. Everything is 0-based inside; messages
// count atoms and reflections from 1.
//
// The list set-up and the single-reflection set-up keep tables and ready
// flags of their own: a list calculation reads only SF_Tables and runs only
// on the sizes and the radiation its set-up was made for.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/structure_factors/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_factors {

using vdl::atoms::Atom_List;
using vdl::reflections::Reflection_List;
using vdl::symmetry::Space_Group;

// The rotated indices h R of one reflection under one operator.
using HR_Entry = std::array<int32_t, 3>;

struct SF_Tables_Type {
  int32_t Nat = 0;   // atoms of the set-up
  int32_t Nref = 0;  // reflections of the set-up
  int32_t Nop = 0;   // reduced operators of the set-up's group
  int32_t Centrosymmetry_Code = 1;
  std::string Radiation;     // "XRA", "ELE" or "NUC" (normalised)
  bool Calculated = false;   // a list calculation has filled OTF, Aj_h, Bj_h
  bool OTF_Filled = false;   // OTF holds the terms of the set-up's atoms
  std::vector<float> AF0;    // Nat x Nref: (f0 + f') or the electron factor, with the group factor
  std::vector<float> AFP;    // Nat: f' (X-rays, inside AF0) or the Fermi length with the group factor
  std::vector<float> AFPP;   // Nat: f'' with the group factor (X-rays), zero (electrons)
  std::vector<HR_Entry> HR;  // Nop x Nref
  std::vector<float> HTR;    // Nop x Nref: h.t in cycles
  std::vector<float> OTF;    // Nat x Nref: occupancy x exp(-Biso s^2)
  std::vector<float> Aj_h;   // Nat x Nref: cosine sums over the reduced operators
  std::vector<float> Bj_h;   // Nat x Nref: sine sums (zero for a group centric at the origin)
};

inline SF_Tables_Type SF_Tables;
// True after a list set-up that ended without error; a failed set-up
// clears it (its tables are then incomplete).
inline bool SF_Tables_Ready = false;

// The radiation code of a caller's text: leading blanks removed, the first
// three characters (blank padded) in upper case, "NEU" taken as "NUC";
// "XRA" without a text. Other codes are returned as they are.
std::string Normalised_Radiation(std::optional<std::string_view> radiation);

// The counts the tables use: atoms min(N_Atoms, size), reflections
// min(Num_Refl, size), operators min(Num_Reduced_Ops, size), twice that for
// a group centric off the origin (the reduced operators and their
// inverses, the first two blocks of the operator list); never below zero.
int32_t Atom_Count(const Atom_List& atoms);
int32_t Reflection_Count(const Reflection_List& reflections);
int32_t Reduced_Op_Count(const Space_Group& group);

// Allocates and zeroes every table for these lists and group, then fills HR,
// HTR and the scattering tables of the radiation (Set_Scattering_Tables).
// Errors go to Err_Structure_Factors; SF_Tables_Ready tells success.
void Setup_Structure_Factor_Tables(const Reflection_List& reflections, const Atom_List& atoms,
                                   const Space_Group& group,
                                   std::optional<std::string_view> radiation = std::nullopt,
                                   std::optional<float> wavelength = std::nullopt,
                                   std::optional<int> unit = std::nullopt);

// The same set-up, then OTF(j,i) = occupancy_j exp(-Biso_j s_i^2); OTF is
// filled only when the set-up succeeded.
void Setup_SF_Tables_With_OTF(const Reflection_List& reflections, const Atom_List& atoms,
                              const Space_Group& group,
                              std::optional<std::string_view> radiation = std::nullopt,
                              std::optional<float> wavelength = std::nullopt,
                              std::optional<int> unit = std::nullopt);

// OTF(j,i) = occupancy_j exp(-Biso_j s_i^2) for the set-up's sizes.
void Fill_OTF(const Reflection_List& reflections, const Atom_List& atoms);

}  // namespace vdl::structure_factors
