#pragma once
// The text report of the group of a propagation vector: k and its
// equivalence with -k, the numbers of the (extended) little-group operators,
// every arm of the star with the operator that makes it and the rest of its
// co-set, the operators of G_k, and a warning for acentric groups where k is
// not equivalent to -k.
#include <cstdint>

#include "vdl/magnetic/propagation_k.hpp"

namespace vdl::magnetic {

void Write_Propagation_Vector_Group(const Group_k& Gk, int32_t unit = 6);

}  // namespace vdl::magnetic
