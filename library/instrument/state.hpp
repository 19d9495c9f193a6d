#pragma once
// Error state of the instrument-data module: Err_Instrm_Data and
// Err_Instrm_Data_Mess, cleared by Init_Err_Instrm_Data and set by every
// routine of the module that fails.
#include "vdl/common/error_state.hpp"

namespace vdl::instrument {

VDL_MODULE_ERROR_STATE(Instrm_Data)

}  // namespace vdl::instrument
