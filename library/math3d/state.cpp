/*
 * Sets and clears the Math3D flag and message together, so the two agree.
 */
#include "library/math3d/state.hpp"

#include "library/common/text.hpp"

namespace vdl::math3d {

void Init_Err_Math3D() {
  Err_Math3D = false;
  Err_Math3D_Mess.clear();
}

void Set_Err_Math3D(std::string_view message) {
  Err_Math3D = true;
  vdl::Set_Message(Err_Math3D_Mess, message);
}

}  // namespace vdl::math3d
