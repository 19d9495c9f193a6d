#pragma once
// Error state of the atom module (see library/common/error_state.hpp). No
// routine of the module sets it: they report through their own arguments.
#include "vdl/common/error_state.hpp"

namespace vdl::atoms {

VDL_MODULE_ERROR_STATE(Atoms)

}  // namespace vdl::atoms
