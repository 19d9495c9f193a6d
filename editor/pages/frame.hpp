#pragma once
// What every grid page shares: coded cells (a value followed by its refine
// box, coloured by the state of the stored code), titles, the help folder
// and the error box.
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

// Text colours of coded cells, 0xRRGGBB.
inline constexpr int Black = 0x000000;
inline constexpr int Blue = 0x0000FF;
inline constexpr int Red = 0xFF0000;
inline constexpr int Yellow = 0xFFFF00;

// Puts value with format into the cell (column, row) of the current
// dialog's grid, its text coloured by the state word ("refco" red, "refin"
// blue, "fixed" black; another word leaves the colour), and sets the box in
// column + 1 (cleared for "fixed").
void Put_Cell_Value_Code(int grid, int column, int row, double value, std::string_view word,
                         std::string_view format);
// Puts a stored value with the state of its stored code.
void Put_Coded(int grid, int column, int row, float value, float code, std::string_view format);
// The code from the box in column: cleared 0, set on a code of 0 gives 1,
// set otherwise the code as it was.
void Get_Cell_Code(int grid, int column, int row, float& code);
// After a field-changed message inside a grid: when one cell in a column
// that divisor divides (a refine box; with a remainder, a column leaving
// it) is selected, the value to its left is put back in the state the box
// gives.
void Get_Cell_Value_Code(const kit::Message& m, int divisor, std::string_view format, int remainder = 0);
// Puts each readable value cell of the columns given back with the word
// ("refin" or "fixed"); unreadable cells are passed over.
void Set_Cells_State(int grid, int row, std::initializer_list<int> columns, std::string_view word,
                     std::string_view format);

// A real cell read into value, which holds the stored value: when the
// cell shows that value as the page put it (in format), value keeps every
// digit it had; otherwise it takes the cell's. The kit's error tells a
// cell that cannot be read.
void Get_Cell_Real_Kept(int grid, int column, int row, float& value, std::string_view format = "(f10.5)");

// Reads value cells (and their boxes) into copies of the stored values;
// ok turns false at the first cell that cannot be read, whose copy then
// keeps the stored value.
struct Cell_Reader {
  bool ok = true;
  std::string format = "(f10.5)";  // of the values put
  void Value(int grid, int column, int row, float& value);
  void Coded(int grid, int column, int row, float& value, float& code);
};

// The text of a cell, trimmed and kept to width characters; a text cut is
// said (what names the cell, as "the label of atom 3").
std::string Fitted_Cell_Text(int grid, int column, int row, std::size_t width, std::string_view what);

// The count in an integer field of the current dialog, 0 to most (0 when
// it cannot be read; the kit's error is cleared).
int Get_Count(int field, int most);

// Atom rows: "Atom #" and the row number in "(i3)"; the label and type
// from columns 1 and 2, cut to their widths; the rows read stored as the
// phase's atoms (false with the message, nothing stored, when the atoms of
// all phases would pass the 830 the editor holds).
std::string Atom_Row_Label(int row);
void Get_Atom_Names(int grid, int row, qd::Atom_Params& a);
bool Store_Phase_Atoms(int phase, const std::vector<qd::Atom_Params>& atoms);

// "(i2)" in a field of four characters, "(i1)" in one of two.
std::string Phase_Field(int phase);
std::string Pattern_Field(int pattern);

// The help folder: $QUANDREL/kadix_htman/ when QUANDREL is set, else the
// one of the data folder of the tree the program was built or installed in
// (os::Suite_Folder_Holding), never a folder of the working folder.
std::string Help_Folder();
void Open_Help(std::string_view file);

// An "Error Message" box with the text alone; a message of cells that are
// undefined also names the first value that did not read (kit::Unread_Value).
void Error_Box(std::string_view text);
// An "Information Message" box with the text alone.
void Info_Box(std::string_view text);

}  // namespace editor::pages
