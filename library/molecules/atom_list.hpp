#pragma once
// Molecules as ordinary atom lists.
#include <optional>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/molecules/molecule.hpp"

namespace vdl::molecules {

// The atoms of mol in the coordinates asked for by the first letter of
// coord_type after its leading blanks (upper-case C, F, S or Z; default F;
// any other letter keeps the molecule's own coordinates), converted on a
// private copy: every atom active, multiplicity 1, isotropic, its chemical
// symbol taken from its species, the codes as written going to the
// multipliers and the integer codes to the codes. Conversions to or from
// fractional coordinates need the cell ("You need the Cell_Type on this
// routine" otherwise). On any failure the list is empty and Err_Molecule
// tells why; the flag is not cleared first, so a caller clears it.
void Molecule_to_Atom_List(const Molecule& mol, vdl::atoms::Atom_List& atoms,
                           std::optional<std::string_view> coord_type = std::nullopt,
                           const vdl::cell::Cell_Type* cell = nullptr);

// The free atoms, then the atoms of every molecule placed in the crystal, in
// fractional coordinates of the crystal's cell. Molecules not placed in the
// crystal take no place in the list. A failing molecule ends the list there
// (the rest of it as allocated), with Err_Molecule set.
void Molecular_Crystal_to_Atom_List(const Molecular_Crystal& crystal, vdl::atoms::Atom_List& atoms);

}  // namespace vdl::molecules
