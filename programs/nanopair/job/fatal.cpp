#include "nanopair/job/fatal.hpp"

#include <string>

#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/sink.hpp"

namespace nanopair::job {

void Screen(std::string_view text) { vdl::messages::Print_Text_Con(text); }

void Wait_For_Enter() {
  Screen(" => Press <enter> to finish ");
  std::string answer;
  vdl::messages::Message_Sink_In_Use().read_line(answer);
}

namespace {

[[noreturn]] void End_With(std::string_view message, std::string_view last) {
  // A message that begins with its own " => " (as the readers' do) gets
  // no second one.
  if (message.substr(0, 4) == " => ") message.remove_prefix(4);
  Screen("");
  Screen(" => " + vdl::Trimmed(message, vdl::Trim::Trailing));
  Screen(last);
  // The files first: a listing of a run that failed ends with why, not
  // with the question.
  const int status = vdl::messages::Report_Write_Failures(vdl::messages::Stop_Error);
  Screen("");
  Wait_For_Enter();
  vdl::messages::Stop_Program(status);
}

}  // namespace

void Stop_With_Message(std::string_view message) { End_With(message, " => Program terminated! "); }

void Abort_Nanopair(std::string_view message) { End_With(message, " => Nanopair aborted! "); }

}  // namespace nanopair::job
