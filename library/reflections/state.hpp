#pragma once
// Error state of the reflections module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::reflections {

VDL_MODULE_ERROR_STATE(Reflections)

}  // namespace vdl::reflections
