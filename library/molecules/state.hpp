#pragma once
// Error state of the molecule module (see library/common/error_state.hpp),
// shared by the molecule readers and the coordinate conversions. The readers
// clear it at their start; the conversions only set it (the reference-frame
// step excepted), so a caller clears it before a conversion and tests it
// after.
#include "vdl/common/error_state.hpp"

namespace vdl::molecules {

VDL_MODULE_ERROR_STATE(Molecule)

}  // namespace vdl::molecules
