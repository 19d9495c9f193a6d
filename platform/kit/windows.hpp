#pragma once
// Child windows and the current window. Window 0 is the program's main
// window; child windows get positive handles. Calls that act on "the
// current window" (the editor calls) act on the one chosen last by
// WindowSelect or opened last by WindowOpenChild.
#include <string_view>
#include <vector>

namespace kit {

inline constexpr int Main_Window = 0;
inline constexpr int Use_Default = -1;  // a size or position the kit chooses

struct Child_Options {
  int style = 0;
  // Where a window of its own stands: its frame's corner counted from the
  // corner of the main window's drawing, below the main window's menu and
  // tool bars (default: centred on the screen).
  int x = Use_Default;
  int y = Use_Default;
  int width = Use_Default;   // default: 80 per cent of the screen width
  int height = Use_Default;  // default: 60 per cent of the screen height
  // A window of its own (not a pane) may carry a menu bar and a toolbar of
  // the resources (0 none) and a status bar of so many parts (0 none). Their
  // commands come as Menu_Select messages of the window; their items are
  // enabled and checked by WMenuSetState as the main menu's are.
  int menu = 0;
  int toolbar = 0;
  int status_parts = 0;
};

// Opens a child window, makes it the current window and returns its
// handle (-1 when the kit cannot make it).
int WindowOpenChild(std::string_view title, const Child_Options& options = {});
// Closes a child window; when it was the current window, the main window
// becomes current. An unknown handle is ignored.
void WindowCloseChild(int handle);
void WindowSelect(int handle);

// Opens the program's main window with the menu of the resources (0 none)
// and its toolbars; false when it cannot be made.
bool WindowOpen(std::string_view title, int width, int height, int menu = 0);

// Menu items by command: their check mark and enabled state (value 1 on, 0
// off), and their text. Items start as the resource gives them.
inline constexpr int Item_Enabled = 1;
inline constexpr int Item_Checked = 2;
void WMenuSetState(int command, int kind, int value);
int WMenuGetState(int command, int kind);
void WMenuSetString(int command, std::string_view text);
// The two toolbar places of the main window: WindowOpen puts the toolbar
// numbered as the menu into place 1; WindowToolbar puts a toolbar of the
// resources into place 1 or 2 (0: the place is emptied). Toolbar_In gives
// the toolbar in a place (0 none).
void WindowToolbar(int place, int toolbar);
int Toolbar_In(int place);
// Keeps the main window above the desktop's other windows (on) or lets it
// go behind them; the choice holds for a main window opened later too.
void WindowOnTop(bool on);
bool WindowIsOnTop();
// The text of a part of the main window's status bar (from 1).
void WindowOutStatusBar(int part, std::string_view text);
// The text of a part of a child window's status bar (from 1; a window
// without one, or a part beyond its count, shows nothing).
void WindowOutStatusBar(int window, int part, std::string_view text);

// Divides the main window's client area into panes one above the other,
// with a splitter bar between them; each pane is a child window (its
// handle in handles, top first) that holds an editor or graphics. False
// when there is no main window to split.
bool WindowSplit(int panes, std::vector<int>& handles);
// The style of a child window that is a pane of the main window.
inline constexpr int Pane_Style = -2;

// The pointer's shape over the program's windows.
inline constexpr int Cursor_Arrow = 0;
inline constexpr int Cursor_Wait = 1;
inline constexpr int Cursor_Cross = 2;
void WCursorShape(int shape);

// Screen information items (pixels).
inline constexpr int Screen_Width = 1;
inline constexpr int Screen_Height = 2;
int WInfoScreen(int item);

}  // namespace kit
