#pragma once
// Error state of the symmetry module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::symmetry {

VDL_MODULE_ERROR_STATE(Symmetry)

}  // namespace vdl::symmetry
