#include "qd/run_state/run_messages.hpp"

#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"

namespace qd {

Message_Routine Print_Message = Print_Message_Run;
Stop_Routine Stop_Run = Stop_Process;

void Print_Message_Run(std::string_view text) { vdl::messages::Write_Message(Msg.Unit, text); }

void Stop_Process(int status) { vdl::messages::Stop_Program(status); }

}  // namespace qd
