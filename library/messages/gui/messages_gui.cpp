// Windowed message routines: boxes through the GUI kit, echoes through the
// record layer's numbered units.
#include "vdl/messages/gui/messages_gui.hpp"

#include <cmath>
#include <string>

#include "platform/kit/editor.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/messages.hpp"

namespace vdl::messages::gui {

namespace {

// Shows each message in a box and, when a unit is given, echoes it there afterwards. Screen lines
// gather in one child window instead: Print_Screen_Line_Gui opens it when Info_Window_Open is
// false, and Close_Info_Window resets the shared handle and flag so that the next line opens a
// fresh one.
constexpr std::size_t Title_Length = 80;

std::string Caller_Title(std::optional<std::string_view> title) {
  // A title of 85 characters loses its last 5; a missing one becomes 80 blanks.
  return Padded(title.value_or(std::string_view()), Title_Length);
}

}  // namespace

void Info_Message_Gui(std::string_view message, std::optional<int> unit) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, message, "Information Message");
  if (unit) Echo_Information(*unit, message);
}

void Warning_Box_Gui(std::string_view message, std::optional<int> unit) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Warning Message");
  if (unit) Echo_Warning(*unit, message);
}

void Question_Message_Gui(std::string_view message, std::optional<std::string_view> title) {
  kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 1, message, Caller_Title(title));
}

void Titled_Message_Gui(std::string_view message, std::optional<std::string_view> title) {
  kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Stop, 1, message, Caller_Title(title));
}

void Error_Message_Gui(std::string_view message, std::optional<int> unit,
                       std::optional<std::string_view> routine_name, std::optional<bool> fatal) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
  // Comes after the box because a fatal echo runs the stop routine, which by default does not
  // return.
  if (unit) Echo_Error(*unit, message, routine_name, fatal.value_or(false));
}

void Print_Screen_Line_Gui(std::string_view text, std::optional<int> mode) {
  if (!Info_Window_Open) {
    double height = 0.5 * static_cast<double>(kit::WInfoScreen(kit::Screen_Height));
    kit::Child_Options window;
    // Halves round up: a screen 1025 high gives 512.5, so 513.
    window.height = static_cast<int>(std::lround(height));
    Info_Window_Id = kit::WindowOpenChild("Info Window", window);
    int m = mode.value_or(0);
    if (m == 0 || m == 1) {
      kit::Editor_Options editor;
      editor.font = kit::Font_Courier_New;
      editor.view_only = true;
      editor.toolbar = false;
      editor.menu_bar = false;
      editor.command_line = m == 0;
      kit::WEditFile("", editor);
    }
    // Set for a window without an editor too, so that later calls do not open another.
    Info_Window_Open = true;
  }
  kit::WindowSelect(Info_Window_Id);
  // Positions count from 1: after "First line" and its line end, 12 characters, the next text goes
  // in at 13.
  int position = kit::WInfoEditor(Info_Window_Id, kit::Editor_Characters) + 1;
  std::string line(Used(text));
  line += "\r\n";
  kit::WEditPutTextPart(line, position);
  // The main window is selected on return, whichever window the caller had selected before.
  kit::WindowSelect(kit::Main_Window);
}

void Close_Info_Window() {
  if (Info_Window_Open) kit::WindowCloseChild(Info_Window_Id);
  Info_Window_Id = -1;
  Info_Window_Open = false;
}

}  // namespace vdl::messages::gui
