#pragma once
// A complete magnetic space group re-expressed in another setting: another
// cell (of the same or a larger volume) and origin, given as "matrix;origin"
// ("a,b,c;0,0,0" the identity, "a+b,-a+b,2c;1/4,0,0"). With P the matrix
// whose columns are the new basis vectors in the old basis, p the origin
// shift and Q = P^-1, coordinates go as x' = Q (x - p) and operators as
// (Q R P, Q (t - (I - R) p)).
#include <string_view>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic {

// Writes group_in in the new setting into group_out (reset first): the
// operators with their time inversions, centring and anti-centring
// translations recomputed in the new cell, the transformation texts, the
// lattice and the centrosymmetry. Clears the error state on entry; errors:
// a blank setting, a determinant below 1, a singular matrix, and a number
// of operators other than det x Multip(in).
void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& group_in,
                              Magnetic_Space_Group_Type& group_out);

}  // namespace vdl::magnetic
