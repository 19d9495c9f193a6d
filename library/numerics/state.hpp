#pragma once
// Error state of the numerics module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::numerics {

VDL_MODULE_ERROR_STATE(Numerics)

// Absolute tolerance of the negligibility, integer, proportionality and
// equality tests; 1.0e-5 at program start.
inline float Numerics_Tolerance = 1.0e-5f;

// Stores tol unchecked (zero and negative values too).
inline void Set_Numerics_Tolerance(float tol) { Numerics_Tolerance = tol; }
// Stores 1.0e-5.
inline void Reset_Numerics_Tolerance() { Numerics_Tolerance = 1.0e-5f; }
}  // namespace vdl::numerics
