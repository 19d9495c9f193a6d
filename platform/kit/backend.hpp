#pragma once
// The one switch point between the kit calls and what shows them. A backend
// is a plain table of functions; the calls of kit/*.hpp keep the current
// window and the last answer themselves and hand the rest to the backend in
// force. The headless backend is in force until another is set; the empty
// entries of a table that is set are filled from it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/editor.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"

namespace kit {

struct Box_Request {
  int buttons;
  int icon;
  int default_button;
  std::string message;  // trailing blanks dropped
  std::string title;    // trailing blanks dropped
};

struct Backend {
  // Shows the box modally and returns the pressed button.
  Button (*message_box)(const Box_Request& box);
  // Returns the new window's handle (> 0) or -1.
  int (*open_child)(std::string_view title, const Child_Options& options);
  void (*close_child)(int handle);
  void (*select_window)(int handle);
  void (*edit_file)(int window, std::string_view file, const Editor_Options& options);
  void (*edit_put_text)(int window, std::string_view text, int position);
  int (*editor_characters)(int window);
  int (*screen_info)(int item);
  // The model of a dialog changed: show it again (field 0: the whole
  // dialog, its title, visibility and position).
  void (*dialog_changed)(int dialog, int field);
  // Serves the user until a message is queued (model.hpp); false when none
  // will ever come (nobody there), and the kit then ends the reader's loop
  // itself (Cancel for a dialog, Close_Request for a window).
  bool (*wait_message)();
  // The common choosers: true with the answer, false when cancelled.
  // save: a file to write (it need not be there).
  bool (*select_file)(std::string_view title, std::string_view filter, bool save, std::string& name);
  bool (*select_dir)(std::string_view title, std::string& folder);
  bool (*select_colour)(int& rgb);
  // Starts a program from its argument vector; with wait, returns its exit
  // status after it ended (-1 when it could not start); without, 0 once
  // started. How a waited child is served (painting, cancel) is the view's.
  int (*run_program)(const std::vector<std::string>& argv, bool wait);
  // Opens a document (a help page, a file) with the desktop's viewer.
  bool (*open_document)(const std::string& path);
  // Main window: title, size, the menu resource (0 none); returns false
  // when it cannot be made.
  bool (*open_main)(std::string_view title, int width, int height, int menu);
  // A menu item's check mark or enabled state, or its text, changed.
  void (*menu_changed)(int command);
  // The text of a part of the main window's status bar.
  void (*status_text)(int part, std::string_view text);
  void (*cursor_shape)(int shape);
  // The repeating timer (0 milliseconds: stopped).
  void (*set_timer)(int milliseconds);
  // Paints what is waiting to be painted, and nothing else.
  void (*serve_painting)();
  // The toolbar shown in a place of the main window changed (0: none).
  void (*toolbar_changed)(int place, int toolbar);
  // The main window stays above the desktop's other windows, or no longer.
  void (*main_on_top)(bool on);
  // Lets a pause of this many milliseconds pass with the windows live (none
  // on a view without a user: the pause is over at once).
  void (*pause)(int milliseconds);
  // The text of a part of a child window's status bar.
  void (*child_status_text)(int window, int part, std::string_view text);
};

void Set_Backend(const Backend& backend);
const Backend& Headless_Backend();
// The backend in force.
const Backend& Active_Backend();

// The button that default_button (counted from 1) names in a button set;
// out-of-range numbers give the first button, unknown sets OK.
Button Default_Answer(int buttons, int default_button);
// Whether a button belongs to a set.
bool In_Button_Set(int buttons, Button button);

// Forgets the current window and the last answer (for a fresh start).
void Reset_State();

}  // namespace kit
