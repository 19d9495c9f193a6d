#pragma once
// Listings of the molecule module: the free atoms of a molecular crystal,
// one molecule (placement, tensors, atoms, geometric centre, orientation
// matrix) and a whole molecular crystal with its cell and space group.
// Unit 6 when no unit is given.
#include <cstdint>
#include <optional>
#include <span>

#include "vdl/atoms/records.hpp"
#include "vdl/molecules/molecule.hpp"

namespace vdl::molecules {

// The first n atoms (at most those the array holds).
void Write_Free_Atoms_Info(std::span<const vdl::atoms::Atom> atoms, int32_t n,
                           std::optional<int> unit = std::nullopt);

// The geometric centre of a Cartesian or fractional molecule averages the
// atoms that are not dummies ("DU" in a free molecule, "ZE" in one placed in
// a crystal); it is not written when there is none.
void Write_Molecule_Info(const Molecule& mol, std::optional<int> unit = std::nullopt);

void Write_Molecular_Crystal_Info(const Molecular_Crystal& crystal, std::optional<int> unit = std::nullopt);

}  // namespace vdl::molecules
