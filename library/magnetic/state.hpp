#pragma once
// Error state of the magnetic-symmetry module (see library/common/error_state.hpp).
#include "common/error_state.hpp"

namespace vdl::magnetic {

VDL_MODULE_ERROR_STATE(Magnetic_Symmetry)

}  // namespace vdl::magnetic
