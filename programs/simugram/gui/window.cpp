// Simugram's window: the event loop, the menu commands and the transfers
// between the main dialog and the settings.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "simugram/gui/gui.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"

namespace simugram::gui {

namespace {

using model::Simugram_State;

// A description, then its patterns, each closed by a bar. Open and Save share it; the template's
// chooser has its own.
constexpr const char* Filter = "Powder Pattern Calculation File|*.vdf;*.cif|";

void Error_Box(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, text, "Error Message");
}

// Shows the model's message when the last step failed.
bool Failed() {
  // Only 1 is a failure with a message. The other values are 0 for a step that went well and -1,
  // which ends the loop in Run.
  if (State().run_state != 1) return false;
  Error_Box(State().message);
  return true;
}

std::string Current_Directory() {
  std::string d;
  kit::IOsDirName(d);
  return d;
}

// Ends a group of dialog reads: an error of the kit shows the group's message.
bool Group_Failed(const char* message) {
  // The caller clears the kit's error before its reads; otherwise an older error would be blamed
  // on this group. The message is shown here at once, and run_state 1 tells the menu command to
  // stop.
  if (kit::WInfoError() == kit::Err_None) return false;
  Error_Box(message);
  State().run_state = 1;
  return true;
}

// Rows 1 to n can be edited and the rest are read-only filler: n = 2 with 5 rows leaves rows 3 to
// 5 locked. Callers pass rows of at least n.
void Put_Atom_Rows(int n, int rows) {
  kit::WGridRows(F_Atoms, rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 7; ++c)
      kit::WGridStateCell(F_Atoms, c, r, r <= n ? kit::Field_Enabled : kit::Field_Read_Only);
}

// The calculation file as read or last saved, for a save that keeps its
// lines and asks before writing over what another program wrote since (a
// CIF's save is a calculation file of its own).
kit::Text_File Calc_File;

const kit::Save_Words Calc_Words{
    .what = "calculation file", .title = "Powder Pattern Calculation", .why = ""};

// Reads st.file_name into the settings and the dialog.
void Read_Calc_File() {
  Simugram_State& st = State();
  // Emptied first, so that after a failed read a later save does not work from the lines of the
  // previous file.
  Calc_File = kit::Text_File{};
  // A save of the file cut off is finished before the settings read it.
  kit::Finish_Cut_Save(st.file_name);
  // On failure the dialog is left as it was, because the settings are shown only after a good
  // read.
  model::Read_Powder_Calc_File(st);
  if (Failed()) return;
  const std::string& name = st.file_name;
  // Only a .vdf of the current job keeps its lines for the save. With job code "srtio3" the four
  // characters from position 6 of "srtio3.vdf" are compared. The first test must stay first: it
  // proves the name is at least as long as the job code, without which compare could throw. The
  // base is what the settings just read would be written as, so a later save can tell an edited
  // line from an untouched one.
  if (model::Job_Code_Of(name) == st.job_code && name.compare(st.job_code.size(), 4, ".vdf") == 0 &&
      kit::Read_Text_File(name, Calc_File))
    Calc_File.base = model::Powder_Calc_Lines(st);
  Show_Calc_Settings();
}

// Splits the chosen path and moves the session into its folder, since later steps use bare names.
// "/data/run/job.vdf" enters "/data/run" and leaves file name "job.vdf" and job code "job".
void Open_File() {
  Simugram_State& st = State();
  std::string name = Current_Directory() + kit::IOsPathSeparator() + "*.vdf";
  kit::WSelectFile(Filter, kit::Load_Dialog, name, "Powder Pattern Calculation");
  // A cancelled choice leaves the session as it was.
  if (kit::WInfoCommonDialog() != kit::Common_OK) return;
  const auto sep = name.find_last_of(kit::IOsPathSeparator());
  // A separator at position 0 means a file in the root folder; one character is kept so that "/"
  // is entered and not an empty name.
  if (sep != std::string::npos) kit::IOsDirChange(name.substr(0, sep == 0 ? 1 : sep));
  st.file_name = model::Bare_File_Name(name);
  // Must be set before the read, which builds the default pattern file name from it and checks the
  // file's name against it.
  st.job_code = model::Job_Code_Of(st.file_name);
  Read_Calc_File();
}

// A calculation file is one of the working folder, where its calculation
// writes its pattern and report: one saved into another folder takes the
// session there, as Open does. Enters the folder of the chosen file and
// gives the folder left in back; false, said in a box, when that folder is
// not there or cannot be entered (the session stays where it was).
bool Enter_Folder_Of(const std::string& chosen, std::string& back, const std::string& what) {
  // Filled before any return, so the caller has a folder to go back to even when the chosen name
  // holds no folder.
  back = Current_Directory();
  const auto sep = chosen.find_last_of(kit::IOsPathSeparator());
  if (sep == std::string::npos) return true;
  const std::string folder = chosen.substr(0, sep == 0 ? 1 : sep);
  // Clears older errors, so that the check after the change speaks of this folder only.
  kit::WClearError();
  kit::IOsDirChange(folder);
  if (kit::WInfoError() == kit::Err_None) return true;
  const std::string why = "The folder " + folder +
                          " cannot be entered (it is not there, or is no folder): " + what +
                          " was not written";
  // Kept beside the box because Run ends with status 1 when a write failure is recorded.
  State().write_failure = why;
  Error_Box(why);
  return false;
}

// Takes the folder from the system, not from the settings, so state and field agree with where
// files really go.
void Show_Work_Directory() {
  State().work_dir = Current_Directory();
  kit::WDialogPutString(F_Work_Dir, State().work_dir);
}

// Chooses a name, settles the real target, enters its folder, writes there and then opens the
// result as the session's file. Each early return before the write leaves the session's names
// unchanged.
void Write_Template() {
  Simugram_State& st = State();
  std::string name = "SrTiO3_Template.vdf";
  kit::WSelectFile("VDF file|*.vdf;*.cif|", kit::Save_Dialog | kit::Asks_Overwrite, name,
                   "Saving Template for Powder Pattern Calculation");
  if (kit::WInfoCommonDialog() != kit::Common_OK) return;
  // A new file by the rule of the saves: a file there is replaced only
  // after Yes, a link is written through to its target (in whose folder
  // the calculation then is), a read-only file is refused, and a file with
  // other names (hard links) keeps them.
  const std::string file = kit::Export_File(name, Calc_Words);
  if (file.empty()) return;
  std::string back;
  if (!Enter_Folder_Of(file, back, "the template")) return;
  // Taken from the settled target and not from the chosen name, as a link may lead to a file of
  // another name.
  const std::string bare = model::Bare_File_Name(file);
  std::string written;
  // The callback receives the path to write to, while the session takes the bare name. It reports
  // success by run_state, which the template writer sets to 1 on failure.
  const kit::Exported exported = kit::Write_Export(
      bare, Calc_Words,
      [&st, &bare](const std::string& path) {
        model::Write_Powder_Calc_Template(st, bare, path);
        return st.run_state != 1;
      },
      written, false);
  if (exported != kit::Exported::Written) {
    // Failed shows the model's own message when there is one; the general text covers a failure
    // the model did not report. Other outcomes, such as a declined replacement, pass without a
    // box.
    if (!Failed() && exported == kit::Exported::Failed)
      Error_Box("The template " + bare + " could not be written; the file there is kept as it was");
    kit::IOsDirChange(back);
    return;
  }
  // The writer puts cell and atoms into the file as fixed text only; reading it back brings them
  // into the state and the dialog.
  Read_Calc_File();
}

// Writes what the state holds, so the menu commands run Get_Calc_Settings first. A blank job code,
// from a new session or from Save As, makes it ask for a name.
void Write_File() {
  Simugram_State& st = State();
  // The folder and file name are remembered, to be put back if the save writes nothing.
  std::string back = Current_Directory();
  const std::string named = st.file_name;
  const bool chosen = vdl::Trimmed(st.job_code, vdl::Trim::Both).empty();
  if (chosen) {
    std::string name;
    kit::WSelectFile(Filter, kit::Save_Dialog, name, "Powder Pattern Calculation");
    if (kit::WInfoCommonDialog() != kit::Common_OK) return;
    if (!Enter_Folder_Of(name, back, "the calculation file")) return;
    st.file_name = model::Bare_File_Name(name);
  }
  // This call may rename the session's file: job code "job" with "job.cif" becomes "job.vdf", so
  // the CIF is not written over, while "job.vdf" keeps its name. With a blank job code the name
  // chosen above stands.
  const std::string file = model::Calc_File_Name(st);
  if (file.empty()) return;
  // The lines of the file read that no edit touched are written as read,
  // its comments and POWfile line among them.
  std::string error;
  // Calc_Line_Key pairs old lines with new ones by keyword, and atom lines by label too ("ATOM
  // Sr"), so that several atoms are not taken for one another.
  const kit::Saved saved = kit::Save_Read_File(
      Calc_File, file, model::Powder_Calc_Lines(st), Calc_Words, error,
      {.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &model::Calc_Line_Key});
  // A save that wrote nothing leaves the session in its folder.
  if (chosen && saved != kit::Saved::Written && saved != kit::Saved::Read_Again) {
    kit::IOsDirChange(back);
    st.file_name = named;
  }
  switch (saved) {
    // The file on disk was preferred to the settings, so both state and dialog are filled from it
    // again.
    case kit::Saved::Read_Again: Read_Calc_File(); break;
    case kit::Saved::Failed:
      // Makes Run end with status 1, even if later commands succeed.
      st.write_failure = error;
      Error_Box(error);
      break;
    default: break;
  }
  // Reached after a failed save as well, since the folder may have been entered and left again by
  // then.
  Show_Work_Directory();
}

void Launch_Plotter() {
  // The name has no folder, so it is looked up in the working directory that Get_Calc_Settings
  // entered before the calculation.
  const std::string name = vdl::Trimmed(State().pattern_file, vdl::Trim::Trailing);
  if (!records::File_Exists(name)) return Error_Box("Sorry, the file " + name + " was not found");
  // Without this an error left by an earlier call would be reported as a plotter that did not
  // start.
  kit::WClearError();
  kit::IOsCommand(kit::Suite_Start({kit::Suite_Program("spectrel-2006")}, {name}));
  if (kit::WInfoError() != kit::Err_None)
    Error_Box("The plotter spectrel-2006 could not be started: is it installed?");
}

// The report is named after the job and not after the pattern file: job code "job" gives
// "job.powder" in the current folder.
void View_Powder_Report() {
  const std::string code = vdl::Trimmed(State().job_code, vdl::Trim::Both);
  if (code.empty())
    return kit::WMessageBox(
        kit::Buttons_OK, kit::Icon_Information, 1,
        "No calculation has been done yet: its results (the .powder file) come with its run", "Information");
  const std::string name = code + ".powder";
  if (!records::File_Exists(name))
    return kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1,
                            "The file " + name + " does not exist!", "Information");
  const int child = kit::WindowOpenChild("Simugram Text Editor");
  if (child < 0) return;
  kit::WEditFile(name);
  // A loop of its own: messages other than a close request are dropped here, so menu commands of
  // the main window are not carried out while the report is open.
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
  }
  kit::WindowCloseChild(child);
}

// Only records and shows the folder. The session moves there when Get_Calc_Settings next reads the
// field.
void Select_Work_Directory() {
  std::string dir = Current_Directory();
  kit::WSelectDir(dir, "Selecting Work Directory for Simugram");
  // After a cancel the field shows the current folder again, replacing a typed entry that was not
  // yet applied.
  if (kit::WInfoCommonDialog() != kit::Common_OK) dir = Current_Directory();
  State().work_dir = dir;
  kit::WDialogPutString(F_Work_Dir, vdl::Trimmed(dir, vdl::Trim::Trailing));
}

// Prints the file on disk; edits in the dialog that were not saved are not in it.
void Print_File() {
  const std::string name = State().file_name;
  if (vdl::Trimmed(name, vdl::Trim::Both).empty() || !records::File_Exists(name))
    return Error_Box("There is no calculation file to print");
  if (graphics::IGrHardcopyTextFile(name)) return;
  // The reason can be empty, and then the message ends without a colon.
  const std::string why = graphics::Print_Refusal();
  Error_Box("The file " + name + " could not be printed" + (why.empty() ? "" : ": " + why));
}

}  // namespace

// One state for the whole session, created on first use. The dialog transfers, the menu commands
// and the model calls all work on this object.
Simugram_State& State() {
  static Simugram_State st;
  return st;
}

// One value switches menu items and fields alike. New, Template, Open, View and Exit are left out,
// so they stay usable with no calculation loaded.
void Set_Controls_State(int state) {
  for (int c : {Cmd_Close, Cmd_Save, Cmd_Save_As, Cmd_Print, Cmd_Calculate})
    kit::WMenuSetState(c, kit::Item_Enabled, state);
  for (int f :
       {F_Title, F_Group, F_Cell, F_Supercell, F_Atom_Count, F_Lambda, F_Xrays, F_Neutrons, F_UVWX, F_Range,
        F_Background, F_Lorentzian, F_Gaussian, F_Work_Dir, F_Browse, F_Output, F_Atom_List, F_Refl_List})
    kit::WDialogFieldState(f, state);
  // Disabled whatever the state asked for: they depend on the Replicon tick and the atom count, so
  // the caller enables them afterwards where they apply.
  for (int f : {F_Random, F_Supercell_Box, F_Atoms}) kit::WDialogFieldState(f, kit::Field_Disabled);
}

// A single-precision value as its shortest text that reads back to it
// (3.9, not the 3.9000000953674316 of its double).
std::string Short_Real(float v) {
  // The shortest form of a float fits well within 32 characters. to_chars writes no terminating
  // zero, so the string is cut at the returned end.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Counterpart of Get_Calc_Settings: fields, grid columns and their order must agree in both, or a
// value would come back in another place.
void Show_Calc_Settings() {
  const Simugram_State& st = State();
  const auto& s = st.settings;
  // Has to come first, because it disables the atom grid and the Replicon fields, which the lines
  // below enable again as the data require.
  Set_Controls_State(kit::Field_Enabled);
  kit::WDialogPutString(F_Title, s.title);
  kit::WDialogPutString(F_Group, st.group.HM_Symbol);
  for (int c = 0; c < 3; ++c) {
    // Lengths go to columns 1 to 3, angles to columns 4 to 6.
    kit::WGridPutCellString(F_Cell, c + 1, 1, Short_Real(st.cell.Cell_Lengths[c]));
    kit::WGridPutCellString(F_Cell, c + 4, 1, Short_Real(st.cell.Cell_Angles[c]));
  }
  // Governs the atom list box too, since the calculation file holds that choice only as the letter
  // on its SupCel line.
  const int box_state = st.supercell ? kit::Field_Enabled : kit::Field_Disabled;
  if (st.supercell) {
    kit::WDialogPutCheckBox(F_Supercell, true);
    kit::WDialogPutString(F_Random, Short_Real(st.box));
    kit::WGridPutCellInteger(F_Supercell_Box, 1, 1, st.N1);
    kit::WGridPutCellInteger(F_Supercell_Box, 2, 1, st.N2);
    kit::WGridPutCellInteger(F_Supercell_Box, 3, 1, st.N3);
  }
  for (int f : {F_Random, F_Supercell_Box, F_Atom_List}) kit::WDialogFieldState(f, box_state);
  const int n = st.atoms.N_Atoms;
  kit::WDialogPutInteger(F_Atom_Count, n);
  if (n > 0) {
    kit::WDialogFieldState(F_Atoms, kit::Field_Enabled);
    // At least five rows are shown: 2 atoms give 5 rows with three locked, 8 atoms give 8.
    Put_Atom_Rows(n, std::max(n, 5));
    for (int i = 0; i < n; ++i) {
      const auto& a = st.atoms.Atoms[i];
      kit::WGridPutCellString(F_Atoms, 1, i + 1, a.Label);
      kit::WGridPutCellString(F_Atoms, 2, i + 1, a.Chem_Symbol);
      // Columns 3, 4 and 5 hold x, y and z; Get_Calc_Settings reads them back by the same sum.
      for (int k = 0; k < 3; ++k) kit::WGridPutCellString(F_Atoms, 3 + k, i + 1, Short_Real(a.Coords[k]));
      // The value goes through Shown_Biso with the cell, so for some atoms it may differ from the
      // stored Biso. Get_Calc_Settings therefore passes the original atoms on to
      // Keep_Anisotropic_Atoms.
      kit::WGridPutCellString(F_Atoms, 6, i + 1, Short_Real(model::Shown_Biso(a, st.cell)));
      kit::WGridPutCellString(F_Atoms, 7, i + 1, Short_Real(a.Occ));
    }
  } else {
    kit::WGridRows(F_Atoms, 5);
    kit::WDialogFieldState(F_Atoms, kit::Field_Disabled);
  }
  kit::WDialogPutString(F_Lambda, Short_Real(s.lambda));
  kit::WDialogPutRadioButton(s.kind == 1 ? F_Neutrons : F_Xrays);
  const float uvwx[4] = {s.U, s.V, s.W, s.X}, range[3] = {s.thmin, s.step, s.thmax};
  for (int c = 0; c < 4; ++c) kit::WGridPutCellString(F_UVWX, c + 1, 1, Short_Real(uvwx[c]));
  for (int c = 0; c < 3; ++c) kit::WGridPutCellString(F_Range, c + 1, 1, Short_Real(range[c]));
  kit::WDialogPutString(F_Background, Short_Real(s.bkg));
  kit::WDialogPutString(F_Lorentzian, Short_Real(s.Ls));
  kit::WDialogPutString(F_Gaussian, Short_Real(s.Gs));
  State().work_dir = Current_Directory();
  kit::WDialogPutString(F_Work_Dir, State().work_dir);
  // A name from the file or an earlier run comes first. Otherwise the job code gives one, "job"
  // becoming "job_simugram.dat", and without a job code the field is left alone.
  if (!vdl::Trimmed(st.pattern_file, vdl::Trim::Both).empty())
    kit::WDialogPutString(F_Output, st.pattern_file);
  else if (!vdl::Trimmed(st.job_code, vdl::Trim::Both).empty())
    kit::WDialogPutString(F_Output, st.job_code + "_simugram.dat");
  kit::WDialogPutCheckBox(F_Atom_List, st.atom_list);
  kit::WDialogPutCheckBox(F_Refl_List, st.refl_list);
}

void Reset_Calc_Dialog() {
  // A new session has no file behind it, so no older lines may be carried into its first save.
  Calc_File = kit::Text_File{};
  // Also clears file name and job code, which is why the next save asks for a name.
  model::Set_Default_Settings(State());
  Set_Controls_State(kit::Field_Enabled);
  for (int f : {F_Title, F_Group}) kit::WDialogClearField(f);
  for (int c = 1; c <= 6; ++c) kit::WGridClearCell(F_Cell, c, 1);
  kit::WDialogPutCheckBox(F_Supercell, false);
  // One cell in each direction, the smallest Replicon.
  for (int c = 1; c <= 3; ++c) kit::WGridPutCellInteger(F_Supercell_Box, c, 1, 1);
  kit::WDialogClearField(F_Random);
  kit::WDialogPutInteger(F_Atom_Count, 0);
  // The row count is asked of the grid, because a longer atom list may have made it grow beyond
  // the rows it started with.
  for (int r = 1; r <= kit::WInfoGrid(F_Atoms, kit::Grid_Rows); ++r)
    for (int c = 1; c <= 7; ++c) kit::WGridClearCell(F_Atoms, c, r);
  kit::WDialogFieldState(F_Atoms, kit::Field_Disabled);
  kit::WDialogClearField(F_Lambda);
  kit::WDialogPutRadioButton(F_Xrays);
  for (int c = 1; c <= 4; ++c) kit::WGridClearCell(F_UVWX, c, 1);
  for (int c = 1; c <= 3; ++c) kit::WGridClearCell(F_Range, c, 1);
  for (int f : {F_Background, F_Lorentzian, F_Gaussian, F_Output}) kit::WDialogClearField(f);
  kit::WDialogPutString(F_Work_Dir, Current_Directory());
  kit::WDialogPutCheckBox(F_Atom_List, false);
  kit::WDialogPutCheckBox(F_Refl_List, false);
}

// Moves the dialog into the state group by group and stops at the first group that cannot be read.
// Callers must test run_state: 0 means everything was taken, 1 that a box was shown and later
// groups were not read. Groups read before the failure stay changed.
void Get_Calc_Settings() {
  Simugram_State& st = State();
  auto& s = st.settings;
  st.run_state = 0;
  // The atoms and cell as the window shows them, for the tensors of the
  // rows left as they were.
  const vdl::atoms::Atom_List shown_atoms = st.atoms;
  // Both copies must be taken before the cell and the atoms are overwritten below.
  const vdl::cell::Cell_Type shown_cell = st.cell;
  kit::WClearError();
  // 140 characters is also the length to which the file reader cuts a title.
  kit::WDialogGetKeptString(F_Title, s.title, 140, "title", "the calculation file");
  // A symbol left as shown keeps the group it names (one built from the
  // file's operators among them), else the group is built from it.
  std::string symbol;
  kit::WDialogGetString(F_Group, symbol);
  // Compared without outer blanks, so padding alone does not cause the group to be built anew.
  if (vdl::Trimmed(symbol, vdl::Trim::Both) != vdl::Trimmed(st.group.HM_Symbol, vdl::Trim::Both))
    vdl::symmetry::Set_SpaceGroup(symbol, st.group);
  kit::WClearError();
  // Read into a local array first: if one of the six fails, the cell of the session stays whole.
  float cell[6] = {};
  for (int c = 0; c < 6; ++c) kit::WGridGetCellReal(F_Cell, c + 1, 1, cell[c]);
  if (Group_Failed("Problems reading cell parameters!")) return;
  vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, st.cell);
  bool super = false;
  kit::WDialogGetCheckBox(F_Supercell, super);
  st.supercell = super;
  // Without the tick the disabled fields are not read, and the state keeps its earlier distortion
  // and dimensions.
  if (super) {
    kit::WClearError();
    kit::WDialogGetReal(F_Random, st.box);
    if (Group_Failed("Problem reading Random distortion parameter!")) return;
    kit::WClearError();
    kit::WGridGetCellInteger(F_Supercell_Box, 1, 1, st.N1);
    kit::WGridGetCellInteger(F_Supercell_Box, 2, 1, st.N2);
    kit::WGridGetCellInteger(F_Supercell_Box, 3, 1, st.N3);
    if (Group_Failed("Problem reading the Replicon dimensions!")) return;
  }
  kit::WClearError();
  // Starts at 0, so a count the kit leaves unset ends in the refusal below and not in an
  // allocation of arbitrary size.
  int n = 0;
  kit::WDialogGetInteger(F_Atom_Count, n);
  kit::WClearError();
  if (n <= 0) {
    Error_Box("No atoms was defined!");
    st.run_state = 1;
    return;
  }
  // The list is sized before the loop; atom i, counted from 0, comes from grid row i + 1.
  vdl::atoms::Allocate_Atom_List(n, st.atoms);
  for (int i = 0; i < n; ++i) {
    auto& a = st.atoms.Atoms[i];
    kit::WClearError();
    kit::WGridGetCellString(F_Atoms, 1, i + 1, a.Label);
    a.Label = kit::Kept_Text(a.Label, 20, "label of atom " + std::to_string(i + 1), "the calculation file");
    kit::WGridGetCellString(F_Atoms, 2, i + 1, a.Chem_Symbol);
    a.Chem_Symbol = kit::Kept_Text(vdl::Trimmed(a.Chem_Symbol, vdl::Trim::Both), 2,
                                   "element of atom " + std::to_string(i + 1), "the calculation file");
    // Follows the element, so changing it in the grid also changes the scattering symbol.
    a.Scatt_Symbol = a.Chem_Symbol;
    for (int k = 0; k < 3; ++k) kit::WGridGetCellReal(F_Atoms, 3 + k, i + 1, a.Coords[k]);
    kit::WGridGetCellReal(F_Atoms, 6, i + 1, a.Biso);
    kit::WGridGetCellReal(F_Atoms, 7, i + 1, a.Occ);
    // Tested once per atom, so reading stops at the first bad row.
    if (Group_Failed("Problem reading atoms parameters!")) return;
  }
  // Runs after the loop because it needs the rows as edited to set against those shown.
  model::Keep_Anisotropic_Atoms(shown_atoms, shown_cell, st.atoms);
  kit::WClearError();
  kit::WDialogGetReal(F_Lambda, s.lambda);
  if (Group_Failed("Problem reading wavelength value!")) return;
  // Starts at 1, the X-ray button; 2 is the neutron button beside it.
  int which = 1;
  kit::WDialogGetRadioButton(F_Xrays, which);
  s.kind = which == 2 ? 1 : 0;
  kit::WClearError();
  kit::WGridGetCellReal(F_UVWX, 1, 1, s.U);
  kit::WGridGetCellReal(F_UVWX, 2, 1, s.V);
  kit::WGridGetCellReal(F_UVWX, 3, 1, s.W);
  kit::WGridGetCellReal(F_UVWX, 4, 1, s.X);
  if (Group_Failed("Problem reading UVW, X parameters!")) return;
  kit::WClearError();
  kit::WGridGetCellReal(F_Range, 1, 1, s.thmin);
  kit::WGridGetCellReal(F_Range, 2, 1, s.step);
  kit::WGridGetCellReal(F_Range, 3, 1, s.thmax);
  if (Group_Failed("Problem reading Thmin, Step, Thmax parameters!")) return;
  // Must follow the reads of wavelength and range. With thmax 140 and wavelength 1.56 it is
  // sin(75°)/1.56, about 0.619: half of thmax plus 10 degrees, capped at 90.
  s.stlmax = model::Reflection_Limit(s.thmax, s.lambda);
  kit::WClearError();
  kit::WDialogGetReal(F_Background, s.bkg);
  if (Group_Failed("Problem reading Background level!")) return;
  kit::WClearError();
  kit::WDialogGetReal(F_Lorentzian, s.Ls);
  kit::WDialogGetReal(F_Gaussian, s.Gs);
  if (Group_Failed("Problem reading Lorentzian/Gaussian size parameter!")) return;
  std::string dir;
  kit::WDialogGetString(F_Work_Dir, dir);
  // A blank field keeps the current folder. Otherwise the folder is entered here, before the save
  // or calculation that follows writes its files.
  if (!vdl::Trimmed(dir, vdl::Trim::Both).empty()) {
    kit::WClearError();
    kit::IOsDirChange(vdl::Trimmed(dir, vdl::Trim::Both));
    if (Group_Failed("The work directory cannot be entered!")) return;
  }
  std::string out;
  kit::WDialogGetString(F_Output, out);
  // An empty field with job code "job" gives "job_simugram.dat"; "run1" becomes "run1.dat".
  st.pattern_file = model::Output_File_Name(out, st.job_code);
  if (st.supercell) kit::WDialogGetCheckBox(F_Atom_List, st.atom_list);
  kit::WDialogGetCheckBox(F_Refl_List, st.refl_list);
}

// Keeps the dialog consistent while it is edited. Apart from the two list boxes, nothing typed
// reaches the state before Get_Calc_Settings.
void Handle_Field_Change(int field) {
  Simugram_State& st = State();
  bool ticked = false;
  switch (field) {
    case F_Supercell:
      kit::WDialogGetCheckBox(F_Supercell, ticked);
      for (int f : {F_Random, F_Supercell_Box, F_Atom_List})
        kit::WDialogFieldState(f, ticked ? kit::Field_Enabled : kit::Field_Disabled);
      break;
    case F_Atom_Count: {
      int n = 0;
      kit::WDialogGetInteger(F_Atom_Count, n);
      // A count that is not yet a number must not leave an error for a later check to find.
      kit::WClearError();
      if (n > 0) {
        kit::WDialogFieldState(F_Atoms, kit::Field_Enabled);
        // At least nine rows here: a count of 3 gives nine rows with the first three open.
        Put_Atom_Rows(n, std::max(n, 9));
      } else {
        kit::WDialogFieldState(F_Atoms, kit::Field_Disabled);
      }
      break;
    }
    case F_Atom_List: kit::WDialogGetCheckBox(F_Atom_List, st.atom_list); break;
    case F_Refl_List: kit::WDialogGetCheckBox(F_Refl_List, st.refl_list); break;
    default: break;
  }
}

// Commands that save or calculate take the dialog over first and stop when run_state shows that it
// could not be read.
void Process_Menu_Command(int command) {
  Simugram_State& st = State();
  switch (command) {
    case Cmd_New: Reset_Calc_Dialog(); break;
    case Cmd_Template: Write_Template(); break;
    case Cmd_Open: Open_File(); break;
    case Cmd_Close:
      Get_Calc_Settings();
      if (st.run_state != 0) break;
      Write_File();
      Reset_Calc_Dialog();
      // Must come after the reset, which enables the same controls.
      Set_Controls_State(kit::Field_Disabled);
      break;
    case Cmd_Save:
      Get_Calc_Settings();
      if (st.run_state == 0) Write_File();
      break;
    case Cmd_Save_As:
      Get_Calc_Settings();
      if (st.run_state != 0) break;
      // A blank job code is what makes Write_File ask for a name.
      st.job_code.clear();
      Write_File();
      break;
    case Cmd_Print: Print_File(); break;
    // Run leaves its loop when it sees this value.
    case Cmd_Exit: st.run_state = -1; break;
    case Cmd_Calculate:
      Get_Calc_Settings();
      if (st.run_state != 0) break;
      // The plotter needs the pattern file this call writes, so it starts only when the
      // calculation did not fail.
      model::Calc_Powder_Pattern_Job(st);
      if (!Failed()) Launch_Plotter();
      break;
    case Cmd_View: View_Powder_Report(); break;
    default: break;
  }
}

void Open_Main_Window() {
  // Must precede the window, the toolbar and the dialog, which are given only ids and need the
  // table to resolve them.
  kit::Use_Resources(&Simugram_Resources());
  kit::WindowOpen("Simugram", kit::Use_Default, kit::Use_Default, Main_Menu);
  kit::WindowToolbar(1, Main_Toolbar);
  // Help > About and Manual (the toolbar's M too) have nothing to show.
  for (const int c : {Cmd_About, Cmd_Manual}) kit::WMenuSetState(c, kit::Item_Enabled, 0);
  kit::WDialogLoad(Main_Dialog);
  // Modeless, so the call returns and Run serves menu and dialog from one message loop.
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

int Run() {
  // The window comes first, because the control states set below need its menu and dialog to
  // exist.
  Open_Main_Window();
  Simugram_State& st = State();
  st.run_state = 0;
  // The error of the session's last file opened or pattern calculated.
  std::string last_failure;
  model::Set_Default_Settings(st);
  Set_Controls_State(kit::Field_Disabled);
  // Switched on only after the controls are set up, and off again before the dialog is unloaded.
  kit::WMessageEnable(kit::Field_Changed, true);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Menu_Select) {
      Process_Menu_Command(m.value1);
      // A later Open or Calculate that succeeds clears the failure of an earlier one. This has to
      // read run_state before it is set back to 0 below.
      if (m.value1 == Cmd_Open || m.value1 == Cmd_Calculate)
        last_failure = st.run_state == 1 ? st.message : std::string();
      // Tested before the reset to 0, which would wipe out the request to exit.
      if (st.run_state == -1) break;
      st.run_state = 0;
    } else if (m.type == kit::Push_Button) {
      if (m.value1 == F_Browse) Select_Work_Directory();
    } else if (m.type == kit::Field_Changed) {
      // Passed on only when both values of the message name the same field.
      if (m.value1 == m.value2) Handle_Field_Change(m.value1);
    } else if (m.type == kit::Close_Request) {
      break;
    }
  }
  kit::WMessageEnable(kit::Field_Changed, false);
  kit::WDialogUnload(Main_Dialog);
  // A session in which a file could not be written ends in error, and says
  // so where a shell that started it sees it.
  // So does one whose last file or calculation failed.
  const std::string& failure = st.write_failure.empty() ? last_failure : st.write_failure;
  // A recorded write failure takes precedence over the last open or calculation; with neither, the
  // session ends with 0.
  if (failure.empty()) return 0;
  std::fprintf(stderr, " => %s\n", failure.c_str());
  return 1;
}

// The start data of the view are not used; the result of Run becomes the session's result.
const kit::qt::Program Windowed_Program{"simugram", "usage: simugram [view options]", 0,
                                        [](const kit::qt::View_Start&) { return Run(); }};

}  // namespace simugram::gui
