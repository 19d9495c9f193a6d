#pragma once
// Text editors inside windows: a window holds at most one editor, whose
// buffer is one text with "\r\n" line ends.
#include <string_view>

namespace kit {

inline constexpr int Font_Default = 0;
inline constexpr int Font_Courier_New = 4;

struct Editor_Options {
  int font = Font_Default;
  bool view_only = false;
  bool toolbar = true;
  bool menu_bar = true;
  bool command_line = false;  // the one-line entry field along the bottom
};

// Puts an editor into the current window, loaded from file; a blank file
// name gives an empty, untitled buffer.
void WEditFile(std::string_view file, const Editor_Options& options = {});
// Inserts text into the current window's editor before the 1-based
// character position; a position past the end appends.
void WEditPutTextPart(std::string_view text, int position);

// An editor opened on a file, not view-only, is the user's to change: its
// window's menu (File > Save, Ctrl+S) saves the buffer through the kit's one
// save (platform/kit/saves.hpp: the lines not edited written back as read,
// a change on disk since it was read asked about, a temporary and a
// rename), and closing the window with edits no save has written asks
// first (Yes saves, No drops them, Cancel keeps the window; a window its
// program closes asks Yes or No). Before a program ends, each editor that
// still holds such edits asks Yes or No (No by default: the user may be
// gone).
void Offer_Editor_Saves();

// Editor information items about a window's editor (0 without an editor).
inline constexpr int Editor_Characters = 2;
int WInfoEditor(int window, int item);

}  // namespace kit
