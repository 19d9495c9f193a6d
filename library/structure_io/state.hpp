#pragma once
// Error state of the structure-file module (see library/common/error_state.hpp):
// Err_Formats, Err_Formats_Mess, Init_Err_Formats, Set_Err_Formats.
#include <string>

#include "vdl/common/error_state.hpp"

namespace vdl::structure_io {

VDL_MODULE_ERROR_STATE(Formats)

// The message of the last error as a reason that follows other words: without
// the blanks and the " => " that start it as a line of its own.
inline std::string Err_Formats_Reason() {
  std::string why = Err_Formats_Mess;
  why.erase(0, why.find_first_not_of(' '));
  if (why.rfind("=>", 0) == 0) why.erase(0, 2);
  why.erase(0, why.find_first_not_of(' '));
  why.erase(why.find_last_not_of(' ') + 1);
  return why;
}

}  // namespace vdl::structure_io
