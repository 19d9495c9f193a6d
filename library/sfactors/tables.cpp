/*
 * Sizes, zeroes and fills the global SF_Tables for one reflection list, atom list and group. A
 * set-up stores the three counts, which later serve as table strides, allocates the tables, then
 * hands over to Set_Scattering_Tables. The ready flag goes up only at the end. OTF is a separate
 * step, because it depends on the atoms' occupancy and Biso, and it relies on the counts left by
 * the set-up.
 */
#include "vdl/structure_factors/tables.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "vdl/strings/text.hpp"
#include "vdl/structure_factors/internal.hpp"
#include "vdl/structure_factors/scattering.hpp"

namespace vdl::structure_factors {

// The "XRA" default applies only to an absent argument: an empty or blank text gives three blanks.
// Example: " neutrons" loses its blank, is cut to "neu", becomes "NEU" and ends as "NUC".
std::string Normalised_Radiation(std::optional<std::string_view> radiation) {
  if (!radiation) return "XRA";
  std::string_view t = *radiation;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  std::string code(t.substr(0, std::min<std::size_t>(3, t.size())));
  code.resize(3, ' ');
  code = vdl::strings::Upper_Copy(code);
  if (code == "NEU") code = "NUC";
  return code;
}

int32_t Atom_Count(const Atom_List& atoms) {
  return std::max<int32_t>(0, std::min<int32_t>(atoms.N_Atoms, static_cast<int32_t>(atoms.Atoms.size())));
}

int32_t Reflection_Count(const Reflection_List& reflections) {
  return std::max<int32_t>(
      0, std::min<int32_t>(reflections.Num_Refl, static_cast<int32_t>(reflections.Refl.size())));
}

// With Num_Reduced_Ops 4, code 0 and 8 operators the result is 8; with only 6 operators the second
// block would not fit, and it stays 4.
int32_t Reduced_Op_Count(const Space_Group& group) {
  const auto size = static_cast<int32_t>(group.Operators.size());
  const int32_t n = std::max<int32_t>(0, std::min<int32_t>(group.Num_Reduced_Ops, size));
  // A centre off the origin brings no factor 2: the sums also run over the
  // block of inverted operators that follows the reduced ones.
  if (group.Centrosymmetry_Code == 0 && 2 * n <= size) return 2 * n;
  return n;
}

void Setup_Structure_Factor_Tables(const Reflection_List& reflections, const Atom_List& atoms,
                                   const Space_Group& group, std::optional<std::string_view> radiation,
                                   std::optional<float> wavelength, std::optional<int> unit) {
  // The flags drop before any table changes, so an early return below leaves the set-up marked as
  // not ready.
  Err_Structure_Factors = false;
  SF_Tables_Ready = false;
  SF_Tables.Calculated = false;
  SF_Tables.OTF_Filled = false;
  const auto nat = static_cast<std::size_t>(Atom_Count(atoms));
  const auto nref = static_cast<std::size_t>(Reflection_Count(reflections));
  const auto nop = static_cast<std::size_t>(Reduced_Op_Count(group));
  SF_Tables.Nat = static_cast<int32_t>(nat);
  SF_Tables.Nref = static_cast<int32_t>(nref);
  SF_Tables.Nop = static_cast<int32_t>(nop);
  SF_Tables.Centrosymmetry_Code = group.Centrosymmetry_Code;
  SF_Tables.Radiation = Normalised_Radiation(radiation);
  // nat * nref and nop * nref fit a size_t: both factors are below 2^31.
  if (!detail::Reallocate(SF_Tables.AF0, nat * nref, "Error on memory for AF0")) return;
  if (!detail::Reallocate(SF_Tables.AFP, nat, "Error on memory for AFP")) return;
  if (!detail::Reallocate(SF_Tables.AFPP, nat, "Error on memory for AFPP")) return;
  if (!detail::Reallocate(SF_Tables.HR, nop * nref, "Error on memory for HR")) return;
  if (!detail::Reallocate(SF_Tables.HTR, nop * nref, "Error on memory for HTR")) return;
  if (!detail::Reallocate(SF_Tables.OTF, nat * nref, "Error on memory for OTF")) return;
  if (!detail::Reallocate(SF_Tables.Aj_h, nat * nref, "Error in Memory for Aj(h)")) return;
  if (!detail::Reallocate(SF_Tables.Bj_h, nat * nref, "Error in Memory for Bj(h)")) return;
  Set_Scattering_Tables(reflections, atoms, group, radiation, wavelength, unit);
  // Set_Scattering_Tables returns nothing, so its success is read from the error flag cleared at
  // the start.
  if (!Err_Structure_Factors) SF_Tables_Ready = true;
}

void Setup_SF_Tables_With_OTF(const Reflection_List& reflections, const Atom_List& atoms,
                              const Space_Group& group, std::optional<std::string_view> radiation,
                              std::optional<float> wavelength, std::optional<int> unit) {
  Setup_Structure_Factor_Tables(reflections, atoms, group, radiation, wavelength, unit);
  if (!SF_Tables_Ready) return;
  Fill_OTF(reflections, atoms);
}

void Fill_OTF(const Reflection_List& reflections, const Atom_List& atoms) {
  // The lists are indexed up to the set-up's counts, so they must be at least that long.
  detail::Fill_OTF_Rows(reflections, atoms, SF_Tables.Nref, SF_Tables.Nat);
}

void detail::Fill_OTF_Rows(const Reflection_List& reflections, const Atom_List& atoms, int32_t nref,
                           int32_t nat) {
  for (int32_t i = 0; i < nref; ++i) {
    const float s = reflections.Refl[static_cast<std::size_t>(i)].Stl;
    const float s2 = s * s;
    for (int32_t j = 0; j < nat; ++j) {
      const auto& a = atoms.Atoms[static_cast<std::size_t>(j)];
      // The stride is the set-up's Nat even when fewer atoms are filled, which keeps each term in
      // its place. Occupancy 0.5, Biso 2 and s 0.5 give 0.5 exp(-0.5), about 0.303.
      SF_Tables.OTF[detail::At(j, i, SF_Tables.Nat)] = a.Occ * std::exp(-a.Biso * s2);
    }
  }
  // A partial fill leaves the flag as it was.
  if (nref == SF_Tables.Nref && nat == SF_Tables.Nat) SF_Tables.OTF_Filled = true;
}

}  // namespace vdl::structure_factors
