// The calculator's console.
#include "orbicon/console/console.hpp"

#include <unistd.h>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace orbicon::console {

namespace msg = vdl::messages;

// Writes the calculator's screen text through the message library and turns typed lines into
// checked values. An answer is first put into free-format form, then read into the caller's
// targets, and is refused with a reason on the screen when it does not read as written. The
// integer, menu and space-group prompts build on these steps and differ in how they take a bad
// answer: fall back, ask again, or report and pause. The symmetry library's error flag and message
// are shared state, read straight after a group is built.
void Line(std::string_view text) { msg::Write_Line(6, text); }

void Lines(std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) Line(t);
}

void Free(std::string_view text) { Line(records::Write_List({std::string(text)})); }

void Clear_Screen() {
  if (::isatty(STDOUT_FILENO) != 1) return;
  msg::Message_Sink_In_Use().prompt("\033[H\033[2J");
}

std::string Ask(std::string_view prompt, std::size_t length, bool upper) {
  // A tab in an answer separates as a blank does.
  std::string answer = vdl::Fit(vdl::strings::Free_Format_Line(msg::Ask(prompt)), length);
  if (upper) vdl::strings::To_Upper(answer);
  return answer;
}

// The targets are filled before the wording of the answer is judged, so after false they may
// already hold new values. Ask_Integer therefore returns its fallback and not n.
bool Read_Answer(std::string_view answer, std::span<const records::Target> targets) {
  // Fewer values than asked for: the caller asks again, as it says.
  if (vdl::strings::Read_Line_Values(vdl::strings::Free_Format_Line(answer), targets).status ==
      records::End_Of_File)
    return false;
  const std::string why = vdl::strings::Text_Values_Refusal(answer, targets, "the answer");
  if (why.empty()) return true;
  Line(" => " + why);
  return false;
}

int32_t Ask_Integer(std::string_view prompt, int32_t fallback) {
  const std::string answer = vdl::strings::Free_Format_Line(msg::Ask(prompt));
  int32_t n = 0;
  if (vdl::Trimmed(answer, vdl::Trim::Both).empty() || !Read_Answer(answer, {n})) return fallback;
  return n;
}

bool Ask_Values(std::string_view prompt, std::initializer_list<records::Target> targets) {
  const msg::Message_Sink& sink = msg::Message_Sink_In_Use();
  sink.prompt(prompt);
  // The lines read so far, joined, until they hold every value.
  std::string text;
  // The joined text is read again from its start after each line, which writes the first targets
  // anew. For three integers, "1 2" and then "3" give "1 2 3 ", where the added blank keeps the
  // numbers apart.
  for (std::string line; sink.read_line(line);) {
    text += vdl::strings::Free_Format_Line(line) + " ";
    std::size_t extra = 0;
    const int status = vdl::strings::Read_Values(text, targets, extra);
    if (status == records::End_Of_File) continue;
    if (status == records::Ok && extra > 0) {
      Too_Many_Values(text, extra, targets.size());
      return false;
    }
    // A value that is no number, or a decimal comma the count of values
    // cannot tell ("1,5 0" for three integers), is said.
    return Read_Answer(text, targets);
  }
  return false;
}

void Too_Many_Values(std::string_view answer, std::size_t position, std::size_t count) {
  Line(" => The answer takes " + std::to_string(count) +
       " values and holds more (numbers are written with a decimal point, not a comma):");
  for (const std::string& l : vdl::strings::Quoted_With_Caret(answer, static_cast<std::int32_t>(position)))
    Line(l);
}

std::string Adjusted(std::string_view answer) { return vdl::Trimmed(answer, vdl::Trim::Both); }

std::string Menu_Answer(int32_t last) {
  // Up to a line of a terminal, so that the answer is judged whole.
  constexpr std::size_t Answer_Length = 80;
  for (;;) {
    const std::string answer = Adjusted(Ask(" OPTION: ", Answer_Length));
    // The end of the input also arrives here as an empty text, so this return keeps the loop from
    // asking for ever.
    if (answer.empty()) return answer;
    int32_t choice = 0;
    if (vdl::strings::Read_One_Value(answer, records::Target(choice)) && choice >= 0 && choice <= last)
      return std::to_string(choice);
    Line(" => The option '" + answer + "' is none of the menu's: answer a number from 0 to " +
         std::to_string(last));
  }
}

void Pause() { msg::Question_Message_Con(" => Press <enter> to continue ..."); }

// Uses the message the last symmetry call left behind, so it has to run before another such call
// replaces it.
std::string Group_Refusal(std::string_view symbol) {
  const std::string why(vdl::Used(vdl::symmetry::Err_Symmetry_Mess));
  if (!vdl::Trimmed(why, vdl::Trim::Both).empty()) return why;
  return " => The space group " + std::string(vdl::Used(symbol)) + " is not known: no group is built";
}

Group_Answer Ask_Space_Group(std::string_view prompt, vdl::symmetry::Space_Group& group, std::size_t length) {
  const std::string answer = Adjusted(Ask(prompt, length));
  if (answer.empty()) return Group_Answer::Empty;
  vdl::symmetry::Set_SpaceGroup(answer, group);
  // The outcome of the build is taken from this library flag, so it is tested before group is
  // used. Callers may rely on group after Built alone.
  if (vdl::symmetry::Err_Symmetry) {
    Line(Group_Refusal(answer));
    Pause();
    return Group_Answer::Rejected;
  }
  return Group_Answer::Built;
}

}  // namespace orbicon::console
