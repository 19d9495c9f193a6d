#pragma once
// The library's message routines, console build: information and error
// lines on a unit (6 by default), screen lines, questions answered with one
// line of the standard input, and the fatal stop of Error_Message_Con.
// Screen lines and answers go through the sink in use (sink.hpp); lines for
// another unit go to that unit, which the caller has open.
#include <optional>
#include <string_view>

namespace vdl::messages {

// The first character of the last answer read by Question_Message_Con or by
// the fatal stop of Error_Message_Con (a blank for an empty answer or the
// end of the input).
inline char Console_Answer = ' ';

// " => " and the text at its full length, trailing blanks kept.
void Info_Message_Con(std::string_view text, std::optional<int> unit = std::nullopt);

// A screen line: two blanks for a blank text, the trimmed text when its
// first or second character is "=", otherwise " =>" directly followed by the
// trimmed text.
void Print_Screen_Line_Con(std::string_view text);

// A screen line of one blank, the prompt (when given) left unended, then one
// answer line.
void Question_Message_Con(std::optional<std::string_view> prompt = std::nullopt);

// The trimmed text as a screen line.
void Print_Text_Con(std::string_view text);

// On the unit (6 by default): " => Error in Subroutine: " and the trimmed
// routine name when a name is given, then " => Message Error: " and the
// trimmed message. With fatal true: " => Fatal error: the program stops
// here." on the unit, then the end of Wait_For_Enter with the error status.
void Error_Message_Con(std::string_view message, std::optional<int> unit = std::nullopt,
                       std::optional<std::string_view> routine_name = std::nullopt,
                       std::optional<bool> fatal = std::nullopt);

// The end of a console program: its files closed as Report_Write_Failures
// closes them (the listing of a run that failed ending with why), an empty
// screen line, " => Press <enter> to finish ", one answer line (the end of
// the input counts as Enter), and the program ends with the status (0 at a
// normal end, 1 after a failure, or after a file that could not be
// written).
[[noreturn]] void Wait_For_Enter(int status = 0);

}  // namespace vdl::messages
