// Console message routines of the library.
#include "vdl/messages/console.hpp"

#include <string>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::messages {

namespace {

// Writes messages through Write_Line and takes answers from the sink in use. Question_Message_Con
// and Wait_For_Enter each read one line and leave its first character in Console_Answer. A fatal
// Error_Message_Con writes its lines, notes them for the listing and goes on to Wait_For_Enter,
// which settles the files before it asks for Enter and ends the program.
void Keep_Answer(const std::string& answer) { Console_Answer = answer.empty() ? ' ' : answer[0]; }

}  // namespace

void Info_Message_Con(std::string_view text, std::optional<int> unit) {
  Write_Line(unit.value_or(6), " => " + std::string(text));
}

void Print_Screen_Line_Con(std::string_view text) {
  std::string_view used = Used(text);
  if (used.empty()) {
    Write_Line(6, "  ");
  } else if (Starts_With_Arrow(used)) {
    Write_Line(6, used);
  } else {
    // No blank follows the arrow here: "Done" becomes " =>Done", while Message_Line would give "
    // => Done".
    Write_Line(6, " =>" + std::string(used));
  }
}

void Question_Message_Con(std::optional<std::string_view> prompt) {
  Write_Line(6, " ");
  Keep_Answer(Ask(prompt.value_or(std::string_view())));
}

void Print_Text_Con(std::string_view text) { Write_Line(6, Used(text)); }

void Error_Message_Con(std::string_view message, std::optional<int> unit,
                       std::optional<std::string_view> routine_name, std::optional<bool> fatal) {
  const int u = unit.value_or(6);
  if (fatal.value_or(false)) {
    // Written once, by the thread that started the loop (sink.hpp).
    const std::optional<std::string> routine = routine_name ? std::optional<std::string>(*routine_name)
                                                            : std::nullopt;
    // The deferred call can run after the caller's text is gone, so it holds its own copies of the
    // message and the routine name.
    threads::Defer_Stop([m = std::string(message), u, routine] {
      Error_Message_Con(m, u, routine ? std::optional<std::string_view>(*routine) : std::nullopt, true);
    });
  }
  std::vector<std::string> lines;
  if (routine_name) lines.push_back(" => Error in Subroutine: " + std::string(Used(*routine_name)));
  lines.push_back(" => Message Error: " + std::string(Used(message)));
  if (fatal.value_or(false)) lines.push_back(" => Fatal error: the program stops here.");
  for (const std::string& line : lines) Write_Line(u, line);
  // What a failed run's listing ends with.
  records::Note_Error_Lines(lines, u);
  if (fatal.value_or(false)) Wait_For_Enter(Stop_Error);
}

void Wait_For_Enter(int status) {
  threads::Defer_Stop([status] { Wait_For_Enter(status); });
  // The files first: a listing of a run that failed ends with why, not
  // with the question.
  status = Report_Write_Failures(status);
  Write_Line(6, "");
  Write_Line(6, " => Press <enter> to finish ");
  Keep_Answer(Read_Answer());
  // Report_Write_Failures may have raised a status of 0 to 1, so the status passed on is the one
  // it returned.
  Stop_Program(status);
}

}  // namespace vdl::messages
