#pragma once
// Error state of the density-map module (see library/common/error_state.hpp),
// shared by every routine of the module.
#include "vdl/common/error_state.hpp"

namespace vdl::density_maps {

VDL_MODULE_ERROR_STATE(Maps)

}  // namespace vdl::density_maps
