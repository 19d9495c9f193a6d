#pragma once
// Error state of the geometry module (see library/common/error_state.hpp).
// A routine that reports through it never clears it unless it says so:
// callers clear it with Init_Err_Geometry and test Err_Geometry after.
#include "vdl/common/error_state.hpp"

namespace vdl::geometry {

VDL_MODULE_ERROR_STATE(Geometry)

}  // namespace vdl::geometry
