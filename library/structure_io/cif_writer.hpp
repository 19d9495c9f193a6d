#pragma once
// The CIF writers: a crystal structure as a CIF (alone or inside one of the
// two submission templates) and the skeleton of a powder-profile block.
//
// Both open the file themselves: on the unit already connected to it (which
// is closed first) or else on unit 61; the file is rewritten from its start
// and closed at the end. Neither touches Err_Formats.
#include <cstdint>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

inline constexpr int Cif_Writer_Unit = 61;

// form: 0 the single-crystal submission template, 1 the powder one, 2 the
// structure alone, 3 and above the structure alone without the section-6
// title, negative the lines common to both templates without that title.
// Occupancies are written as site occupancies (a full site is 1), the
// displacement parameters as U (Uiso, or Ueq with the U_ij loop). False
// when the file could not be written.
bool Write_Cif_Template(std::string_view file_name, int32_t form, std::string_view title,
                        const cell::Cell_Type& cell, const symmetry::Space_Group& group,
                        const atoms::Atom_List& atoms);

// A "data_profile" block: its identifier (0 writes "?") and the loop header
// of the profile points with one row of "?".
void Write_Cif_Powder_Profile(std::string_view file_name, int32_t block_id);

}  // namespace vdl::structure_io
