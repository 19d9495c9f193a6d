// Listing helpers of the set-up.
#include "qd/setup/listing.hpp"

#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup::detail {

// Trims the title as a view and copies it on return, a bare "COMM" giving an empty title; stop
// texts go to the console.
std::string Title_Text() {
  std::string_view t = vdl::Used(Pcr.Pcr_Title);
  if (t.substr(0, 4) == "COMM") t = t.substr(4);
  return std::string(t);
}

void Stop_Box(std::string_view text) { console::Warning_Message_Con(text, 1); }

}  // namespace qd::setup::detail
