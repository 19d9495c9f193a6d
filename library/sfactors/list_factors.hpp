#pragma once
// Structure factors of a reflection list from the tables of the last list
// set-up (sfactors/tables.hpp), and the cheap update after atoms moved.
//
// Each reflection receives |F|, the phase in degrees in [0, 360), and the
// real and imaginary parts, for the whole cell. A calculation on tables that
// are not ready, were made for other sizes or another radiation, reports
// through Err_Structure_Factors and leaves the reflections as they were.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vdl/structure_factors/tables.hpp"

namespace vdl::structure_factors {

// Sets the tables up first when SF_Tables_Ready is false, then computes OTF,
// Aj_h, Bj_h and the structure factors of every reflection.
void Calc_List_Structure_Factors(const Atom_List& atoms, const Space_Group& group,
                                 Reflection_List& reflections,
                                 std::optional<std::string_view> radiation = std::nullopt,
                                 std::optional<float> wavelength = std::nullopt);

// Recomputes the terms of the atoms at the 1-based positions indices[0..count-1]
// and redoes the sums. Code (first two characters, any case; "CO" when
// absent): "CO" the geometric sums with the current positions and
// anisotropic factors, "TH" the occupancy-temperature terms, any other only
// the sums. Needs an earlier Calc_List_Structure_Factors on these tables.
void Update_Structure_Factors_Atom(Reflection_List& reflections, const Atom_List& atoms,
                                   const Space_Group& group, std::span<const int32_t> indices, int32_t count,
                                   std::optional<std::string_view> code = std::nullopt,
                                   std::optional<std::string_view> radiation = std::nullopt);

// The summations over the atoms (X-rays and electrons; neutrons).
void Sum_Xray_Structure_Factors(Reflection_List& reflections, int32_t atom_count,
                                int32_t centrosymmetry_code);
void Sum_Neutron_Structure_Factors(Reflection_List& reflections, int32_t atom_count,
                                   int32_t centrosymmetry_code);

}  // namespace vdl::structure_factors
