/*
 * Changes the cell module's error flag and its message together, so they stay in step.
 */
#include "library/cell/state.hpp"

#include "library/common/text.hpp"

namespace vdl::cell {

void Init_Err_Cell() {
  Err_Cell = false;
  Err_Cell_Mess.clear();
}

void Set_Err_Cell(std::string_view message) {
  Err_Cell = true;
  vdl::Set_Message(Err_Cell_Mess, message);
}

}  // namespace vdl::cell
