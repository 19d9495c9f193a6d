#pragma once
// Listings of the structure-factor module: a reflection list with its
// calculated structure factors, and the scattering data of the species of
// an atom list (assembled into a Scattering_Species with the user's
// additions, and listed on request).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vdl/structure_factors/additional_factors.hpp"
#include "vdl/structure_factors/tables.hpp"

namespace vdl::structure_factors {

// Lists h, k, l, multiplicity, s, d = 0.5/s, |Fc|, phase, A, B, |Fc|^2 and
// the line number of every reflection. The title names neutrons for a
// radiation "NUC" or "nuc", electrons for "ELE" or "ele", X-rays otherwise;
// with a radiation two blank lines come first. A reflection with s <= 0
// lists d as Infinity.
void Write_Structure_Factor_List(int unit, const Reflection_List& reflections,
                                 std::optional<std::string_view> radiation = std::nullopt);

// Builds species from the atoms (one per upper-case chemical symbol, in
// order of first appearance) with their Fermi lengths, X-ray coefficients
// and, with a wavelength, f' and f'' of the nearest anode line; the entries
// of additions with the same symbol override the tabulated values they give
// (a magnitude above 1e-5). Each atom receives its chemical symbol in normal
// form, its atomic number and its species number (Aux_Index[0], 1-based).
// With a unit the result is listed. On failure ok is false, message (cut to
// message_length) tells why and species holds what was assembled so far.
void Write_Scattering_Info(Atom_List& atoms, Scattering_Species& species, bool& ok, std::string& message,
                           std::optional<float> wavelength = std::nullopt,
                           std::optional<int> unit = std::nullopt,
                           const Scattering_Species* additions = nullptr, std::size_t message_length = 150);

}  // namespace vdl::structure_factors
