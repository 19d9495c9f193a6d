// The windowed build of the run's output helpers.
#include "wqd2k/gui/messages_gui.hpp"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/kit/editor.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"
#include "wqd2k/gui/front_end.hpp"

namespace wqd2k::gui {

// The window reads and sets the engine's run state throughout.
using namespace qd;

namespace msg = vdl::messages;

namespace {

void Pane_Line(std::string_view line) {
  if (Output_Pane <= 0) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    return;
  }
  kit::WindowSelect(Output_Pane);
  const int n = kit::WInfoEditor(Output_Pane, kit::Editor_Characters);
  kit::WEditPutTextPart(std::string(line) + "\r\n", n + 1);
}

// The last message lines of the run (" => ..."), said again where a shell
// that started the program sees them when the run stops it in error: those
// the message rule prefixed and those written with their own arrow alike,
// for a refusal names its file and line in either.
constexpr std::size_t Lines_Kept_For_Stop = 8;
std::deque<std::string> Last_Messages;

void Sink_Message(std::string_view line, bool prefixed) {
  if (vdl::Used(line).empty()) {
    Pane_Line("");
    return;
  }
  const std::string shown = prefixed ? " => " + vdl::Trimmed(line.substr(4), vdl::Trim::Leading)
                                     : std::string(line);
  Last_Messages.push_back(shown);
  if (Last_Messages.size() > Lines_Kept_For_Stop) Last_Messages.pop_front();
  Pane_Line(shown);
}

void Sink_Prompt(std::string_view text) { Pane_Line(vdl::Used(text)); }

bool Sink_Read(std::string& answer) {
  answer.clear();
  return false;
}

void Show_Warning_Box(std::string_view text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, vdl::Used(text), "Stop/Warning Box");
}

bool Sink_Warning(std::string_view text) {
  Show_Warning_Box(text);
  return true;
}

// Errors of the engine's kernels show the error box before their records.
void Sink_Error(std::string_view text) { Error_Box_Gui(text); }

void Sink_Stop(int status) {
  std::fflush(stdout);
  if (status != 0)
    for (const std::string& line : Last_Messages) {
      // Whole, a NUL read from a file into a quoted value too.
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fputc('\n', stderr);
    }
  std::exit(status);
}

}  // namespace

const msg::Message_Sink Windowed_Sink{Sink_Message, Pane_Line, Sink_Prompt, Sink_Read,
                                      Sink_Warning, Sink_Stop, Sink_Error};

void Start_Windowed_Messages() {
  Last_Messages.clear();
  console::Start_Console(Windowed_Sink);
  console::Number_Lines = console::Number_Layout::Windowed;
  Print_Message = Print_Message_Run;
  Msg.Unit = 6;
}

void Append_Scroll_Line_Gui(std::string_view text) { Pane_Line(vdl::Used(text)); }

void Print_Message_Gui(std::string_view text) { msg::Write_Message(Msg.Unit, text); }

void Print_Message_Number_Gui(std::string_view text, int32_t ivalue, float rvalue, int32_t mode) {
  const console::Number_Layout before = console::Number_Lines;
  console::Number_Lines = console::Number_Layout::Windowed;
  console::Print_Message_Number_Con(text, ivalue, rvalue, mode);
  console::Number_Lines = before;
}

void Warning_Message_Gui(std::string_view text, int32_t stop) {
  // A stop on the threads of a loop is shown once, from the loop's caller.
  if (stop != 0) vdl::threads::Defer_Stop([t = std::string(text)] { Warning_Message_Gui(t, 1); });
  Show_Warning_Box(text);
  if (stop != 0) msg::Stop_Program(msg::Stop_Error);
}

void Error_Box_Gui(std::string_view text, std::optional<std::string_view> caption) {
  std::string title = "Error Message";
  if (caption) title = std::string(vdl::Used(caption->substr(0, std::min<std::size_t>(caption->size(), 80))));
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, vdl::Used(text), title);
}

}  // namespace wqd2k::gui
