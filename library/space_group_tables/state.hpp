#pragma once
// Error state of the space-group tables module (see
// library/common/error_state.hpp); only the generator lookup reports through it.
#include "vdl/common/error_state.hpp"

namespace vdl::space_group_tables {

VDL_MODULE_ERROR_STATE(Symmetry_Tables)

}  // namespace vdl::space_group_tables
