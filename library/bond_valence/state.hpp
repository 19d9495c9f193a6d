#pragma once
// Error state of the bond-valence module (see library/common/error_state.hpp).
// The routines that set species and pair parameters only ever set it;
// Calc_BVS clears it at its start.
#include "vdl/common/error_state.hpp"

namespace vdl::bond_valence {

VDL_MODULE_ERROR_STATE(Bond_Valence)

}  // namespace vdl::bond_valence
