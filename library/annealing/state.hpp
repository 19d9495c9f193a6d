#pragma once
// Error state of the annealing module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::annealing {

VDL_MODULE_ERROR_STATE(Annealing)

}  // namespace vdl::annealing
