#pragma once
// Listing of a magnetic space group: numbers and symbols in the BNS and OG
// notations, parent group, setting transformations, lattice, centring and
// anti-centring vectors, centre, and one line per operator with its
// position and moment transformations, the time-inversion mark and the
// symmetry-element symbol (primed for operators with time inversion).
//
// Lines go to a numbered unit through platform/records; an absent unit is
// standard output (unit 6). Counters printed (SYMM( i), Latt( k)) are
// 1-based.
#include <optional>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::symmetry {

// With full true every operator is listed, otherwise the reduced set. At
// most 48 centring and 48 anti-centring vectors are listed.
void Write_Magnetic_Space_Group(const vdl::magnetic::Magnetic_Space_Group_Type& group,
                                std::optional<int> unit = std::nullopt,
                                std::optional<bool> full = std::nullopt);

}  // namespace vdl::symmetry
