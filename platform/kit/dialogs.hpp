#pragma once
// Dialogs of the resources, their fields and grids, the message wait and
// the common choosers. The kit keeps every loaded dialog and the value,
// state and colour of every field and grid cell (platform/kit/model.hpp);
// the view in force shows them and turns what the user does into messages.
//
// Rules kept here for every view: options and radio buttons count from 1;
// field states are 0 disabled, 1 enabled, 2 read-only, 3 hidden; a grid
// selection is packed as column * 2^18 + row; an empty or non-numeric real
// cell or field reads as -999.0 (integers as 0) and sets the last error.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Display types of WDialogShow.
inline constexpr int Modal = 1;
inline constexpr int Modeless = 2;
inline constexpr int Semi_Modeless = 3;

// Message types of WMessage.
inline constexpr int Key_Down = 1;
inline constexpr int Menu_Select = 2;
inline constexpr int Push_Button = 3;
inline constexpr int Mouse_Button_Down = 4;
inline constexpr int Mouse_Button_Up = 5;
inline constexpr int Mouse_Move = 6;
inline constexpr int Expose = 7;
inline constexpr int Resize = 8;
inline constexpr int Close_Request = 9;
inline constexpr int Field_Changed = 10;
inline constexpr int Timer_Expired = 11;

// Field states.
inline constexpr int Field_Disabled = 0;
inline constexpr int Field_Enabled = 1;
inline constexpr int Field_Read_Only = 2;
inline constexpr int Field_Hidden = 3;

// The last error of a kit call (WInfoError).
inline constexpr int Err_None = 0;
inline constexpr int Err_No_Dialog = 1;   // no such dialog loaded or in the resources
inline constexpr int Err_No_Field = 2;    // no such field in the current dialog
inline constexpr int Err_Bad_Number = 3;  // an empty or non-numeric real or integer
inline constexpr int Err_No_Cell = 4;     // a row or column outside the grid
inline constexpr int Err_Dir_Change = 5;  // IOsDirChange to a folder that is not there
inline constexpr int Err_No_Help = 6;     // WHelpFile of a file that is not there
inline constexpr int Err_Command = 7;     // IOsCommand could not start the program
inline constexpr int Err_File_Op = 8;     // a copy, delete or folder make failed
inline constexpr int Err_No_Item = 9;     // a tree item not in the tree, or one there already

// What a read of an empty or non-numeric real cell or field gives.
inline constexpr double Undefined_Real = -999.0;

// A packed grid position and its parts.
constexpr int Pack_Cell(int column, int row) { return column * (1 << 18) + row; }
constexpr int Packed_Column(int packed) { return packed >> 18; }
constexpr int Packed_Row(int packed) { return packed & ((1 << 18) - 1); }

// A message. Menu_Select: value1 the command. Push_Button: value1 the
// button. Field_Changed: value1 the field left, value2 the field entered;
// when both are one grid whose selection changed, x and y are the first and
// last cell of the selection, packed. Mouse messages: value1 the button
// (1 left, 2 middle, 3 right), value2 the key and button state when the
// view knows it (Ctrl 1 + Shift 2 + left 4 + middle 8 + right 16, else 0),
// x and y the point. dialog is the dialog the
// message belongs to (0 for a window's), window the window's handle.
struct Message {
  int type = 0;
  int value1 = 0;
  int value2 = 0;
  int x = 0;
  int y = 0;
  int dialog = 0;
  int window = 0;
};

// Waits for the next message for the reader of the moment: the current
// dialog when it is shown modal or semi-modeless, else any.
Message WMessage();
// The next message when one is waiting; type -1 when none.
Message WMessagePeek();

// Mouse-move and mouse-release messages come only once enabled (off at
// start; the release of a press not yet read comes anyway); the others are
// always on.
void WMessageEnable(int type, bool on);
// A Timer_Expired message every so many milliseconds (0 stops it).
void WMessageTimer(int milliseconds);
// For a long computation between two messages (a refinement): the windows
// are painted again, and no user input is taken.
void Serve_Painting();

// The last error of a kit call: item 1 gives it and clears it.
int WInfoError(int item = 1);
void WClearError();
// The last number field or cell whose text did not read since a dialog was
// last loaded, for a message: "<dialog title>: <row label>, column
// "<header>": '<text>' is not a number" (a field: the title and the text;
// an empty text: "the value is missing"); empty when none.
std::string Unread_Value();
// The field whose number the last refused read of a number field or cell
// held, for the message of the refusal: '"a" holds '1,5', which is not a
// number' (the field by the caption before it, a cell by its column's
// header and its row).
std::string WInfoBadNumber();
// The refusal of the number reads since the error was last cleared, and
// the error cleared: WInfoBadNumber when the last error was a refused
// number, else empty.
std::string WInfoNumberRefusal();

// Loading, showing and choosing dialogs. A loaded dialog becomes current;
// its fields hold the resource's initial texts (blank fields, zero numbers,
// unticked boxes otherwise).
void WDialogLoad(int dialog);
void WDialogSelect(int dialog);
// x, y: the position (-1, -1 centred); focus: the field to start in (0 the
// first). A Modal dialog is served here until one of its push buttons ends
// it (WInfoDialog(Exit_Button) gives it), or its close box or Escape, which
// end it as its Cancel button (Cancel_Button) does; the others return at
// once, and are closed by their close box alone (Escape leaves them).
inline constexpr int Cancel_Button = 2;
void WDialogShow(int x, int y, int focus, int type);
void WDialogHide();
// Unloads the current dialog (or the one named); the dialog loaded before
// it becomes current again.
void WDialogUnload(int dialog = 0);
void WDialogTitle(std::string_view title);
// The current dialog (0 when none).
int Current_Dialog();
// WInfoDialog items beyond the message box's.
inline constexpr int Exit_Button = 6;
inline constexpr int Current_Dialog_Item = 7;

// Field values.
void WDialogPutString(int field, std::string_view text);
void WDialogGetString(int field, std::string& text);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);
// format: a display format ("(f10.5)"); blank: the shortest text that
// reads back as the value (2.0, 0.05, 1.5E-07), a float's as a float.
void WDialogPutReal(int field, double value, std::string_view format = "");
void WDialogPutReal(int field, float value, std::string_view format = "");
void WDialogGetReal(int field, double& value);
void WDialogGetReal(int field, float& value);
void WDialogPutCheckBox(int field, bool ticked);
void WDialogGetCheckBox(int field, bool& ticked);
// Ticks a radio button and clears the others of its group.
void WDialogPutRadioButton(int field);
// The ticked button of the group that field belongs to, counted from 1
// (0 none).
void WDialogGetRadioButton(int field, int& which);
// The options of a combo box or list, and the one chosen (1-based, 0 none).
void WDialogPutOptions(int field, const std::vector<std::string>& options);
void WDialogPutOption(int field, int option);
void WDialogGetMenu(int field, int& option);
void WDialogClearField(int field);
// Field state (0-3) and its query; colours as 0xRRGGBB (-1 the default).
void WDialogFieldState(int field, int state);
int WInfoField(int field);
void WDialogColour(int field, int foreground, int background);
void WDialogRangeInteger(int field, int low, int high);
// The page shown in a tab control, and a page's state (0 disabled, 1
// enabled, 3 hidden).
void WDialogSetTab(int field, int page_dialog);
// The page shown in a tab control: its dialog's number (0 when none).
void WDialogGetTab(int field, int& page_dialog);
void WDialogTabState(int field, int page_dialog, int state);
// Tree views: items numbered by the program (> 0), each under a parent
// item (0: at the top), in the order inserted under it, collapsed until
// expanded. WDialogGetTree reads the number of the item chosen (0 none).
// A call naming an item not in the tree (or inserting one there already, or
// under a parent not there) is refused with Err_No_Item.
void WDialogGetTree(int field, int& item);
// Replaces the items by top-level ones numbered 1 ... in order.
void WDialogPutTree(int field, const std::vector<std::string>& items);
void WDialogTreeInsert(int field, int item, int parent, std::string_view text);
void WDialogTreeRetitle(int field, int item, std::string_view text);
void WDialogTreeSelect(int field, int item);
void WDialogTreeExpand(int field, int item, bool expanded);
bool WDialogTreeExpanded(int field, int item);
// Removes every item (as WDialogClearField does).
void WDialogTreeClear(int field);

// Grids: columns and rows count from 1; cells are given column first.
void WGridRows(int grid, int rows);
// New columns are built as the grid's row template has them in their
// places, the template repeated past its end.
void WGridColumns(int grid, int columns);
void WGridDeleteRows(int grid, int first, int count = 1);
void WGridLabelRow(int grid, int row, std::string_view label);
void WGridLabelColumn(int grid, int column, std::string_view label);
// The menu of a Combo column in place of its template's (option 1 first);
// a cell whose option the new menu lacks shows none (option 0).
void WGridPutOptions(int grid, int column, const std::vector<std::string>& options);
inline constexpr int Grid_Rows = 1;
inline constexpr int Grid_Columns = 2;
inline constexpr int Grid_Selection_First = 3;
inline constexpr int Grid_Selection_Last = 4;
int WInfoGrid(int grid, int item);
void WGridPutCellString(int grid, int column, int row, std::string_view text);
void WGridGetCellString(int grid, int column, int row, std::string& text);
// The cell's text as WDialogPutReal writes a field's.
void WGridPutCellReal(int grid, int column, int row, double value, std::string_view format = "");
void WGridPutCellReal(int grid, int column, int row, float value, std::string_view format = "");
void WGridGetCellReal(int grid, int column, int row, double& value);
void WGridGetCellReal(int grid, int column, int row, float& value);
void WGridPutCellInteger(int grid, int column, int row, int value);
void WGridGetCellInteger(int grid, int column, int row, int& value);
void WGridPutCellOption(int grid, int column, int row, int option);
void WGridGetCellMenu(int grid, int column, int row, int& option);
void WGridPutCellCheckBox(int grid, int column, int row, bool ticked);
void WGridGetCellCheckBox(int grid, int column, int row, bool& ticked);
void WGridClearCell(int grid, int column, int row);
// state 1 enabled, any other disabled; for a cell or a whole column.
void WGridStateCell(int grid, int column, int row, int state);
void WGridState(int grid, int column, int state);
void WGridColourCell(int grid, int column, int row, int foreground, int background);

// A text typed into a field or a grid cell that its file (or line) keeps
// to width characters: the text when it fits, else its first width
// characters, and then a box says so where the field is cut: what the text
// is ("title"), how many characters it holds, what keeps it ("the control
// file"), how many, and the last words kept.
std::string Kept_Text(std::string_view text, std::size_t width, std::string_view what,
                      std::string_view keeper);
// WDialogGetString of a field of the current dialog whose text is kept so
// (its trailing blanks off first): a text cut is said, and the field then
// shows what is kept.
void WDialogGetKeptString(int field, std::string& text, std::size_t width, std::string_view what,
                          std::string_view keeper);

// The common choosers. Each ends with OK or Cancel (WInfoCommonDialog); a
// cancelled one leaves a blank name (the colour as it was).
inline constexpr int Common_OK = 1;
inline constexpr int Common_Cancel = 2;
// filter: "text|pattern|text|pattern|...". flags: Save_Dialog for a file
// to write (one there already is replaced after Yes to the chooser's
// question, on every view: No shows the chooser again); Dir_Change makes
// the chosen file's folder the current folder; Asks_Overwrite: the program
// asks itself before it replaces the file chosen, so the chooser does not
// ask too.
inline constexpr int Load_Dialog = 0;
inline constexpr int Save_Dialog = 1;
inline constexpr int Dir_Change = 2;
inline constexpr int Asks_Overwrite = 4;
// The name given is where the chooser starts: a folder, a pattern of names
// in a folder ("/data/*.vdf") or a file, whose name the chooser proposes.
void WSelectFile(std::string_view filter, std::string& name, std::string_view title);
void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title);
// The flags of the file chooser being shown (for the views).
int Chooser_Flags();
// What a file chooser shows first for the name given it: the folder it
// opens in (blank: the current one) and the file name it proposes in its
// name field (blank when the name given is a folder or holds a "*" or a
// "?").
struct Chooser_Start {
  std::string folder, name;
};
Chooser_Start Chooser_Start_Of(std::string_view given);
void WSelectDir(std::string& folder, std::string_view title);
void WSelectColour(int& rgb);
int WInfoCommonDialog();

}  // namespace kit
