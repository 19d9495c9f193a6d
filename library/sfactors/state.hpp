#pragma once
// Error state of the structure-factor module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::structure_factors {

VDL_MODULE_ERROR_STATE(Structure_Factors)

}  // namespace vdl::structure_factors
