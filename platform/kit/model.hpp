#pragma once
// The kit's model, as the views see it: every loaded dialog with its fields
// and grid cells, the message queue, and the user acts. A view shows the
// model and, when the user does something, calls the act here, which
// changes the model as the kit's rules say and queues the message; the
// scripted view calls the same acts from its script. Programs use the calls
// of dialogs.hpp, never these.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/resources.hpp"

namespace kit::model {

// The real a program put in a field or cell and the text it was shown
// as: while the text is still that one (nobody edited it), a read gives
// back the real put, every digit of it, not the shown text's rounding.
struct Real_Put {
  bool put = false;
  std::string text;
  double value = 0.0;
};

struct Cell {
  std::string text;  // text, real and integer cells
  Real_Put real_put;
  bool ticked = false;
  int option = 0;
  int state = 1;  // 1 enabled, else disabled
  int foreground = -1;
  int background = -1;
};

struct Grid {
  std::vector<Column_Resource> columns;
  int rows = 0;
  int max_rows = 500;
  std::vector<std::string> row_labels;
  std::vector<int> column_states;
  std::vector<Cell> cells;  // row after row
  int selection_first = 0;  // packed
  int selection_last = 0;
  Cell& At(int column, int row) {
    return cells[static_cast<std::size_t>((row - 1) * static_cast<int>(columns.size()) + column - 1)];
  }
  const Cell& At(int column, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * static_cast<int>(columns.size()) + column - 1)];
  }
  bool Has(int column, int row) const {
    return column >= 1 && row >= 1 && column <= static_cast<int>(columns.size()) && row <= rows;
  }
  // Disabled by its own state or its column's.
  bool Cell_Enabled(int column, int row) const {
    return At(column, row).state == 1 && column_states[static_cast<std::size_t>(column - 1)] == 1;
  }
};

struct Tree_Item {
  int number = 0;
  int parent = 0;  // 0: at the top
  std::string text;
  bool expanded = false;
};

struct Field {
  int id = 0;
  Control kind = Control::Label;
  std::string text;  // caption of labels, groups, buttons and boxes; value of text fields
  Real_Put real_put;
  bool ticked = false;
  int option = 0;
  std::vector<std::string> options;
  int state = Field_Enabled;
  int foreground = -1;
  int background = -1;
  int low = 0, high = 100;
  int radio_group = 0;  // the id of the first button of its group
  std::vector<int> pages;
  std::vector<int> page_states;
  int page = 0;  // the tab's page shown
  Grid grid;
  std::vector<Tree_Item> tree;  // parents before their children
  const Control_Resource* resource = nullptr;
  Tree_Item* Find_Item(int number);
};

struct Dialog {
  int id = 0;
  std::string title;
  std::vector<Field> fields;  // in tab order
  bool shown = false;
  int type = 0;
  int x = -1, y = -1;
  int focus = 0;  // the field the user is in
  int exit_button = 0;
  int parent = 0;  // a tab page: the dialog whose tab control holds it
  const Dialog_Resource* resource = nullptr;
  Field* Find(int field);
};

// The loaded dialogs, the last loaded last (nullptr when none or unknown).
Dialog* Find_Dialog(int id);
Dialog* Current();
const std::vector<Dialog*>& Loaded();

// The dialog that holds a field for the user of a dialog: the dialog
// itself, or one of its tab pages (the dialog when none has it).
int Owner(int dialog, int field);
// The dialog a page belongs to, through pages of pages (the dialog itself
// when it is no page).
const Dialog* Root(const Dialog* d);
// Whether a dialog is on screen with its parent: not a page, or the page
// its tab control shows, on a page that is showing.
bool Page_Showing(const Dialog& d);

// The message queue; Post adds at the back.
void Post(const Message& m);
std::deque<Message>& Queue();
// Whether the queue holds a message the reader of the moment takes (one of
// a window, while a modal or semi-modeless dialog reads, waits for it).
bool Readable_Waiting();
// Forgets every dialog and message (a fresh start; the view is told
// nothing).
void Reset();

// A menu item's state as the program last set it.
struct Menu_State {
  bool checked = false;
  bool enabled = true;
  std::string text;
};
// The state of a command (nullptr when no menu loaded has it).
const Menu_State* Menu_Item(int command);
// The menu of the main window (0 none) and the items' states from it.
int Main_Menu();

// The last error, set by the calls and the acts.
void Set_Error(int code);
// A number field's (column 0) or cell's text refused (Err_Bad_Number): the
// field or cell named for Unread_Value and WInfoBadNumber alike.
void Refuse_Value(const Field& field, int column, int row, std::string_view text);
// The push button that ended the last modal dialog.
int Last_Exit_Button();

// What the view in force must show again after the model changed: the
// field (0: the whole dialog, its title and visibility).
void Changed(int dialog, int field);

// User acts. Each returns false when the act is refused (an unknown,
// disabled or hidden field or cell, a number outside a spin field's
// range), and then changes nothing. Typing and
// choosing queue Field_Changed with the field as left and the focus field
// as entered; the scripted view says where the focus goes.
bool Press(int dialog, int button);
bool Type(int dialog, int field, std::string_view text);
bool Tick(int dialog, int field, bool ticked);
// A tree's option is the number of the item chosen.
bool Choose(int dialog, int field, int option);
// Expands or collapses a tree item (no message: the program asks for the
// state when it needs it).
bool Expand(int dialog, int field, int item, bool expanded);
// Moves the focus to a field: queues Field_Changed (left, entered).
bool Enter_Field(int dialog, int field);
// The next or previous enabled field in tab order (Tab, Shift+Tab).
int Next_Field(int dialog, int from, int step);
bool Select_Cells(int dialog, int grid, int column1, int row1, int column2, int row2);
bool Type_Cell(int dialog, int grid, int column, int row, std::string_view text);
bool Tick_Cell(int dialog, int grid, int column, int row, bool ticked);
bool Choose_Cell(int dialog, int grid, int column, int row, int option);
void Close(int dialog, int window);
// A menu command; refused when the item is disabled.
bool Menu(int command, int window);
// A mouse message; a move or release refused until enabled (a release
// whose press still waits in the queue comes anyway).
// keys: the key and button state (Ctrl 1, Shift 2, left 4, middle 8,
// right 16), 0 when not known.
bool Mouse(int type, int button, int x, int y, int window, int keys = 0);
// The timer expired; refused when no timer is set.
bool Timer();

// The editors a user may change (editor.hpp): the window of the one opened
// last that is still open (0 none); whether a window's editor holds edits
// no save has written; a line typed at the end of its buffer; its save
// (false when not written: a failure is said in a box); its window's close
// box (the question first, then Close_Request for the window).
int Last_Editor_Window();
bool Editor_Unsaved(int window);
bool Editor_Type(int window, std::string_view text);
bool Editor_Save(int window);
void Editor_Close(int window);
// The kit's own: an editor put in a window (its buffer as the view shows
// it taken as read), a window its program closes (the question first), a
// window gone, and a fresh start.
void Editor_Opened(int window, std::string_view file, const Editor_Options& options);
void Editor_Going(int window);
void Editor_Gone(int window);
void Forget_Editors();

}  // namespace kit::model
