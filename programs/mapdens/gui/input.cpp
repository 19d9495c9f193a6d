// The Input Data dialog: the control-file values on eight pages (data
// files, cell, space group, Fourier calculation, atoms, reflections, peak
// search, output lists), each filled with start or current values and read
// back with its checks.
#include <algorithm>
#include <cmath>

#include "mapdens/gui/mapdens.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/strings/text.hpp"

namespace mapdens::gui {

namespace {

namespace sg = vdl::space_group_tables;

// Field calls carry a field number but no page, so a page function selects its page before it
// touches a field. The selection stays behind afterwards, and the dialog loop sets it back to the
// dialog itself.
void Select(int page) { kit::WDialogSelect(page); }
void Enable(int field, bool on) {
  kit::WDialogFieldState(field, on ? kit::Field_Enabled : kit::Field_Disabled);
}
}  // namespace

// The kit's error is taken into a local once, because both tests need the same value and asking
// for it clears it. A page can therefore do several reads in a row and ask once at the end.
std::string Fields_Error(std::string_view message) {
  const int error = kit::WInfoError();
  if (error == kit::Err_None) return "";
  return error == kit::Err_Bad_Number ? std::string(message) + "\n" + kit::WInfoBadNumber()
                                      : std::string(message);
}

namespace {

void Error_Box(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, text, "Error Message");
}

// Trimming both ends makes a field of blanks count as empty in the callers' empty() tests.
std::string Get_Text(int field) {
  std::string t;
  kit::WDialogGetString(field, t);
  return vdl::Trimmed(t, vdl::Trim::Both);
}
bool Ticked(int field) {
  bool t = false;
  kit::WDialogGetCheckBox(field, t);
  return t;
}
// Takes the first button of a group and gives the position of the chosen one, counted from 1.
// Radio(Grid_Automatic) == 2, for example, means that Grid_User is chosen.
int Radio(int field) {
  int r = 0;
  kit::WDialogGetRadioButton(field, r);
  return r;
}

// ---- pages ----

void Files_Page(bool init) {
  const Mapdens_State& s = State();
  Select(Tab_Files);
  kit::WDialogPutString(Code_Field, init ? "" : s.code_name);
  kit::WDialogPutString(Work_Dir_Field, init ? "" : s.work_dir);
  kit::WDialogPutString(Output_Field, init ? "" : s.output_file);
  kit::WDialogPutCheckBox(Binary_Check, !init && s.control.Write_Binary != 0);
}

std::string Files_Read() {
  Mapdens_State& s = State();
  Select(Tab_Files);
  s.code_name = Get_Text(Code_Field);
  s.work_dir = Get_Text(Work_Dir_Field);
  s.output_file = Get_Text(Output_Field);
  s.control.Write_Binary = Ticked(Binary_Check) ? 1 : 0;
  // Only the code name is required. The working folder and the output file may stay blank, and
  // New_Control_File then stays in the current folder.
  return s.code_name.empty() ? "Some fields are undefined on Data File Dialog" : "";
}

void Cell_Page(bool init) {
  const auto& c = State().control.Cell;
  Select(Tab_Cell);
  for (std::size_t k = 0; k < 6; ++k) {
    if (init) {
      // A new file shows blank cell fields instead of zeros, so values the user has not given do
      // not look like given ones.
      kit::WDialogClearField(Cell_Fields[k]);
      continue;
    }
    // Cell_Fields holds the three lengths and then the three angles: k = 1 is Cell_Lengths[1], k =
    // 4 is Cell_Angles[1].
    kit::WDialogPutReal(Cell_Fields[k], k < 3 ? c.Cell_Lengths[k] : c.Cell_Angles[k - 3],
                        k < 3 ? "(F8.4)" : "(F8.3)");
  }
}

std::string Cell_Read() {
  auto& c = State().control;
  Select(Tab_Cell);
  // The values are read into locals, so a refused cell leaves the control's cell and Has_Cell as
  // they were.
  vdl::cell::Vec3R l{}, a{};
  for (std::size_t k = 0; k < 3; ++k) {
    kit::WDialogGetReal(Cell_Fields[k], l[k]);
    kit::WDialogGetReal(Cell_Fields[k + 3], a[k]);
  }
  if (std::string e = Fields_Error("Some fields are undefined on Cell parameters"); !e.empty()) return e;
  // Lengths must be above 0 and at most 200, angles from 0 to 150 with both ends allowed. The
  // tests are written as the negation of the good range, so a NaN is refused too.
  for (std::size_t k = 0; k < 3; ++k)
    if (!(l[k] > 0.0f && l[k] <= 200.0f) || !(a[k] >= 0.0f && a[k] <= 150.0f))
      return "Some fields are undefined on Cell parameters";
  vdl::cell::Set_Crystal_Cell(l, a, c.Cell);
  c.Has_Cell = 1;
  return "";
}

// The way is the radio position: 1 by number, 2 by Hermann-Mauguin symbol, 3 by Hall symbol. Just
// the field of the chosen way is open; the other two still follow it through Group_Changed.
void Group_Enable(int way) {
  Enable(Group_Number, way == 1);
  Enable(Group_HM_List, way == 2);
  Enable(Group_Hall_List, way == 3);
}

// Both lists are filled in the order of Settings_Table, so one position selects the same setting
// in each, and setting 1 is table entry 0. With 0 the number field is left as it stands.
void Group_Show(int setting) {  // 1-based, 0 none
  kit::WDialogPutOption(Group_HM_List, setting);
  kit::WDialogPutOption(Group_Hall_List, setting);
  if (setting > 0)
    kit::WDialogPutInteger(Group_Number, sg::Settings_Table[static_cast<std::size_t>(setting - 1)].Number);
}

// Several settings can share a space group number, and the first in table order is taken. The
// result is counted from 1 like the list options, so 0 is free to mean that no entry has this
// number.
int First_Setting_Of_Number(int number) {
  for (std::size_t i = 0; i < sg::Settings_Table.size(); ++i)
    if (sg::Settings_Table[i].Number == number) return static_cast<int>(i) + 1;
  return 0;
}

// The setting the group page showed for the control's symbol (0: none),
// and that symbol as the file wrote it: OK with that setting still chosen
// keeps the symbol's text ("P n m a" stays so).
int Setting_Shown = 0;
std::string Symbol_Shown;

void Group_Page(bool init) {
  // These two outlive the dialog. Without the reset, Group_Read could give back the symbol of a
  // file edited earlier when the same setting is chosen.
  Setting_Shown = 0;
  Symbol_Shown.clear();
  // The table is filled on first use, and both lists as well as the number lookup depend on it.
  if (sg::Settings_Table.empty()) sg::Set_Settings_Table();
  Select(Tab_Group);
  std::vector<std::string> hm, hall;
  for (const auto& t : sg::Settings_Table) {
    hm.push_back(vdl::Trimmed(t.HM_Symbol, vdl::Trim::Both));
    hall.push_back(vdl::Trimmed(t.Hall_Symbol, vdl::Trim::Both));
  }
  kit::WDialogPutOptions(Group_HM_List, hm);
  kit::WDialogPutOptions(Group_Hall_List, hall);
  if (init) {
    kit::WDialogPutRadioButton(Group_By_Number);
    kit::WDialogPutInteger(Group_Number, 0);
    Group_Show(0);
    Group_Enable(1);
    return;
  }
  kit::WDialogPutRadioButton(Group_By_HM);
  Group_Enable(2);
  const std::string& symbol = State().control.SpG_Symbol;
  // The control's symbol is compared in upper case and without outer blanks, so "P n m a" is
  // sought as "P N M A". The blanks inside it still have to agree with the table's entry.
  const auto it = std::find(hm.begin(), hm.end(),
                            vdl::strings::Upper_Copy(vdl::Trimmed(symbol, vdl::Trim::Both)));
  if (it == hm.end()) {
    // An unknown symbol shows the first setting, but Setting_Shown stays 0. OK then writes the
    // table's symbol for the chosen setting and not the text that was not recognised.
    Group_Show(1);
    Error_Box("Space Group undetermined");
    Select(Tab_Group);
    return;
  }
  // The position in hm is also the position in the table, made 1-based for the lists.
  Setting_Shown = static_cast<int>(it - hm.begin()) + 1;
  Symbol_Shown = symbol;
  Group_Show(Setting_Shown);
}

// Gets the number of any changed field and acts on those of the group page. A choice in one list
// moves the other list and the number, so the three fields keep describing one setting.
void Group_Changed(int field) {
  Select(Tab_Group);
  if (field == Group_HM_List || field == Group_Hall_List) {
    int option = 0;
    kit::WDialogGetMenu(field, option);
    Group_Show(option);
  } else if (field == Group_Number) {
    int number = 0;
    kit::WDialogGetInteger(Group_Number, number);
    const int setting = First_Setting_Of_Number(number);
    // The lists are set directly and not through Group_Show, which would also write the number
    // field the user is typing in. A number not in the table gives 0, no choice in either list.
    kit::WDialogPutOption(Group_HM_List, setting);
    kit::WDialogPutOption(Group_Hall_List, setting);
  } else if (field == Group_By_Number || field == Group_By_HM || field == Group_By_Hall) {
    Group_Enable(Radio(Group_By_Number));
  }
}

std::string Group_Read() {
  auto& c = State().control;
  Select(Tab_Group);
  // Cleared first, so a symbol still empty further down means that no valid setting was chosen.
  c.SpG_Symbol.clear();
  int setting = 0;
  if (Radio(Group_By_Number) == 1) {
    int number = 0;
    kit::WDialogGetInteger(Group_Number, number);
    // Choosing by number means the first setting of that number, even if the page was showing
    // another setting with the same number.
    setting = First_Setting_Of_Number(number);
  } else {
    // This serves the Hall way too: Group_Changed keeps both lists on the same option.
    kit::WDialogGetMenu(Group_HM_List, setting);
  }
  // The setting the page opened with gives back the file's own spelling. Any other gives the
  // table's symbol, with the bounds checked before the 1-based option is used as an index.
  if (setting >= 1 && setting == Setting_Shown)
    c.SpG_Symbol = Symbol_Shown;
  else if (setting >= 1 && setting <= static_cast<int>(sg::Settings_Table.size()))
    c.SpG_Symbol = vdl::Trimmed(sg::Settings_Table[static_cast<std::size_t>(setting - 1)].HM_Symbol,
                                vdl::Trim::Both);
  if (std::string e = Fields_Error("The SpaceGroup Information is undefined"); !e.empty()) return e;
  if (c.SpG_Symbol.empty()) return "The SpaceGroup Information is undefined";
  c.Has_SpGr = 1;
  return "";
}

void Fourier_Page(bool init) {
  const auto& c = State().control;
  Select(Tab_Fourier);
  // The grid counts as the user's only when all three dimensions are positive. Fourier_Read stores
  // 0, 0, 0 for the automatic grid, so that choice comes back as automatic.
  const bool user = !init && c.Grid_Dims[0] > 0 && c.Grid_Dims[1] > 0 && c.Grid_Dims[2] > 0;
  // The menu offers options 1 to 6. A value outside them is moved to the nearest end, so 0 shows
  // option 1 and 9 shows option 6.
  kit::WDialogPutOption(Fourier_Kind, init ? 1 : std::clamp(c.Fourier_Type, 1, 6));
  if (!init) {
    kit::WDialogPutReal(F000_Field, c.F000, "(F10.4)");
    kit::WDialogPutReal(Scale_Field, c.Scale, "(F10.4)");
  }
  kit::WDialogPutRadioButton(user ? Grid_User : Grid_Automatic);
  for (std::size_t k = 0; k < 3; ++k) {
    Enable(Grid_Fields[k], user);
    if (user) kit::WDialogPutInteger(Grid_Fields[k], c.Grid_Dims[k]);
  }
}

std::string Fourier_Read() {
  auto& c = State().control;
  Select(Tab_Fourier);
  // Zeros stand for the automatic grid. They are set before the radio group is looked at, so
  // dimensions of an earlier user grid do not survive a change to automatic.
  c.Grid_Dims = {0, 0, 0};
  int kind = 1;
  kit::WDialogGetMenu(Fourier_Kind, kind);
  c.Fourier_Type = std::clamp(kind, 1, 6);
  kit::WDialogGetReal(F000_Field, c.F000);
  kit::WDialogGetReal(Scale_Field, c.Scale);
  if (Radio(Grid_Automatic) == 2)
    for (std::size_t k = 0; k < 3; ++k) kit::WDialogGetInteger(Grid_Fields[k], c.Grid_Dims[k]);
  return Fields_Error("Some fields on Fourier FFT are undefined");
}

// Shows at least three rows, and those past the count get cell state 2 instead of 1. A count of 2
// gives rows 1 and 2 state 1 and row 3 state 2. At 0 or below the grid is just disabled and its
// rows are left alone.
void Atom_Rows(int count) {
  Select(Tab_Atoms);
  Enable(Atom_Grid, count > 0);
  if (count <= 0) return;
  kit::WGridRows(Atom_Grid, std::max(count, 3));
  for (int r = 1; r <= std::max(count, 3); ++r) {
    kit::WGridLabelRow(Atom_Grid, r, "Atom " + std::to_string(r));
    for (int col = 1; col <= 6; ++col) kit::WGridStateCell(Atom_Grid, col, r, r <= count ? 1 : 2);
  }
}

// The way is the radio position: 1 no atoms, 2 an atom file, 3 the list on the page. The grid also
// needs a positive count, so after choosing the list the user types a count first and Atom_Rows
// opens the grid.
void Atoms_Enable(int way, int count) {
  Enable(Atom_File_Field, way == 2);
  Enable(Atom_Browse, way == 2);
  Enable(Atom_Count, way == 3);
  Enable(Atom_Grid, way == 3 && count > 0);
}

void Atoms_Page(bool init) {
  const auto& c = State().control;
  Select(Tab_Atoms);
  const int n = init ? 0 : static_cast<int>(vdl::atoms::Atoms_In_Use(c.Atoms));
  // The atoms of an atom file are the file's, whatever the list holds.
  const int way = !init && !c.Atom_File.empty() ? 2 : (n == 0 ? 1 : 3);
  kit::WDialogPutRadioButton(way == 1 ? Atoms_None : (way == 2 ? Atoms_File : Atoms_List));
  Atoms_Enable(way, n);
  if (way == 2) kit::WDialogPutString(Atom_File_Field, c.Atom_File);
  // The count and the grid are filled for the list alone; with a file, the atoms in memory are not
  // shown.
  if (way != 3) return;
  kit::WDialogPutInteger(Atom_Count, n);
  Atom_Rows(n);
  for (int r = 1; r <= n; ++r) {
    const vdl::atoms::Atom& a = c.Atoms.Atoms[static_cast<std::size_t>(r - 1)];
    kit::WGridPutCellString(Atom_Grid, 1, r, a.Label);
    const float values[5] = {a.Coords[0], a.Coords[1], a.Coords[2], a.Occ, a.Biso};
    // Column 1 is the label, so the five numbers go to columns 2 to 6: x, y, z, occupancy and
    // Biso. Atoms_Read uses the same offset.
    for (int col = 0; col < 5; ++col) kit::WGridPutCellReal(Atom_Grid, col + 2, r, values[col], "(f8.4)");
  }
}

void Atoms_Changed(int field) {
  Select(Tab_Atoms);
  int count = 0;
  kit::WDialogGetInteger(Atom_Count, count);
  // While the user is typing, the count may not be a valid number. The error of this read is
  // dropped here, since bad fields are reported at OK.
  kit::WClearError();
  if (field == Atom_Count) {
    Atom_Rows(count);
    return;
  }
  if (field == Atoms_None || field == Atoms_File || field == Atoms_List)
    Atoms_Enable(Radio(Atoms_None), count);
}

// Each way brings the other sources in line with it: none clears the file name and the count, and
// the list clears the file name. A file leaves the list in place, which is harmless to the choice
// because Atoms_Page looks at the file name first.
std::string Atoms_Read() {
  auto& c = State().control;
  Select(Tab_Atoms);
  const std::string bad = "Some fields on Atoms informations are undefined";
  const int way = Radio(Atoms_None);
  if (way == 1) {
    c.Has_Atoms = 0;
    c.Atom_File.clear();
    c.Atoms.N_Atoms = 0;
    return "";
  }
  if (way == 2) {
    c.Atom_File = Get_Text(Atom_File_Field);
    c.Has_Atoms = 1;
    return c.Atom_File.empty() ? bad : "";
  }
  int count = 0;
  kit::WDialogGetInteger(Atom_Count, count);
  c.Atom_File.clear();
  // A negative count becomes 0, and one above Max_Atoms is cut to it before the list is resized or
  // the grid is read.
  count = std::clamp(count, 0, maps::map_files::Max_Atoms);
  // The list grows to the count typed.
  if (static_cast<int>(c.Atoms.Atoms.size()) < count) c.Atoms.Atoms.resize(static_cast<std::size_t>(count));
  for (int r = 1; r <= count; ++r) {
    vdl::atoms::Atom& a = c.Atoms.Atoms[static_cast<std::size_t>(r - 1)];
    std::string label;
    kit::WGridGetCellString(Atom_Grid, 1, r, label);
    // Kept_Text and Fit are given the same width of 20, so a change of the label's length has to
    // be made in both.
    a.Label = vdl::Fit(kit::Kept_Text(vdl::Trimmed(label, vdl::Trim::Both), 20,
                                      "label of atom " + std::to_string(r), "the input file"),
                       20);
    float values[5] = {};
    for (int col = 0; col < 5; ++col) kit::WGridGetCellReal(Atom_Grid, col + 2, r, values[col]);
    a.Coords = {values[0], values[1], values[2]};
    a.Occ = values[3];
    a.Biso = values[4];
  }
  c.Atoms.N_Atoms = count;
  // A list of 0 atoms is stored as no atoms, and the page next opens with Atoms_None chosen.
  c.Has_Atoms = count > 0 ? 1 : 0;
  return Fields_Error(bad);
}

// The columns and limits of the reflections are open while a reflection
// file is named, however it was named (typed or chosen).
void Reflection_Fields_Enable(bool on) {
  for (int f : Column_Fields) Enable(f, on);
  for (int f : {S_Min_Field, S_Max_Field, Sigma_Field}) Enable(f, on);
}

// The page showed the layout of a file without a Form line: left as
// shown, the file keeps no Form line.
bool Shown_Unformed = false;

void Reflections_Page(bool init) {
  const auto& c = State().control;
  Select(Tab_Reflections);
  Reflection_Fields_Enable(!init);
  Shown_Unformed = false;
  // For a new file the column and limit fields stay closed until a reflection file is named, which
  // Reflections_Changed or Browse notices.
  if (init) return;
  kit::WDialogPutString(Refl_File_Field, c.Refl_File);
  kit::WDialogPutReal(S_Min_Field, c.S_Min, "(f8.3)");
  kit::WDialogPutReal(S_Max_Field, c.S_Max, "(f8.3)");
  kit::WDialogPutReal(Sigma_Field, c.Sigma_Cut, "(f8.3)");
  // A control file without a Form line reads the layout densyn takes then.
  const bool unformed = std::all_of(c.Form_Columns.begin(), c.Form_Columns.end(),
                                    [](int32_t k) { return k == 0; });
  const auto& columns = unformed ? maps::map_files::Unformed_Columns : c.Form_Columns;
  for (std::size_t k = 0; k < 9; ++k) kit::WDialogPutInteger(Column_Fields[k], columns[k]);
  Shown_Unformed = unformed;
}

void Reflections_Changed(int field) {
  if (field != Refl_File_Field) return;
  Select(Tab_Reflections);
  Reflection_Fields_Enable(!Get_Text(Refl_File_Field).empty());
}

// The captions of the column fields, in the order of Column_Fields.
constexpr std::array<std::string_view, 9> Column_Captions = {"h",   "k",  "l", "Fo", "Fc",
                                                             "SFo", "Ph", "A", "B"};

// Why the columns cannot be written as the Form line of the control file:
// it names the values column after column, so h, k and l each need a
// column, and every column from 1 to the last one holds one value. Empty
// when they can.
std::string Columns_Fault(const std::array<int32_t, 9>& cols) {
  // h, k and l are the first entries of the array and Col_L is the last of them, so this loop
  // covers exactly the three indices. The other values may be 0, meaning not read.
  for (std::size_t f = 0; f <= maps::map_files::Col_L; ++f)
    if (cols[f] == 0)
      return "The column of \"" + std::string(Column_Captions[f]) +
             "\" is 0: the reflections are read by their indices h, k and l";
  const int32_t width = maps::map_files::Form_Width(cols);
  // Each position must be claimed by one value. With h, k, l and Fo in 1, 2, 3 and 5 and the rest
  // 0, position 4 has count 0 and is reported as unread. With Fo and Fc both in 4, held becomes
  // "Fo" and "Fc" and both are named. Values in column 0 match no position, as counting starts at
  // 1.
  for (int32_t pos = 1; pos <= width; ++pos) {
    std::string held;
    int32_t count = 0;
    for (std::size_t f = 0; f < cols.size(); ++f)
      if (cols[f] == pos)
        held += std::string(count++ == 0 ? "\"" : " and \"") + std::string(Column_Captions[f]) + "\"";
    if (count == 1) continue;
    const std::string column = "column " + std::to_string(pos);
    return (count == 0 ? "No value is read from " + column : held + " are all " + column) +
           ": the control file names the columns of the reflections one after another from 1, each "
           "holding one value";
  }
  return {};
}

// Why the reflection file named does not hold the columns typed: its
// first reflection has fewer numbers than they read. Empty when it holds
// them, and when the file cannot be read yet (densyn names it then).
std::string Reflection_File_Fault(const std::string& name, const std::array<int32_t, 9>& cols) {
  const std::string& folder = State().work_dir;
  // The name must not be empty, as front() is taken from it; Reflections_Read returns before this
  // call when it is. A relative name is looked for in the working folder, an absolute one is used
  // as it is.
  const std::string path = name.front() == '/' || folder.empty() ? name : folder + "/" + name;
  std::vector<std::string> lines;
  if (!records::Read_Text_Lines_Reason(path, lines).empty()) return {};
  const maps::map_files::First_Reflection first = maps::map_files::First_Reflection_Of(lines);
  if (first.line == 0) return {};
  const std::string fault = maps::map_files::Reflection_Width_Fault(name, first.line, first.numbers, cols);
  return fault.empty() ? fault : fault + ": give the columns of the file";
}

std::string Reflections_Read() {
  auto& c = State().control;
  Select(Tab_Reflections);
  c.Refl_File = Get_Text(Refl_File_Field);
  if (c.Refl_File.empty()) return "You need select a reflection file";
  kit::WDialogGetReal(S_Min_Field, c.S_Min);
  kit::WDialogGetReal(S_Max_Field, c.S_Max);
  kit::WDialogGetReal(Sigma_Field, c.Sigma_Cut);
  for (std::size_t k = 0; k < 9; ++k) kit::WDialogGetInteger(Column_Fields[k], c.Form_Columns[k]);
  if (std::string e = Fields_Error("Some fields are undefined on Reflections Information"); !e.empty())
    return e;
  if (std::string e = Columns_Fault(c.Form_Columns); !e.empty()) return e;
  // The file is checked before the next step, which may set the columns to zeros; the check needs
  // the columns as typed. The fault is kept and returned after that step.
  std::string fault = Reflection_File_Fault(c.Refl_File, c.Form_Columns);
  // Both conditions are needed: the same nine columns typed over a file that had a Form line are a
  // real layout and are kept as one.
  if (Shown_Unformed && c.Form_Columns == maps::map_files::Unformed_Columns) c.Form_Columns.fill(0);
  return fault;
}

void Peaks_Page(bool init) {
  const Mapdens_State& s = State();
  Select(Tab_Peaks);
  const bool on = !init && s.control.N_Peaks != 0;
  kit::WDialogPutCheckBox(Peaks_Check, on);
  Enable(Peaks_Count, on);
  // The peak file's name is shown but cannot be typed: it is made from the code name with ".pks"
  // added.
  kit::WDialogFieldState(Peaks_File_Field, kit::Field_Read_Only);
  if (on) {
    kit::WDialogPutInteger(Peaks_Count, s.control.N_Peaks);
    kit::WDialogPutString(Peaks_File_Field, s.code_name + ".pks");
  }
}

void Peaks_Changed(int field) {
  if (field != Peaks_Check) return;
  Select(Tab_Peaks);
  const bool on = Ticked(Peaks_Check);
  Enable(Peaks_Count, on);
  kit::WDialogPutString(Peaks_File_Field, on ? State().code_name + ".pks" : "");
}

std::string Peaks_Read() {
  auto& c = State().control;
  Select(Tab_Peaks);
  // An unticked box leaves N_Peaks at 0, which is what Peaks_Page tests to show the search as off.
  c.N_Peaks = 0;
  c.Scan_Peaks = Ticked(Peaks_Check) ? 1 : 0;
  if (c.Scan_Peaks != 0) kit::WDialogGetInteger(Peaks_Count, c.N_Peaks);
  return Fields_Error("Some fields are undefined on Peaks Dialog");
}

void Lists_Page(bool init) {
  const auto& c = State().control;
  Select(Tab_Lists);
  // The mode is a sum of two flags, 1 for the atoms list and 2 for the geometry list, so 3 ticks
  // both boxes. The three distance limits belong to the geometry list and are shown and open only
  // with flag 2.
  const int mode = init ? 0 : c.List_Mode;
  kit::WDialogPutCheckBox(List_Atoms_Check, (mode & 1) != 0);
  kit::WDialogPutCheckBox(List_Geometry_Check, (mode & 2) != 0);
  const float values[3] = {c.Dist_Min, c.Dist_Max, c.Angle_Dist_Max};
  for (std::size_t k = 0; k < 3; ++k) {
    Enable(List_Fields[k], (mode & 2) != 0);
    if ((mode & 2) != 0) kit::WDialogPutReal(List_Fields[k], values[k], "(f8.3)");
  }
}

void Lists_Changed(int field) {
  if (field != List_Geometry_Check) return;
  Select(Tab_Lists);
  const bool on = Ticked(List_Geometry_Check);
  for (int f : List_Fields) Enable(f, on);
}

std::string Lists_Read() {
  auto& c = State().control;
  Select(Tab_Lists);
  c.List_Mode = (Ticked(List_Atoms_Check) ? 1 : 0) + (Ticked(List_Geometry_Check) ? 2 : 0);
  // Without the geometry list its fields are not read, and the control keeps the limits it had.
  if ((c.List_Mode & 2) != 0) {
    kit::WDialogGetReal(List_Fields[0], c.Dist_Min);
    kit::WDialogGetReal(List_Fields[1], c.Dist_Max);
    kit::WDialogGetReal(List_Fields[2], c.Angle_Dist_Max);
  }
  return Fields_Error("Some fields are undefined on List Information");
}

void Browse(int page, int field, std::string_view filter, std::string_view title) {
  // The name starts as the working folder with a slash, so the file selector opens there.
  std::string name = State().work_dir.empty() ? std::string() : State().work_dir + "/";
  kit::WSelectFile(filter, kit::Load_Dialog, name, title);
  // After a cancel the name may still hold the folder it started with, so the dialog's own result
  // is tested as well as the empty name.
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return;
  Select(page);
  kit::WDialogPutString(field, name);
  // The columns are opened here directly, so this does not depend on a change message arriving for
  // a field filled by the program.
  if (page == Tab_Reflections) Reflection_Fields_Enable(true);
}

}  // namespace

bool Input_Data_Dialog(int tab) {
  Mapdens_State& s = State();
  s.cancelled = false;
  // An edit starts as unmodified and is marked modified only after OK. For New the flag is not
  // touched here, as New_Control_File writes the file straight away.
  if (tab != 0) s.modified = false;
  kit::WDialogLoad(Input_Dialog);
  const bool init = tab == 0;
  Files_Page(init);
  Cell_Page(init);
  Group_Page(init);
  Fourier_Page(init);
  Atoms_Page(init);
  Reflections_Page(init);
  Peaks_Page(init);
  Lists_Page(init);
  Select(Input_Dialog);
  // The title is shown whenever the dialog edits current values.
  if (tab != 0) kit::WDialogPutString(Title_Field, s.control.Title);
  // The Title command passes -1 and New passes 0, and neither asks for a certain page.
  if (tab > 0) kit::WDialogSetTab(Input_Tab, tab);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Change messages are asked for only after the pages are filled and are switched off again after
  // the loop, so the handlers below serve the user's edits.
  kit::WMessageEnable(kit::Field_Changed, true);
  bool ok = false;
  for (bool open = true; open;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Push_Button && m.value1 == 1) {
      // The title belongs to the dialog itself and not to a page, so the dialog is selected before
      // the field is read.
      Select(Input_Dialog);
      std::string title;
      kit::WDialogGetKeptString(Title_Field, title, 80, "title", "the input file");
      s.control.Title = vdl::Fit(vdl::Trimmed(title, vdl::Trim::Both), 80);
      s.control.Has_Title = 1;
      std::string message;
      // The pages are read in this order up to the first one with a message. Those before it have
      // already stored their values, but the dialog stays open and the next OK reads all of them
      // again from the fields.
      for (auto read : {Files_Read, Cell_Read, Group_Read, Fourier_Read, Atoms_Read, Reflections_Read,
                        Peaks_Read, Lists_Read}) {
        // Cleared before each page, so an error left by something earlier is not reported under
        // this page's message.
        kit::WClearError();
        message = read();
        if (!message.empty()) break;
      }
      if (message.empty()) {
        ok = true;
        open = false;
      } else {
        Error_Box(message);
      }
    } else if ((m.type == kit::Push_Button && m.value1 == 2) || m.type == kit::Close_Request) {
      s.cancelled = true;
      open = false;
    } else if (m.type == kit::Push_Button && m.value1 == Work_Dir_Change) {
      // The folder chosen goes into the field only. The state's work_dir changes at OK, when
      // Files_Read takes it from there.
      std::string folder = s.work_dir;
      kit::WSelectDir(folder, "Working Directory");
      if (kit::WInfoCommonDialog() == kit::Common_OK && !folder.empty()) {
        Select(Tab_Files);
        kit::WDialogPutString(Work_Dir_Field, folder);
      }
    } else if (m.type == kit::Push_Button && m.value1 == Atom_Browse) {
      Browse(Tab_Atoms, Atom_File_Field, "Fourier Atoms File|*.atm|", "Load Atoms File");
    } else if (m.type == kit::Push_Button && m.value1 == Refl_Browse) {
      Browse(Tab_Reflections, Refl_File_Field, "Fourier Reflections File|*.fou|", "Load Reflections File");
    } else if (m.type == kit::Field_Changed) {
      // All five handlers get the field number and ignore numbers that are not theirs, so no
      // dispatch is needed here. A new field needs its test inside its page's handler.
      Group_Changed(m.value1);
      Atoms_Changed(m.value1);
      Peaks_Changed(m.value1);
      Lists_Changed(m.value1);
      Reflections_Changed(m.value1);
      if (m.value1 == Grid_Automatic || m.value1 == Grid_User) {
        Select(Tab_Fourier);
        for (int f : Grid_Fields) Enable(f, Radio(Grid_Automatic) == 2);
      }
    }
    // The handlers leave their own page selected, so the dialog is selected again before the next
    // message is awaited.
    Select(Input_Dialog);
  }
  kit::WMessageEnable(kit::Field_Changed, false);
  kit::WDialogUnload(Input_Dialog);
  // An error left by the last reads would otherwise be found by the next check, such as the one
  // after the folder change in New_Control_File.
  kit::WClearError();
  if (ok && tab != 0) s.modified = true;
  return ok;
}

bool New_Control_File() {
  Mapdens_State& s = State();
  // The start values are set before the dialog because its readers do not fill everything: the
  // distance limits, for one, stay as they are when the geometry list is not ticked.
  maps::map_files::Init_Calculator_Control(s.control);
  s.control.Atoms.N_Atoms = 0;
  if (!Input_Data_Dialog(0)) return false;
  if (!s.work_dir.empty()) {
    // The folder is entered before the file is written, since the control file's name is made from
    // the code name alone and a relative name lands in the current folder.
    kit::IOsDirChange(s.work_dir);
    if (kit::WInfoError() != kit::Err_None) {
      Error_Box("The folder " + s.work_dir + " cannot be entered");
      return false;
    }
  }
  // The code name "test" gives "test.inp", and so does "test.old", as the text after the last dot
  // is replaced.
  s.control_file = With_Extension(s.code_name, "inp");
  s.file_kind = 0;
  // A new file: none of its lines were read.
  s.control_text = kit::Text_File{};
  // By now the state already names the new file. A failed or cancelled write sets error_flag and
  // returns before the calculator command is enabled.
  if (!Write_Control(s, s.control_file)) {
    s.error_flag = true;
    return false;
  }
  kit::WMenuSetState(Cmd_Densyn, kit::Item_Enabled, 1);
  return true;
}

}  // namespace mapdens::gui
