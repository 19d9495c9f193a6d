#pragma once
// The program's two fatal ends: Stop_With_Message for the command line, the
// files that cannot be opened and the readers' fatal conditions, and
// Abort_Nanopair for the job that cannot be run. Both wait for one line of
// the keyboard (the end of the input counts as Enter) and end the run with
// every unit closed, through the sink in use.
#include <string_view>

namespace nanopair::job {

// An empty line, " => " and the message (its own leading " => " not
// doubled), " => Program terminated! ", an
// empty line, " => Press <enter> to finish ", the wait, the end.
[[noreturn]] void Stop_With_Message(std::string_view message);

// An empty line, " => " and the message, " => Nanopair aborted! ", an
// empty line, " => Press <enter> to finish ", the wait, the end.
[[noreturn]] void Abort_Nanopair(std::string_view message);

// " => Press <enter> to finish " and one line of the keyboard.
void Wait_For_Enter();

// A screen line as it is (trailing blanks dropped).
void Screen(std::string_view text);

}  // namespace nanopair::job
