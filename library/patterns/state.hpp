#pragma once
// Error state of the diffraction-pattern module: Err_Pattern and
// Err_Pattern_Mess, cleared by Init_Err_Pattern and set by every routine of
// the module that fails.
#include "vdl/common/error_state.hpp"

namespace vdl::patterns {

VDL_MODULE_ERROR_STATE(Pattern)

}  // namespace vdl::patterns
