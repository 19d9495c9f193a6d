// The main window of gredux, its commands, and the control-file dialog.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "gredux/control/control.hpp"
#include "gredux/gui/gui.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "platform/records/text_line.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace gredux::gui {

Program_State State;

namespace {

namespace fs = std::filesystem;
namespace gc = gredux::control;

const int Twin_Controls[] = {1026,          1033,          1029,
                             1031,          1035,          1040,
                             1041,          Fld_Twin_Name, Fld_Diffractometer,
                             Fld_Twin_Type, Fld_Twin_Spg,  Fld_Domains,
                             Fld_Grid,      Fld_UB,        Fld_UB_Trf};

std::string Trim(const std::string& s) { return vdl::Trimmed(s, vdl::Trim::Both); }

void Box(const std::string& text, bool error) {
  State.last_message = text;
  kit::WMessageBox(kit::Buttons_OK, error ? kit::Icon_Stop : kit::Icon_Information, 1, text,
                   error ? "Error Message" : "Information Message");
}

void Enable(int command, bool on) { kit::WMenuSetState(command, kit::Item_Enabled, on ? 1 : 0); }
void Enable_Commands(bool save, bool print, bool run) {
  Enable(Cmd_Save, save);
  Enable(Cmd_Print, print);
  Enable(Cmd_Run, run);
}

void Status() {
  kit::WindowOutStatusBar(1, "Work Directory:");
  kit::WindowOutStatusBar(2, State.work_directory);
  kit::WindowOutStatusBar(3, "Code File:");
  kit::WindowOutStatusBar(4, Trim(gc::State.job_code));
  kit::WindowOutStatusBar(5, "Date:");
  char date[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(date, sizeof date, "%d/%m/%Y", &tm);
  kit::WindowOutStatusBar(6, date);
}

// A chosen path: its folder becomes the work directory (and the current
// one), its name the control file.
// false when the folder is not there (nothing is changed then).
bool Take_Path(const std::string& path) {
  const std::size_t cut = path.rfind(State.separator);
  if (cut != std::string::npos) {
    kit::WClearError();
    kit::IOsDirChange(path.substr(0, cut + 1));
    if (kit::WInfoError() != kit::Err_None) return false;
    State.work_directory = path.substr(0, cut + 1);
    State.control_file = path.substr(cut + 1);
  } else {
    State.control_file = path;
  }
  gc::State.job_code = State.control_file.empty() ? std::string() : gc::Job_Code(State.control_file);
  return true;
}

std::string Code_File(const std::string& code, const char* extension) { return Trim(code) + extension; }

void View_Text_File(const std::string& name) {
  if (std::error_code ec; !fs::exists(name, ec)) {
    // Missing, or a name the system could not look at (a loop of links).
    const bool missing = fs::status(name, ec).type() == fs::file_type::not_found;
    Box(missing ? "The file " + Trim(name) + " does not exist!" : kit::Unreadable_File(name), false);
    return;
  }
  kit::Child_Options o;
  const int window = kit::WindowOpenChild("Redux Text Editor", o);
  if (window < 0) return;
  kit::Editor_Options e;
  e.view_only = true;
  kit::WEditFile(name, e);
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
  }
  kit::WindowCloseChild(window);
}

void Put_Matrix(int field, bool given, const gc::Mat3& m) {
  kit::WDialogPutString(field, given ? Trim(gc::Matrix_Text(m)) : std::string());
}

std::string Label(int j) { return "Domain " + std::to_string(j); }

void Twin_Controls_State(bool on) {
  for (int f : Twin_Controls) kit::WDialogFieldState(f, on ? kit::Field_Enabled : kit::Field_Disabled);
}

void Grid_Rows_For(int n) {
  kit::WGridRows(Fld_Grid, std::max(n, 3));
  for (int j = 1; j <= std::max(n, 3); ++j) {
    kit::WGridLabelRow(Fld_Grid, j, j <= n ? Label(j) : std::string());
    kit::WGridStateCell(Fld_Grid, 1, j, j <= n ? 1 : 0);
  }
}

bool Refuse(const std::string& text) {
  Box(text, true);
  return false;
}

// Nine numbers of a field, or a blank field: false (the box shown) otherwise.
bool Take_Matrix(int field, gc::Mat3& m, bool& given, const char* refusal) {
  std::string text;
  kit::WDialogGetString(field, text);
  std::vector<float> v;
  if (!gc::Read_Numbers(text, 9, v, given)) return Refuse(refusal);
  for (std::size_t i = 0; i < 9; ++i) m[i / 3][i % 3] = v[i];
  return true;
}

// The texts a real field showed for a value the file did not give (the
// default it stands at), by field.
std::map<int, std::string> Shown_Default;

void Put_Real(int field, bool given, float value, float shown, const char* format) {
  kit::WDialogPutReal(field, given ? value : shown, format);
  std::string text;
  kit::WDialogGetString(field, text);
  if (given)
    Shown_Default.erase(field);
  else
    Shown_Default[field] = Trim(text);
}

// A real field: given false when it is blank or still shows the default
// of a value the file did not give; a text that is not a number is refused
// naming the field (false, the box shown), never dropped.
bool Take_Real(int field, const char* name, float& value, bool& given) {
  std::string text;
  kit::WDialogGetString(field, text);
  given = !Trim(text).empty();
  if (const auto shown = Shown_Default.find(field);
      shown != Shown_Default.end() && shown->second == Trim(text))
    given = false;
  if (!given) return true;
  kit::WClearError();
  float v = 0;
  kit::WDialogGetReal(field, v);
  if (kit::WInfoError() != kit::Err_None) {
    given = false;
    return Refuse(std::string("The ") + name + ", \"" + Trim(text) + "\", is not a number!");
  }
  value = v;
  return true;
}

std::string Find_Redux() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const fs::path me(std::string(self, static_cast<std::size_t>(n)));
    for (const fs::path& p : {me.parent_path() / "redux", me.parent_path().parent_path() / "redux" / "redux"})
      if (std::error_code ec; fs::exists(p, ec)) return p.string();
  }
  return "redux";
}

void Run_Redux() {
  // The code as the control file's name gives it, a blank at its start
  // kept (its field is padded at its end).
  const std::string code = vdl::Trimmed(gc::State.job_code, vdl::Trim::Trailing);
  if (Trim(code).empty()) {
    Box("The input file passed to Redux program was empty!", false);
    return;
  }
  // Redux reads the job of a code from its .red file: a control file of
  // another ending is not what it would read.
  if (constexpr std::string_view Ending = ".red";
      State.control_file.size() < Ending.size() ||
      State.control_file.compare(State.control_file.size() - Ending.size(), Ending.size(), Ending) != 0) {
    Box("Redux reads the job " + code + " from \"" + code + ".red\", not from the control file \"" +
            State.control_file + "\": the job is not run (save it as " + code + ".red to run it)",
        true);
    return;
  }
  // The window keeps painting while redux runs; Run waits for its end.
  Enable(Cmd_Run, false);
  kit::WCursorShape(kit::Cursor_Wait);
  kit::WClearError();
  kit::IOsCommand(kit::Suite_Start({State.redux}, {code}), kit::Process_Wait);
  const int error = kit::WInfoError();
  const int status = kit::IOsCommandStatus();
  kit::WCursorShape(kit::Cursor_Arrow);
  Enable(Cmd_Run, true);
  // A run that did not start or ended in error has no listing to show: an
  // older one of that name would be taken for its result.
  if (error != kit::Err_None || status != 0) {
    Box(error != kit::Err_None ? "Redux could not be started (" + State.redux + ")"
                               : "Redux ended in error (exit status " + std::to_string(status) +
                                     ") on the control file " + code + ".red",
        true);
    return;
  }
  View_Text_File(Code_File(gc::State.output_code, ".out"));
}

const kit::Save_Words Red_Words{.what = "control file", .title = "Save Redux Files", .why = ""};

// The key of a control-file line, as redux reads it: the first five
// characters of its keyword in capitals (eight of a TWIN_ keyword); blank
// for a comment or a blank line.
std::string Red_Line_Key(std::string_view line) {
  std::string key = vdl::strings::Upper_Copy(records::Line_Keyword(line));
  constexpr std::size_t Key_Length = 5, Twin_Key_Length = 8;
  return key.substr(0, key.rfind("TWIN_", 0) == 0 ? Twin_Key_Length : Key_Length);
}

// Reads the control file into the record and the dialog; false, the
// reason shown, when it is refused (the commands are then off).
// Whether a line of the control file names its reflection file (an INPFIL
// line, which every file written here holds): an empty file, or another
// program's, holds none.
bool Names_Reflection_File(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (vdl::strings::Upper_Copy(Trim(line).substr(0, 5)) == "INPFI") return true;
  return false;
}

bool Read_Control_File() {
  State.file = kit::Text_File{};
  std::string message;
  const std::string job = gc::State.job_code;
  // A save of the file cut off is finished before the record reads it.
  kit::Finish_Cut_Save(State.control_file);
  if (const std::string why = kit::Unreadable_File(State.control_file); !why.empty()) {
    Box(why, true);
    Enable_Commands(false, false, false);
    return false;
  }
  if (!gc::Read_Red_File(State.control_file, message)) {
    Box(message, true);
    Enable_Commands(false, false, false);
    return false;
  }
  gc::State.job_code = job;
  if (kit::Read_Text_File(State.control_file, State.file)) State.file.base = gc::Red_File_Lines();
  if (!Names_Reflection_File(State.file.lines)) {
    Box("The file " + State.control_file +
            (State.file.lines.empty() ? " is empty" : " names no reflection file (INPFIL)") +
            ": it is no Redux control file",
        true);
    gc::Reset_Control_Data();
    State.file = kit::Text_File{};
    Enable_Commands(false, false, false);
    return false;
  }
  Put_Control_Dialog();
  Enable_Commands(true, true, true);
  return true;
}

void Save() {
  if (!Get_Control_Dialog()) return;
  std::string name = Trim(gc::State.job_code).empty() ? std::string() : Trim(gc::State.job_code) + ".red";
  kit::WSelectFile("Redux Input Files (*.red) |*.red|", kit::Save_Dialog, name, "Save Redux Files");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trim(name).empty()) return;
  if (!Take_Path(name))
    return (void)Box("Save procedure was impossible for the Input Redux File! (no folder of " + name + ")",
                     true);
  Status();
  // The lines of the file read that no edit touched are written as read;
  // over the file read, after another program changed it, the user chooses
  // first. An unwritable file is reported and the dialog kept, to be saved
  // elsewhere.
  std::string error;
  switch (
      kit::Save_Read_File(State.file, State.control_file, gc::Red_File_Lines(), Red_Words, error,
                          {.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &Red_Line_Key})) {
    case kit::Saved::Written: break;
    case kit::Saved::Read_Again: Read_Control_File(); return;
    case kit::Saved::Cancelled: return;
    case kit::Saved::Failed:
      return (void)Box("Save procedure was impossible for the Input Redux File! (" + error + ")", true);
  }
  // The file names its output code by the job code now: the views follow it.
  gc::State.output_code = gc::State.job_code;
  kit::WDialogPutString(Fld_Job_Code, Trim(gc::State.job_code));
  Enable_Commands(true, true, true);
}

void Open() {
  gc::Reset_Control_Data();
  State.control_file.clear();
  State.file = kit::Text_File{};
  std::string name;
  kit::WSelectFile("Redux Input Files (*.red) |*.red|", kit::Load_Dialog, name, "Open Redux Files");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trim(name).empty()) return;
  if (!Take_Path(name)) {
    Box("Cannot Found the Input Redux File! (" + name + ")", true);
    Enable_Commands(false, false, false);
    return;
  }
  Status();
  Read_Control_File();
}

}  // namespace

void Take_Argument(const std::vector<std::string>& arguments) {
  State.separator = kit::IOsPathSeparator();
  State.system_windows = kit::IOsSystemName().rfind("WIN", 0) == 0;
  State.control_file.clear();
  State.work_directory.clear();
  gc::Reset_Control_Data();
  kit::IOsDirName(State.start_directory);
  if (!arguments.empty() && !Take_Path(kit::Argument_File(arguments[0])))
    State.control_file = kit::Argument_File(arguments[0]);
  // A job code names its control file as redux takes it: the code with ".red".
  if (std::error_code ec; !State.control_file.empty() && !fs::exists(State.control_file, ec) &&
                          fs::is_regular_file(State.control_file + ".red", ec))
    State.control_file += ".red";
  if (State.work_directory.empty()) State.work_directory = State.start_directory;
  kit::IOsVariable("QUANDREL", State.suite_folder);
}

void Open_Main_Window() {
  kit::Use_Resources(&Gredux_Resources());
  kit::WindowOpen("GUI Redux Program", 900, 760, Main_Menu);
  Status();
  kit::WDialogLoad(Dlg_Control);
  // Centred, as the viewer's dialogs are, clear of the main window's bars.
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  Enable_Commands(false, false, false);
  Put_Control_Dialog();
}

bool Read_Start_File() {
  if (State.control_file.empty()) return true;
  return Read_Control_File();
}

void Put_Control_Dialog() {
  const gc::Red_File& s = gc::State;
  kit::WDialogSelect(Dlg_Control);
  kit::WDialogPutString(Fld_Job_Code, Trim(s.job_code));
  kit::WDialogPutString(Fld_Title, Trim(s.title));
  kit::WDialogPutCheckBox(Fld_Powder, s.powder);
  kit::WDialogPutString(Fld_Cell, s.cell_given ? Trim(records::Formatted_Text(
                                                     "(3f12.6,2x,3f12.4)", {s.cell[0], s.cell[1], s.cell[2],
                                                                            s.cell[3], s.cell[4], s.cell[5]}))
                                               : std::string());
  kit::WDialogPutString(Fld_Space_Group, Trim(s.space_group));
  Put_Real(Fld_Wave, s.wave_given, s.wave, 1.0f, "(f12.5)");
  kit::WDialogPutString(Fld_Reflections, Trim(s.reflection_file));
  kit::WDialogPutOption(Fld_Layout, s.hkl_t + 1);
  Put_Matrix(Fld_Trans, s.trans_given, s.trans);
  kit::WDialogPutCheckBox(Fld_Friedel, s.friedel);
  Put_Real(Fld_Scale, s.scale_given, s.scale, 1.0f, "(g12.4)");
  kit::WDialogPutString(
      Fld_Kvec, s.kvec_given ? Trim(records::Formatted_Text("(3f10.4)", {s.kvec[0], s.kvec[1], s.kvec[2]}))
                             : std::string());
  if (!s.domain) kit::WDialogPutCheckBox(Fld_Domain, false);
  if (s.domain && s.kvec_given) kit::WDialogPutCheckBox(Fld_Domain, true);
  kit::WDialogPutCheckBox(Fld_Twin, s.twin);
  kit::WDialogPutString(Fld_Twin_Name, Trim(s.twin_name));
  kit::WDialogPutString(Fld_Diffractometer, Trim(s.diffractometer));
  kit::WDialogPutOption(Fld_Twin_Type, std::clamp(s.twin_type, 1, 4));
  kit::WDialogPutString(Fld_Twin_Spg, s.twin_spg_given ? Trim(s.twin_spg) : std::string());
  Put_Matrix(Fld_UB, s.ub_given, s.ub);
  Put_Matrix(Fld_UB_Trf, s.ub_trf_given, s.ub_trf);
  kit::WDialogPutInteger(Fld_Domains, s.n_domains);
  Grid_Rows_For(s.n_domains);
  for (int j = 1; j <= std::max(s.n_domains, 3); ++j)
    kit::WGridPutCellString(
        Fld_Grid, 1, j,
        j <= s.n_domains ? Trim(gc::Matrix_Text(s.domains[static_cast<std::size_t>(j - 1)])) : std::string());
  Twin_Controls_State(s.twin);
}

// A field's text as the control file keeps it: a longer one is cut to the
// file's width, and the user told so.
std::string Kept(int field, std::size_t width, std::string_view what) {
  std::string text;
  kit::WDialogGetKeptString(field, text, width, what, "the control file");
  return vdl::Fit(Trim(text), width);
}

bool Get_Control_Dialog() {
  gc::Red_File& s = gc::State;
  kit::WDialogSelect(Dlg_Control);
  std::string text;
  s.job_code = Kept(Fld_Job_Code, 40, "job code");
  s.title = Kept(Fld_Title, 80, "title");
  kit::WDialogGetCheckBox(Fld_Powder, s.powder);
  kit::WDialogGetString(Fld_Cell, text);
  std::vector<float> v;
  bool given = false;
  if (!gc::Read_Numbers(text, 6, v, given) || !given) {
    s.cell_given = false;
    return Refuse("Bad Cell Parameters were introduced!");
  }
  for (std::size_t i = 0; i < 6; ++i) s.cell[i] = v[i];
  s.cell_given = true;
  s.space_group = Kept(Fld_Space_Group, 60, "space group");
  if (!Take_Real(Fld_Wave, "wavelength", s.wave, s.wave_given)) return false;
  s.reflection_file = Kept(Fld_Reflections, 256, "name of the reflection file");
  int option = 1;
  kit::WDialogGetMenu(Fld_Layout, option);
  s.hkl_t = std::max(option, 1) - 1;
  if (!Take_Matrix(Fld_Trans, s.trans, s.trans_given, "Incorrect Transformation Matrix!")) return false;
  kit::WDialogGetCheckBox(Fld_Friedel, s.friedel);
  if (!Take_Real(Fld_Scale, "scale factor", s.scale, s.scale_given)) return false;
  kit::WDialogGetString(Fld_Kvec, text);
  if (!gc::Read_Numbers(text, 3, v, s.kvec_given)) return Refuse("Incorrect Propagation Vector!");
  if (s.kvec_given) {
    for (std::size_t i = 0; i < 3; ++i) s.kvec[i] = v[i];
    kit::WDialogGetCheckBox(Fld_Domain, s.domain);
  }
  bool twin = false;
  kit::WDialogGetCheckBox(Fld_Twin, twin);
  if (!twin) {
    s.twin = false;
    return true;
  }
  s.twin_name = Kept(Fld_Twin_Name, 80, "twin name");
  s.diffractometer = Kept(Fld_Diffractometer, 20, "diffractometer");
  s.twin_spg = Kept(Fld_Twin_Spg, 40, "twin space group");
  s.twin_spg_given = !s.twin_spg.empty();
  kit::WDialogGetMenu(Fld_Twin_Type, s.twin_type);
  int n = 0;
  kit::WDialogGetInteger(Fld_Domains, n);
  n = std::clamp(n, 0, gc::Max_Domains);
  for (int j = 1; j <= n; ++j) {
    kit::WGridGetCellString(Fld_Grid, 1, j, text);
    bool row_given = false;
    if (!gc::Read_Numbers(text, 9, v, row_given)) return Refuse("Bad TWIN Matrix parameters!");
    for (std::size_t i = 0; i < 9; ++i) s.domains[static_cast<std::size_t>(j - 1)][i / 3][i % 3] = v[i];
  }
  s.n_domains = n;
  if (!Take_Matrix(Fld_UB, s.ub, s.ub_given, "Bad UB Matrix parameters!")) return false;
  if (!Take_Matrix(Fld_UB_Trf, s.ub_trf, s.ub_trf_given, "Bad UB-Tranf Vector parameters!")) return false;
  s.twin = true;
  return true;
}

void Handle_Field_Change(int left, int entered) {
  gc::Red_File& s = gc::State;
  kit::WDialogSelect(Dlg_Control);
  if (left == Fld_Kvec) {
    std::string text;
    kit::WDialogGetString(Fld_Kvec, text);
    std::vector<float> v;
    bool given = false;
    s.kvec_given = gc::Read_Numbers(text, 3, v, given) && given;
  }
  Enable(Cmd_Save, true);
  Enable(Cmd_Run, true);
  if (left != entered) return;
  if (left == Fld_Domain) {
    bool on = false;
    kit::WDialogGetCheckBox(Fld_Domain, on);
    if (on && !s.kvec_given) kit::WDialogPutCheckBox(Fld_Domain, false);
  } else if (left == Fld_Twin) {
    bool on = false;
    kit::WDialogGetCheckBox(Fld_Twin, on);
    Twin_Controls_State(on);
    if (on) Grid_Rows_For(s.n_domains);
  } else if (left == Fld_Domains) {
    int v = 0;
    kit::WDialogGetInteger(Fld_Domains, v);
    v = std::clamp(v, 0, gc::Max_Domains);
    const int n = s.n_domains;
    if (v == n && v == 0) return;
    if (v < n) {
      if (v >= 3) {
        kit::WGridDeleteRows(Fld_Grid, n);
      } else {
        kit::WGridPutCellString(Fld_Grid, 1, n, "");
        kit::WGridStateCell(Fld_Grid, 1, n, 0);
        kit::WGridLabelRow(Fld_Grid, n, "");
      }
    } else {
      if (v > 3) kit::WGridRows(Fld_Grid, v);
      kit::WGridStateCell(Fld_Grid, 1, v, 1);
      kit::WGridLabelRow(Fld_Grid, v, Label(v));
    }
    s.n_domains = v;
  }
}

void Browse() {
  std::string name;
  kit::WSelectFile("Reflection Files (*.hkl) |*.hkl|*.int|", kit::Load_Dialog, name,
                   "Select Reflections Files");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trim(name).empty()) return;
  kit::WDialogSelect(Dlg_Control);
  kit::WDialogPutString(Fld_Reflections, Trim(name));
  Enable(Cmd_Save, true);
  Enable(Cmd_Run, true);
}

bool Do_Menu_Command(int command) {
  const gc::Red_File& s = gc::State;
  switch (command) {
    case Cmd_New:
      gc::Reset_Control_Data();
      State.control_file.clear();
      State.file = kit::Text_File{};
      Enable_Commands(false, false, false);
      Put_Control_Dialog();
      Status();
      break;
    case Cmd_Open: Open(); break;
    case Cmd_Save: Save(); break;
    case Cmd_Print:
      if (!State.control_file.empty()) {
        graphics::IGrHardcopyOptions(5, 2);
        graphics::IGrHardcopyOptions(101, 85);
        if (!graphics::IGrHardcopyTextFile(State.control_file)) {
          const std::string why = graphics::Print_Refusal();
          Box("The control file " + State.control_file + " could not be printed" +
                  (why.empty() ? "" : ": " + why),
              true);
        }
      }
      break;
    case Cmd_Exit: return false;
    case Cmd_Run: Run_Redux(); break;
    case Cmd_Manual: kit::WHelpSuitePage(State.system_windows ? "Help/redux.chm" : "Html/redux.html"); break;
    case Cmd_About:
      kit::WDialogLoad(Dlg_About);
      kit::WDialogPutString(Fld_Version, "Version: July - 2010");
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      kit::WDialogUnload(Dlg_About);
      break;
    case Cmd_View_Out: View_Text_File(Code_File(s.output_code, ".out")); break;
    case Cmd_View_Red: View_Text_File(Code_File(s.job_code, ".red")); break;
    case Cmd_View_Rej: View_Text_File(Code_File(s.output_code, ".rej")); break;
    case Cmd_View_Int: View_Text_File(Code_File(s.output_code, ".int")); break;
    default: break;
  }
  return true;
}

bool Handle_Message(const kit::Message& m) {
  switch (m.type) {
    case kit::Menu_Select: return Do_Menu_Command(m.value1);
    case kit::Field_Changed: Handle_Field_Change(m.value1, m.value2); break;
    case kit::Push_Button:
      if (m.value1 == Fld_Help) Do_Menu_Command(Cmd_Manual);
      if (m.value1 == Fld_Browse) Browse();
      break;
    case kit::Close_Request: return false;
    default: break;
  }
  return true;
}

void Run_Message_Loop() {
  while (Handle_Message(kit::WMessage())) {
  }
}

void Run_Session(const std::vector<std::string>& arguments) {
  const std::string redux = State.redux;
  State = Program_State{};
  State.redux = redux.empty() ? Find_Redux() : redux;
  Take_Argument(arguments);
  Open_Main_Window();
  // A control file that cannot be read is said; the window stays for
  // another.
  if (!Read_Start_File()) kit::Start_File_Not_Read(State.last_message);
  Run_Message_Loop();
}

const kit::qt::Program Windowed_Program{"gredux", "usage: gredux [code | file.red] [view options]", 1,
                                        [](const kit::qt::View_Start& start) {
                                          Run_Session(start.arguments);
                                          return 0;
                                        }};

}  // namespace gredux::gui
