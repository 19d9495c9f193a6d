#pragma once
// The program's two fatal ends: Stop_With_Message for the command line, the
// files that cannot be opened and the readers' fatal conditions, and
// Abort_Nanopair for the job that cannot be run. Both wait for one line of
// the keyboard (the end of the input counts as Enter) and end the run with
// every unit closed, through the sink in use.
#include <string_view>

namespace nanopair::job {

// An empty line, " => " and the message, " => Program terminated! ", an
// empty line, " => Press <enter> to finish ", the wait, the end.
[[noreturn]] void Stop_With_Message(std::string_view message);

// An empty line, " => " and the message, " => Nanopair aborted! ", an
// empty line, " => Press <enter> to finish ", the wait, the end.
[[noreturn]] void Abort_Nanopair(std::string_view message);

// A message of the readers without the " => " it begins with, for
// Stop_With_Message, which writes its own.
inline std::string_view Without_Arrow(std::string_view message) {
  return message.substr(0, 4) == " => " ? message.substr(4) : message;
}

// " => Press <enter> to finish " and one line of the keyboard.
void Wait_For_Enter();

// A screen line as it is (trailing blanks dropped).
void Screen(std::string_view text);

}  // namespace nanopair::job
