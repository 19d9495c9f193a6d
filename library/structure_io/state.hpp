#pragma once
// Error state of the structure-file module (see library/common/error_state.hpp):
// Err_Formats, Err_Formats_Mess, Init_Err_Formats, Set_Err_Formats.
#include "vdl/common/error_state.hpp"

namespace vdl::structure_io {

VDL_MODULE_ERROR_STATE(Formats)

}  // namespace vdl::structure_io
