#pragma once
// The headless backend: nothing is shown and nothing ever waits. Every call
// is recorded in a log that tests inspect; child windows keep their editor
// text; message boxes take their answers from a queue filled beforehand,
// or the default button when the queue is empty.
//
// Every window has a drawing image of its size (graphics::Window_Image of
// its handle), so that tests read the pixels a program drew: the main
// window's of the size WindowOpen asked for (80 x 60 per cent of the screen
// when not positive), a child window's of its size, and the panes of
// WindowSplit the main window's width and an equal share of its height,
// top first. Closing a window drops its image; Reset drops them all.
#include <string>
#include <vector>

#include "platform/kit/backend.hpp"

namespace kit::headless {

enum class Call_Kind { Message_Box, Open_Child, Close_Child, Select_Window, Edit_File, Put_Text, Open_Main };

struct Call {
  Call_Kind kind;
  int window = 0;                // the window acted on (the new handle for Open_Child)
  std::string title;             // box or window title
  std::string text;              // box message, editor file name or inserted text
  std::vector<int> flags;        // Message_Box: buttons, icon, default button;
                                 // Open_Child: style, x, y, width, height, menu,
                                 //   toolbar, status parts;
                                 // Edit_File: font, view_only, toolbar, menu_bar, command_line;
                                 // Put_Text: position
  Button answer = Button::None;  // Message_Box: the button pressed
};

// Clears the log, the windows and the answer queue, puts the screen back to
// 1280 x 1024 and resets the kit's current window, last answer, menus,
// dialogs and OpenGL log (gl::Reset).
void Reset();
const std::vector<Call>& Calls();
// The next message box is closed with this button (when it has it; else
// with its default button).
void Queue_Answer(Button button);
void Set_Screen(int width, int height);

// The text last written to a part of the main window's status bar, or of
// a child window's.
std::string Status_Part(int part);
std::string Status_Part(int window, int part);
// The status-bar call of the headless backend (other views use it too).
void Child_Status_Text(int window, int part, std::string_view text);

bool Window_Open(int handle);
bool Has_Editor(int handle);
// The editor text of a window (empty when it has none or is unknown), and
// the text a view's user left in it.
std::string Window_Text(int handle);
void Set_Window_Text(int handle, std::string text);

// The program start of the headless backend (os::Spawn, from PATH): the
// exit status when waited for (-1 when it could not start), 0 once started
// otherwise. Other views may use it too.
int Spawn(const std::vector<std::string>& argv, bool wait);
// Opens a file through "xdg-open" and the run_program of the backend in force.
bool Open_With_Desktop(const std::string& path);

}  // namespace kit::headless
