/*
 * Sends message text and the program's end to the vdl message sink, by way of two replaceable
 * pointers.
 */
#include "qd/run_state/run_messages.hpp"

#include <algorithm>

#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"

namespace qd {

Message_Routine Print_Message = Print_Message_Run;
Stop_Routine Stop_Run = Stop_Process;

void Print_Message_Run(std::string_view text) { vdl::messages::Write_Message(Msg.Unit, text); }

void Print_Message_Lines(std::string_view text) {
  // The inclusive bound makes an empty text send one empty line, and "a\n" send "a" and then an
  // empty line.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    Print_Message(text.substr(at, end - at));
    at = end + 1;
  }
}

void Stop_Process(int status) { vdl::messages::Stop_Program(status); }

}  // namespace qd
