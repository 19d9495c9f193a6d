// Coded cells, titles, help and messages of the grid pages.
#include "editor/pages/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/document/document.hpp"
#include "platform/kit/io.hpp"
#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/gui/messages_gui.hpp"

namespace editor::pages {

namespace {

// The scratch code of the box last toggled.
float Scratch_Code = 0.0f;

}  // namespace

// Moves numbers, refine boxes and texts between the page grids and the stored parameters. A value
// sits in one column and its box in the next: putting a pair turns the code into a state word that
// picks the colour and the tick, and reading a pair takes the number back and lets the box correct
// the code. Failed reads show in the kit's error flag, which stays a separate channel from the
// value, so it is cleared before a read whose outcome is tested.
void Put_Cell_Value_Code(int grid, int column, int row, double value, std::string_view word,
                         std::string_view format) {
  if (word == "refco")
    kit::WGridColourCell(grid, column, row, Red, -1);
  else if (word == "refin")
    kit::WGridColourCell(grid, column, row, Blue, -1);
  else if (word == "fixed")
    kit::WGridColourCell(grid, column, row, Black, -1);
  kit::WGridPutCellReal(grid, column, row, value, format);
  kit::WGridPutCellCheckBox(grid, column + 1, row, word != "fixed");
}

void Put_Coded(int grid, int column, int row, float value, float code, std::string_view format) {
  Put_Cell_Value_Code(grid, column, row, value, document::Get_Code_State(code), format);
}

// The code is input as well as output: a code of 21 survives a box that stays ticked. Clearing the
// box loses it, so a later tick gives 1, not 21. Codes within 0.001 of zero count as zero.
void Get_Cell_Code(int grid, int column, int row, float& code) {
  bool ticked = false;
  kit::WGridGetCellCheckBox(grid, column, row, ticked);
  if (!ticked)
    code = 0.0f;
  else if (std::fabs(code) <= 0.001f)
    code = 1.0f;
}

void Get_Cell_Value_Code(const kit::Message& m, int divisor, std::string_view format, int remainder) {
  // Equal packed positions mean a single cell is selected. The divisor is tested here because the
  // modulo below would divide by zero.
  if (m.x != m.y || divisor <= 0) return;
  const int column = kit::Packed_Column(m.x), row = kit::Packed_Row(m.x);
  // With divisor 3, column 6 passes as a box and its value is in column 5. Column 1 has nothing to
  // its left.
  if (column < 2 || column % divisor != remainder) return;
  const int grid = m.value1;
  // The scratch code serves just to obtain a state word. The stored code is not touched here; a
  // page reads the box again on OK.
  Get_Cell_Code(grid, column, row, Scratch_Code);
  kit::WClearError();
  double value = 0.0;
  kit::WGridGetCellReal(grid, column - 1, row, value);
  if (kit::WInfoError() != kit::Err_None) return;
  Put_Cell_Value_Code(grid, column - 1, row, value, document::Get_Code_State(Scratch_Code), format);
}

void Set_Cells_State(int grid, int row, std::initializer_list<int> columns, std::string_view word,
                     std::string_view format) {
  for (int column : columns) {
    kit::WClearError();
    double value = 0.0;
    kit::WGridGetCellReal(grid, column, row, value);
    if (kit::WInfoError() == kit::Err_None) Put_Cell_Value_Code(grid, column, row, value, word, format);
  }
  // Without this, an unreadable last cell would leave its error set for whoever tests the flag
  // next.
  kit::WClearError();
}

void Get_Cell_Real_Kept(int grid, int column, int row, float& value, std::string_view format) {
  float v = value;
  kit::WGridGetCellReal(grid, column, row, v);
  std::string text;
  kit::WGridGetCellString(grid, column, row, text);
  // A stored 0.123456 shows as 0.12346 in (f10.5). If the cell still has that text, the stored
  // digits stay; taking the cell's number would round them away.
  const std::string shown = records::Write_Formatted(format, {value}).front();
  if (vdl::Trimmed(text, vdl::Trim::Both) != vdl::Trimmed(shown, vdl::Trim::Both)) value = v;
}

void Cell_Reader::Value(int grid, int column, int row, float& value) {
  kit::WClearError();
  const float stored = value;
  Get_Cell_Real_Kept(grid, column, row, value, format);
  // The flag is tested after the helper, which may already have overwritten value. Since ok is
  // never set back to true here, one test after a run of reads covers them all.
  if (kit::WInfoError() != kit::Err_None) {
    ok = false;
    value = stored;
  }
}

void Cell_Reader::Coded(int grid, int column, int row, float& value, float& code) {
  Value(grid, column, row, value);
  Get_Cell_Code(grid, column + 1, row, code);
}

int Get_Count(int field, int most) {
  int n = 0;
  kit::WDialogGetInteger(field, n);
  kit::WClearError();
  // A negative count becomes 0 and an excessive one becomes most, so callers can size vectors and
  // loops with it.
  return std::clamp(n, 0, most);
}

std::string Phase_Field(int phase) { return records::Write_Formatted("(i2)", {phase}).front() + "  "; }
std::string Pattern_Field(int pattern) { return records::Write_Formatted("(i1)", {pattern}).front() + " "; }

std::string Help_Folder() { return os::Suite_Folder_Holding("kadix_htman") + "kadix_htman/"; }

void Open_Help(std::string_view file) { kit::WHelpFile(Help_Folder() + std::string(file)); }

std::string Atom_Row_Label(int row) { return "Atom #" + records::Write_Formatted("(i3)", {row}).front(); }

std::string Fitted_Cell_Text(int grid, int column, int row, std::size_t width, std::string_view what) {
  std::string text;
  kit::WGridGetCellString(grid, column, row, text);
  text = vdl::Trimmed(text, vdl::Trim::Both);
  return vdl::Trimmed(kit::Kept_Text(text, width, what, "the control file"), vdl::Trim::Trailing);
}

void Get_Atom_Names(int grid, int row, qd::Atom_Params& a) {
  const std::string atom = " of atom " + std::to_string(row);
  a.Atom_Label = Fitted_Cell_Text(grid, 1, row, qd::Label_Length, "label" + atom);
  a.Atom_Type = Fitted_Cell_Text(grid, 2, row, qd::Atom_Type_Length, "type" + atom);
}

bool Store_Phase_Atoms(int phase, const std::vector<qd::Atom_Params>& atoms) {
  const int n = static_cast<int>(atoms.size());
  // The resize comes before any atom is written, so a refusal leaves the phase's atoms unwritten.
  if (!document::Resize_Phase_Atoms(phase, n)) {
    Error_Box("The atoms of all phases would pass the 830 the editor holds");
    return false;
  }
  const int first = qd::First_Atom(phase);
  for (int i = 0; i < n; ++i) qd::Atom(first + i) = atoms[static_cast<std::size_t>(i)];
  return true;
}

void Error_Box(std::string_view text) {
  // A page's message of cells that do not read names the first of them:
  // its page, row and column and what was typed.
  const std::string unread = kit::Unread_Value();
  // Leaving out the first letter matches both "undefined" and "Undefined".
  if (!unread.empty() && text.find("ndefine") != std::string_view::npos) {
    vdl::messages::gui::Error_Message_Gui(std::string(text) + "\n" + unread);
    return;
  }
  vdl::messages::gui::Error_Message_Gui(text);
}
void Info_Box(std::string_view text) { vdl::messages::gui::Info_Message_Gui(text); }

}  // namespace editor::pages
