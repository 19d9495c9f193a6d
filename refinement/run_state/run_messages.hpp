#pragma once
// How the routines of the refinement state report: one message line at a
// time through Print_Message, and the end of the program through Stop_Run.
// Both are replaceable function pointers: the console front end installs
// its message routine and its stop path at start-up, the editor's build a
// routine that prints nothing, tests a recorder.
//
// Until a front end installs its own, Print_Message applies the run's line
// rules and writes the line on unit 6: a blank text gives a line of two
// blanks, a text whose first or second character is "=" is written as it
// is, any other text gets " => " in front; trailing blanks are dropped.
// Stop_Run closes every unit and ends the process with the given status.
#include <string>
#include <string_view>

namespace qd {

using Message_Routine = void (*)(std::string_view text);
using Stop_Routine = void (*)(int status);

extern Message_Routine Print_Message;
extern Stop_Routine Stop_Run;

// The line that the run's message routine writes for a text.
std::string Message_Line(std::string_view text);

// The routines installed at program start.
void Print_Message_Stdout(std::string_view text);
[[noreturn]] void Stop_Process(int status);

}  // namespace qd
