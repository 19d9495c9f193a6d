#pragma once
// Two compact listings of one group of the magnetic-group store: a labelled
// text listing on a formatted unit and the same content, without labels, as
// unformatted records. Both show the numbers and symbols, the type, the
// OG-BNS transformation (type 4), the operators as Seitz symbols, the
// lattice vectors and the Wyckoff sites with their positions, for the BNS
// description and, for a type-4 group, again for the OG one.
#include <cstdint>

namespace vdl::magnetic {

// g is the group's sequential number, 1..1651; the store must be filled.
// A group outside the store, or a store never filled, sets
// Err_Magnetic_Database and writes nothing.
void Write_Magnetic_Database_Group(int32_t g, int32_t unit);
void Write_Magnetic_Database_Group_Records(int32_t g, int32_t unit);

}  // namespace vdl::magnetic
