/*
 * Sets or clears the module's error flag and its message together, so neither outlives the other.
 */
#include "library/strings/state.hpp"

#include "library/common/text.hpp"

namespace vdl::strings {

void Init_Err_Strings() {
  Err_Strings = false;
  Err_Strings_Mess.clear();
}

void Set_Err_Strings(std::string_view message) {
  Err_Strings = true;
  vdl::Set_Message(Err_Strings_Mess, message);
}

}  // namespace vdl::strings
