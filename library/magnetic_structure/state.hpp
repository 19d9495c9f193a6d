#pragma once
// Error state of the magnetic-structure module (see
// library/common/error_state.hpp). The readers and writers of magnetic
// structures report through the magnetic module's Err_Magnetic_Symmetry,
// which their callers test; this state is the module's own and stays clear.
#include "vdl/common/error_state.hpp"

namespace vdl::magnetic_structure {

VDL_MODULE_ERROR_STATE(Magnetic_Structure)

}  // namespace vdl::magnetic_structure
