#pragma once
// The magnetic CIF writer: a comment header, placeholder bibliographic and
// experimental items, the magnetic space group, its representations, the
// cell, the propagation vectors, the moment constraints, the operators with
// their time inversion, the atom sites and the moments.
#include <cstdint>
#include <string_view>

#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/magnetic_structure/magnetic_structure.hpp"

namespace vdl::magnetic_structure {

// The address named in the header of every file written.
inline constexpr std::string_view Mcif_Source_Address = "https://quandrel.org/vardelo";

// Writes the structure to the open formatted unit. The cell written is
// group_cell when the group says the magnetic cell was given, else cell when
// present, else none. An atom of site multiplicity below 1 has its
// occupancy written as stored. Labels are cut to 6 characters in the site
// and in the moment rows alike.
void Write_Magnetic_CIF(int32_t unit, const vdl::cell::Cell_Type& group_cell,
                        const vdl::magnetic::Magnetic_Space_Group_Type& group,
                        const Magnetic_Atom_List& atoms, const vdl::cell::Cell_Type* cell = nullptr);

}  // namespace vdl::magnetic_structure
