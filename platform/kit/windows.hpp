#pragma once
// Child windows and the current window. Window 0 is the program's main
// window; child windows get positive handles. Calls that act on "the
// current window" (the editor calls) act on the one chosen last by
// WindowSelect or opened last by WindowOpenChild.
#include <string_view>

namespace kit {

inline constexpr int Main_Window = 0;
inline constexpr int Use_Default = -1;  // a size or position the kit chooses

struct Child_Options {
  int style = 0;
  int x = Use_Default;
  int y = Use_Default;
  int width = Use_Default;   // default: 80 per cent of the screen width
  int height = Use_Default;  // default: 60 per cent of the screen height
};

// Opens a child window, makes it the current window and returns its
// handle (-1 when the kit cannot make it).
int WindowOpenChild(std::string_view title, const Child_Options& options = {});
// Closes a child window; when it was the current window, the main window
// becomes current. An unknown handle is ignored.
void WindowCloseChild(int handle);
void WindowSelect(int handle);

// Screen information items (pixels).
inline constexpr int Screen_Width = 1;
inline constexpr int Screen_Height = 2;
int WInfoScreen(int item);

}  // namespace kit
