#pragma once
// Error state of the 3D geometry module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::math3d {

VDL_MODULE_ERROR_STATE(Math3D)

// Tolerance of the coordinate conversions and the small linear-system
// solvers; 1.0e-5 at program start.
inline float Math3D_Tolerance = 1.0e-5f;
}  // namespace vdl::math3d
