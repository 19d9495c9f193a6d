#pragma once
// The calculator's console: screen lines, the clearing of the screen, the
// prompts with their fixed-length answers, menu answers, the pause and the
// space-group prompt. Every screen of the calculator goes through here.
//
// The screen is cleared by the terminal's clear sequence, and only when the
// standard output is a terminal: a run with its output in a file or a pipe
// gets no control bytes. The end of the input is an empty answer at every
// prompt and pause, so a run whose input ends leaves its options and menus
// and ends the program.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace orbicon::console {

// One screen line, written as it is.
void Line(std::string_view text);
// Several screen lines in their order.
void Lines(std::initializer_list<std::string_view> texts);
// A line of the free-form write: one blank in front of the text.
void Free(std::string_view text);
// Clears the screen (terminal only).
void Clear_Screen();

// The prompt without a line end, then one input line as a text of the given
// length: cut to it, trailing blanks dropped (leading blanks kept); upper
// turns a..z into A..Z.
std::string Ask(std::string_view prompt, std::size_t length, bool upper = false);
// Reads the values of an answer into the targets as a free-format line: an
// answer that does not read as written (a value that is no number, a
// decimal comma, more values) is said on the console and gives false, as
// does one of fewer values, which the caller's own retry tells.
bool Read_Answer(std::string_view answer, std::span<const records::Target> targets);
inline bool Read_Answer(std::string_view answer, std::initializer_list<records::Target> targets) {
  return Read_Answer(answer, std::span<const records::Target>(targets.begin(), targets.size()));
}
// The prompt, then the integer of the answer line read in free form; an
// empty answer, the end of the input or one that does not read as one
// integer (said on the console) gives fallback.
int32_t Ask_Integer(std::string_view prompt, int32_t fallback = 0);
// The prompt, then a free-format read of the targets from the standard
// input, over as many lines as it takes (an empty line supplies nothing).
// False at the end of the input, and for a value that does not suit its
// target, a decimal comma or a number left over after the values (each
// said on the console).
bool Ask_Values(std::string_view prompt, std::initializer_list<records::Target> targets);

// Says that an answer holds more numbers than the count it takes (a decimal
// comma, "3,2" read as 3 and 2), with a caret under position (1-based).
void Too_Many_Values(std::string_view answer, std::size_t position, std::size_t count);
// The answer without leading and trailing blanks.
std::string Adjusted(std::string_view answer);
// A menu answer to " OPTION: ": a choice from 0 to last, written as a
// number ("+1" is 1), as its digits; "" for a blank answer or the end of the
// input. An answer that is none of the choices ("1,0", a word, 7 of five)
// is said and asked again.
std::string Menu_Answer(int32_t last);

// " => Press <enter> to continue ..." and one line read.
void Pause();

// The space-group prompt: the answer (of the given length) left-adjusted and
// built with Set_SpaceGroup. A rejected group writes the library's message
// and pauses.
enum class Group_Answer { Empty, Rejected, Built };
// Why the space group of the symbol was not built: the builder's message,
// or one naming the symbol when the builder gives none.
std::string Group_Refusal(std::string_view symbol);

Group_Answer Ask_Space_Group(std::string_view prompt, vdl::symmetry::Space_Group& group,
                             std::size_t length = 20);
inline constexpr std::string_view Group_Prompt = " Space Group (HM/Hall/Num): ";

}  // namespace orbicon::console
