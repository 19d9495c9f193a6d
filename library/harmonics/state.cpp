/*
 * Raises or clears the module's error flag together with its message, so a cleared state keeps no
 * old text.
 */
#include "library/harmonics/state.hpp"

#include "library/common/text.hpp"

namespace vdl::harmonics {

void Init_Err_Harmonics() {
  Err_Harmonics = false;
  Err_Harmonics_Mess.clear();
}

void Set_Err_Harmonics(std::string_view message) {
  Err_Harmonics = true;
  vdl::Set_Message(Err_Harmonics_Mess, message);
}

}  // namespace vdl::harmonics
