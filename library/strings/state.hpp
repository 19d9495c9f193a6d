#pragma once
// Error state of the strings module (see library/common/error_state.hpp).
#include "vdl/common/error_state.hpp"

namespace vdl::strings {

VDL_MODULE_ERROR_STATE(Strings)

}  // namespace vdl::strings
