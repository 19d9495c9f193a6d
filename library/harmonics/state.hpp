#pragma once
// Error state of the harmonics module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::harmonics {

VDL_MODULE_ERROR_STATE(Harmonics)

}  // namespace vdl::harmonics
