#pragma once
// A program's resources as data: its dialogs (with the row templates of
// their grids), menus, toolbars and strings, each found by number. A
// program hands its table to the kit once at start (Use_Resources); the kit
// loads dialogs and menus from it by number.
#include <string>
#include <utility>
#include <vector>

namespace kit {

// The kinds of dialog controls and grid columns.
enum class Control {
  Label,
  Group,         // a frame with a caption around other controls
  Edit,          // one line of text
  Real,          // a real number in a text field
  Integer,       // an integer in a text field
  Spin,          // an integer spin field
  Check,         // a check box
  Radio,         // a radio button; consecutive radio buttons form one group
  Push,          // a push button
  Default_Push,  // the push button that Enter presses
  Combo,         // a drop-down list of options
  List,          // a list box of options
  Trackbar,
  Progress,
  Tab,   // a tab control: its pages are the dialogs numbered in pages
  Tree,  // a tree view of numbered items
  Grid,  // a table with one column template a column
  // An area that the program draws in (an OpenGL target, gl.hpp).
  Drawing,
};

// A column of a grid: its control kind, header and options (the menu of a
// Combo column, option 1 first), and its width in dialog units.
struct Column_Resource {
  Control kind = Control::Edit;
  std::string header;
  int width = 40;
  std::vector<std::string> options;
};

// A control. Positions and sizes are dialog units; a control with x < 0 is
// placed by the automatic layout (one row a control, in group boxes).
struct Control_Resource {
  int id = 0;
  Control kind = Control::Label;
  std::string text;  // caption, label text or initial text
  int x = -1, y = -1, width = -1, height = -1;
  std::vector<std::string> options;      // Combo and List
  std::vector<Column_Resource> columns;  // Grid
  int rows = 0;                          // Grid: rows at load
  int max_rows = 500;                    // Grid
  std::vector<int> pages;                // Tab: the dialogs of its pages
  int low = 0, high = 100;               // Spin and Trackbar ranges
  // Edit: a box of several lines, scrolled, a line of the box for each
  // line of the text (lines are ended by CR LF or LF).
  bool multi_line = false;
};

// A control at a place in dialog units (x < 0: the automatic layout).
inline Control_Resource Control_At(int id, Control kind, std::string text, int x = -1, int y = -1,
                                   int width = -1, int height = -1) {
  Control_Resource c;
  c.id = id;
  c.kind = kind;
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

// A dialog: its caption, size in dialog units (0 x 0: from the automatic
// layout) and controls in tab order.
struct Dialog_Resource {
  int id = 0;
  std::string caption;
  int width = 0, height = 0;
  std::vector<Control_Resource> controls;
};

// One entry of a menu: a popup of the menu bar (depth 0) or an entry under
// the popup of one depth less before it (depth 1, 2, ...); an entry followed
// by deeper ones is a popup itself (a submenu). Items with id 0 are
// separators. The accelerator is a key
// sequence as "Ctrl+O".
struct Menu_Entry {
  int id = 0;
  std::string text;
  int depth = 1;
  bool checked = false;
  std::string accelerator;
  std::string help;  // the status-bar text
};

struct Menu_Resource {
  int id = 0;
  std::vector<Menu_Entry> entries;
};

// A toolbar: the menu commands of its buttons (0 a separator) and the
// icon file of each (blank: the initials icon of the command's text).
// A toolbar: its commands (0 a separator), the icon file of each (empty:
// none) and the short text a button without an icon shows (empty: the
// initials of its caption's first two words).
struct Toolbar_Resource {
  int id = 0;
  std::vector<int> commands;
  std::vector<std::string> icons;
  std::vector<std::string> labels = {};
};

struct String_Resource {
  int id = 0;
  std::string text;
};

struct Resource_Table {
  std::vector<Dialog_Resource> dialogs;
  std::vector<Menu_Resource> menus;
  std::vector<Toolbar_Resource> toolbars;
  std::vector<String_Resource> strings;
};

// The table the kit loads from (kept by the caller for the program's life;
// nullptr for none).
void Use_Resources(const Resource_Table* table);
const Resource_Table* Resources();

// Lookups in the table in use (nullptr when absent).
const Dialog_Resource* Find_Dialog_Resource(int id);
const Menu_Resource* Find_Menu_Resource(int id);
const Toolbar_Resource* Find_Toolbar_Resource(int id);
const std::string* Find_String_Resource(int id);

}  // namespace kit
