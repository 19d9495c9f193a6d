/*
 * Sets or clears the error flag and its text together, so that clearing the flag leaves no old
 * message behind.
 */
#include "library/numerics/state.hpp"

#include "library/common/text.hpp"

namespace vdl::numerics {

void Init_Err_Numerics() {
  Err_Numerics = false;
  Err_Numerics_Mess.clear();
}

void Set_Err_Numerics(std::string_view message) {
  Err_Numerics = true;
  vdl::Set_Message(Err_Numerics_Mess, message);
}

void Set_Numerics_Tolerance(float tol) { Numerics_Tolerance = tol; }
void Reset_Numerics_Tolerance() { Numerics_Tolerance = 1.0e-5f; }
}  // namespace vdl::numerics
