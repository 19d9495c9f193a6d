#pragma once
// Error state of the random deviates module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::random {

VDL_MODULE_ERROR_STATE(Random)

}  // namespace vdl::random
