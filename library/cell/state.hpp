#pragma once
// Error state of the cell module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::cell {

VDL_MODULE_ERROR_STATE(Cell)

}  // namespace vdl::cell
