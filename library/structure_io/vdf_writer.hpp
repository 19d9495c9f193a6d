#pragma once
// Writers of VDF structure files: the header ("TITLE", "Cell", "Spgr"
// lines), one "Atom" line per atom with its value texts (value and
// standard deviation), the "Beta"/"U_ij" line of an anisotropic atom with,
// when a cell is at hand, the same tensor in the other form as a comment,
// and the "MOLEX" blocks of the molecules of a molecular crystal. The VDF
// reader reads the result back. The caller opens and closes the unit.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

// How a value with its standard deviation is written: to the decimals the
// deviation gives (a report), or to those with which it reads back as
// itself (a file that is read again, as a refined job).
enum class Value_Digits { Of_Sigma, Of_Value };

void Write_VDF(int32_t unit, const cell::Cell_Type& cell, const symmetry::Space_Group& group,
               const atoms::Atom_List& atoms, std::optional<std::string_view> title = std::nullopt,
               Value_Digits digits = Value_Digits::Of_Sigma);
// The header of the crystal's cell and group, its free atoms and its molecules.
void Write_VDF(int32_t unit, const molecules::Molecular_Crystal& crystal,
               std::optional<std::string_view> title = std::nullopt);

// The atom part alone; without a cell no converted comment line is written.
void Write_VDF_Atoms(const atoms::Atom_List& atoms, int32_t unit = 6, const cell::Cell_Type* cell = nullptr);
// The crystal's free atoms, its cell serving for the conversions.
void Write_VDF_Atoms(const molecules::Molecular_Crystal& crystal, int32_t unit = 6);

// The free atoms (nothing when there are none) and one MOLEX block per molecule.
void Write_VDF_Molecules(const molecules::Molecular_Crystal& crystal, int32_t unit = 6);

}  // namespace vdl::structure_io
