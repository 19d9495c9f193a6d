#pragma once
// A complete magnetic space group from the full list of its operators (as a
// magnetic CIF gives them, centring and anti-centring copies included): the
// identity, the centring and anti-centring translations, the inversion
// centre, the reduced set and the magnetic type, with the operator list
// rebuilt in its canonical order.
#include <cstdint>
#include <span>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic {

// Completes group from its Multip operators. The list is rebuilt as: the
// reduced set (identity first, then by increasing translation), its
// inversion images when -1 is at the origin, the time-inverted copies for
// each anti-centring translation, the copies for each further centring
// translation. A grey group (time inversion alone among the operators) has
// the zero anti-centring translation and Magnetic_Type 2, whatever the
// order of the operators given. Errors: no identity, and a list whose
// reduction does not rebuild Multip operators.
void Set_Magnetic_Space_Group_Ops(Magnetic_Space_Group_Type& group);

// True when v is an integer vector (index 0), or differs by one from the
// translation list[i - 1] (index i, the first such).
bool Is_Listed_Lattice_Vector(const Vec3R& v, std::span<const Vec3R> list, int32_t& index);

}  // namespace vdl::magnetic
