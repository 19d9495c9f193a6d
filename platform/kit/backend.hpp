#pragma once
// The one switch point between the kit calls and what shows them. A backend
// is a plain table of functions; the calls of kit/*.hpp keep the current
// window and the last answer themselves and hand the rest to the backend in
// force. The headless backend is in force until another is set; the empty
// entries of a table that is set are filled from it.
#include <string>
#include <string_view>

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
};

void Set_Backend(const Backend& backend);
const Backend& Headless_Backend();

// The button that default_button (counted from 1) names in a button set;
// out-of-range numbers give the first button, unknown sets OK.
Button Default_Answer(int buttons, int default_button);
// Whether a button belongs to a set.
bool In_Button_Set(int buttons, Button button);

// Forgets the current window and the last answer (for a fresh start).
void Reset_State();

}  // namespace kit
