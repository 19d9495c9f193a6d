#pragma once
// How the routines of the refinement state report: one message line at a
// time through Print_Message, and the end of the program through Stop_Run.
// Both are replaceable function pointers, so that a front end can install
// its own message routine and stop path at start-up.
//
// Until one does, Print_Message writes the text by the run's message-line
// rule (a blank text gives a line of two blanks, a text whose first or
// second character is "=" is written as it is, any other text gets " => "
// in front) on the run's message unit Msg.Unit, unit 6 being the screen of
// the message sink in use; Stop_Run is the library's one stop path, which
// closes every unit and ends the program with the status.
#include <string_view>

namespace qd {

using Message_Routine = void (*)(std::string_view text);
using Stop_Routine = void (*)(int status);

extern Message_Routine Print_Message;
extern Stop_Routine Stop_Run;

// The lines of a text (a message quoting a line with a caret under a
// field) through Print_Message one by one.
void Print_Message_Lines(std::string_view text);

// The routines installed at program start.
void Print_Message_Run(std::string_view text);
[[noreturn]] void Stop_Process(int status);

}  // namespace qd
