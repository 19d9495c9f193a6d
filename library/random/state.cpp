/*
 * Clears and records the error flag and message that the random deviates share.
 */
#include "library/random/state.hpp"

#include "library/common/text.hpp"

namespace vdl::random {

void Init_Err_Random() {
  Err_Random = false;
  Err_Random_Mess.clear();
}

void Set_Err_Random(std::string_view message) {
  Err_Random = true;
  vdl::Set_Message(Err_Random_Mess, message);
}

}  // namespace vdl::random
