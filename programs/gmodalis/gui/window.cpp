// The main window of gmodalis, its commands, the job dialog, the runs of
// modalis and the views of the job files.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "gmodalis/gui/gui.hpp"
#include "gmodalis/job/job.hpp"
#include "modalis/analysis/analysis.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace gmodalis::gui {

Program_State State;

namespace {

namespace fs = std::filesystem;
using job::Job;

std::string Trim(std::string_view s) { return vdl::Trimmed(s, vdl::Trim::Both); }

// What a name of the input file holds after its job path: its ending as
// given, ".smb" for a name without one.
std::string Ending_Of(const std::string& name, const std::string& job_path) {
  const std::string ending = name.substr(std::min(job_path.size(), name.size()));
  return ending.empty() ? ".smb" : ending;
}

// Four fifths of the screen's width or height (a Screen_ item), in pixels.
int Screen_Part(int item) { return kit::WInfoScreen(item) * 4 / 5; }

void Box(const std::string& text, bool error) {
  State.last_message = text;
  kit::WMessageBox(kit::Buttons_OK, error ? kit::Icon_Stop : kit::Icon_Information, 1, text,
                   error ? "Error Message" : "Information Message");
}

void Error(const std::string& text) {
  Box(text, true);
  Job.error = true;
}

// Whether the file opened was refused: said again, the job is not written.
bool Still_Refused() {
  if (State.refused.empty()) return false;
  Box(State.refused + "\nCorrect the file and open it again, or start a new job.", true);
  return true;
}

std::string Row_Label(int i) { return "Atom #" + std::to_string(i); }

void Label_Atom_Rows(int n) {
  kit::WGridRows(Fld_Atom_Grid, n);
  for (int i = 1; i <= n; ++i) kit::WGridLabelRow(Fld_Atom_Grid, i, Row_Label(i));
}

void Enable_Atom_Grid() {
  if (kit::WInfoField(Fld_Atom_Grid) == kit::Field_Disabled)
    kit::WDialogFieldState(Fld_Atom_Grid, kit::Field_Enabled);
}

// The folder of the input files: the suite folder and a separator.
std::string Database_Prefix() {
  const std::string suite = Trim(Job.suite_folder);
  return suite.empty() ? std::string() : suite + Job.separator;
}

const kit::Save_Words Smb_Words{.what = "input file", .title = "Modalis Gui Interface", .why = ""};

// A line the writer never writes: a comment or a blank line.
bool Own_Smb_Line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '!' || line[first] == '#';
}

std::vector<std::string> Keep_Smb_Lines(const std::vector<std::string>& as_read,
                                        const std::vector<std::string>& written_then,
                                        const std::vector<std::string>& written_now) {
  return kit::Keep_Unedited_Lines(
      as_read, written_then, written_now,
      {.own_line = &Own_Smb_Line, .same_written = nullptr, .tag = "", .key = nullptr});
}

bool Read_Job_File(const std::string& file);

// Writes the job to file, keeping the lines of the file read that no edit
// touched; over the file read, after another program changed it, the user
// chooses first (Yes reads it again). False when nothing was written.
bool Write_Job_File(const std::string& file) {
  std::string block_message, error;
  const std::vector<std::string> lines = job::Input_Lines(Job, Database_Prefix(), State.pir_loaded,
                                                          &block_message, &Keep_Smb_Lines);
  switch (kit::Save_Lines(State.file, file, lines, Smb_Words, error)) {
    case kit::Saved::Read_Again: {
      const std::string read = State.file.file, path = Job.job_path, code = Job.code;
      job::Reset_Job(Job);
      Job.job_path = path;
      Job.code = code;
      (void)Read_Job_File(read);
      return false;
    }
    case kit::Saved::Cancelled: return false;
    case kit::Saved::Failed: Box(error, true); return false;
    case kit::Saved::Written: break;
  }
  if (!block_message.empty())
    Box("The irreps from the database PIR_data could not be written: " + block_message, false);
  return true;
}

// Whether the file names the job's space group (a SPGR or GEN line, which
// every job written here holds): an empty file, or another program's
// whose lines share a keyword or two with a job (ATOM), holds no job.
bool Holds_Job_Lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string text = Trim(line);
    const std::string word = vdl::strings::Upper_Copy(text.substr(0, text.find_first_of(" \t\r")));
    if (word == "SPGR" || word == "GEN") return true;
  }
  return false;
}

// Reads the input file into the job and the dialog: false, said in a box,
// when it cannot be read, holds no job or a line of it is refused.
bool Read_Job_File(const std::string& file) {
  if (const std::string why = kit::Unreadable_File(file); !why.empty()) {
    Box(why, true);
    return false;
  }
  if (!kit::Read_Text_File(file, State.file)) {
    Box("The file " + file + " cannot be read", true);
    return false;
  }
  // A keyword followed by a character that shows as a blank (a no-break
  // space) is refused naming its line, never passed over.
  for (std::size_t i = 0; i < State.file.lines.size(); ++i) {
    const std::string text = Trim(State.file.lines[i]);
    const std::string word = vdl::strings::Upper_Copy(text.substr(0, text.find_first_of(" \t\r")));
    if (!vdl::strings::Glued_Keyword(word, modalis::analysis::Input_Keywords()).empty()) {
      Box(vdl::Trimmed(vdl::strings::Unknown_Keyword(file, static_cast<std::int32_t>(i + 1), word,
                                                     modalis::analysis::Input_Keywords()),
                       vdl::Trim::Both),
          true);
      State.file = kit::Text_File{};
      return false;
    }
  }
  if (!Holds_Job_Lines(State.file.lines)) {
    Box("The file " + file +
            (State.file.lines.empty() ? " is empty" : " names no space group (SPGR or GEN)") +
            ": it is no input file of Modalis",
        true);
    State.file = kit::Text_File{};
    return false;
  }
  std::string message;
  State.refused.clear();
  const bool read = job::Read_Input_Lines(State.file.lines, file, Job, message);
  if (!read) {
    State.refused = message;
    Box(message, true);
  }
  Fill_Main_Dialog();
  return read;
}

void Select_Input_File() {
  std::string name;
  kit::WSelectFile("Modalis Input File|*.smb|", kit::Load_Dialog | kit::Dir_Change, name,
                   "Modalis Gui Interface");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trim(name).empty()) return;
  job::Take_File_Name(name, Job.separator, Job.job_path, Job.code);
  State.input_ending = Ending_Of(name, Job.job_path);
  (void)Load_Input_File();
}

void Select_Working_Directory() {
  std::string folder = Job.working_directory;
  kit::WSelectDir(folder, "Select Working Directory");
  if (kit::WInfoCommonDialog() == kit::Common_OK && !Trim(folder).empty()) {
    kit::WClearError();
    kit::IOsDirChange(folder);
    if (kit::WInfoError() == kit::Err_None)
      Job.working_directory = folder;
    else
      Box("The folder " + folder + " cannot be the working directory", true);
  }
  kit::WDialogSelect(Dlg_Main);
  kit::WDialogPutString(Fld_Directory, Job.working_directory);
}

std::string Find_Modalis() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const fs::path me(std::string(self, static_cast<std::size_t>(n)));
    for (const fs::path& p :
         {me.parent_path() / "modalis", me.parent_path().parent_path() / "modalis" / "modalis"})
      if (std::error_code ec; fs::exists(p, ec)) return p.string();
  }
  return "modalis";
}

// The code the job's files are named by.
std::string File_Code() { return Trim(Job.code).empty() ? Job.job_path : Job.code; }

// The job file with an extension.
std::string Job_File(const std::string& extension) { return File_Code() + "." + extension; }

// The input file: the code with the ending of the name it was read or
// saved by.
std::string Input_File() { return File_Code() + State.input_ending; }

}  // namespace

std::string Take_Argument(const std::vector<std::string>& arguments) {
  const std::string system = kit::IOsSystemName();
  Job.system_word = system.rfind("WIN", 0) == 0 ? "WIND" : system.rfind("LIN", 0) == 0 ? "LINU" : "MACO";
  Job.separator = kit::IOsPathSeparator();
  Job.job_path.clear();
  Job.code.clear();
  if (arguments.empty()) return {};
  const std::string arg = kit::Argument_File(arguments[0]);
  // npos + 1 is 0: the whole argument is the name.
  const std::size_t name = std::max(arg.rfind(Job.separator) + 1, arg.rfind('/') + 1);
  // A name without an extension names no input file: said, never passed
  // over (gmodalis -- -h is the file "-h").
  if (arg.find('.', name) == std::string::npos)
    return "The input file " + arg + " is named without its extension: give it with its extension (job.smb)";
  job::Take_File_Name(arg, Job.separator, Job.job_path, Job.code);
  State.input_ending = Ending_Of(arg, Job.job_path);
  return {};
}

void Open_Main_Window() {
  kit::Use_Resources(&Gmodalis_Resources());
  // The kit's default size, 80 per cent of the screen each way.
  kit::WindowOpen("Modalis Gui Interface", Screen_Part(kit::Screen_Width), Screen_Part(kit::Screen_Height),
                  Main_Menu);
  kit::WindowToolbar(1, Main_Toolbar);
  kit::WindowOutStatusBar(1, "Representation analysis of magnetic structures");
  kit::IOsVariable("QUANDREL", Job.suite_folder);
  kit::WDialogLoad(Dlg_Main);
  // Centred, as the viewer's dialogs are, clear of the main window's bars.
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  kit::WDialogPutRadioButton(Fld_Polar);
  kit::WDialogPutCheckBox(Fld_Short, true);
  kit::WGridLabelRow(Fld_K, 1, "K-Vector");
  // A new dialog shows k = 0, so a job can be saved without typing it.
  for (int c = 1; c <= 3; ++c) kit::WGridPutCellReal(Fld_K, c, 1, 0.0, "(f9.5)");
  Label_Atom_Rows(3);
  kit::WDialogFieldState(Fld_Atom_Grid, kit::Field_Disabled);
}

void Fill_Main_Dialog() {
  kit::WDialogSelect(Dlg_Main);
  kit::WDialogPutString(Fld_Code, Job.code);
  kit::IOsDirName(Job.working_directory);
  kit::WDialogPutString(Fld_Directory, Job.working_directory);
  kit::WDialogPutString(Fld_Title, Trim(Job.title));
  kit::WDialogPutString(Fld_Space_Group, Trim(Job.space_group));
  for (int c = 1; c <= 3; ++c)
    kit::WGridPutCellReal(Fld_K, c, 1, Job.k[static_cast<std::size_t>(c - 1)], "(f9.5)");
  kit::WDialogPutString(Fld_Zone, Trim(Job.zone_label));
  kit::WDialogPutRadioButton(Job.polar == 1 ? Fld_Polar : Fld_Axial);
  kit::WDialogPutCheckBox(Fld_Full_Pir, Job.full_pir == 1);
  kit::WDialogPutCheckBox(Fld_Extended, Job.extended == 1);
  kit::WDialogPutCheckBox(Fld_Short, Job.short_output == 1);
  kit::WDialogPutInteger(Fld_Atoms, Job.atom_count);
  kit::WDialogPutCheckBox(Fld_In_Cell, Job.in_cell == 1);
  kit::WDialogPutCheckBox(Fld_Sublattices, Job.sublattices == 1);
  const int n = std::clamp(Job.atom_count, 0, job::Max_Atoms);
  if (n == 0) {
    kit::WDialogFieldState(Fld_Atom_Grid, kit::Field_Disabled);
    return;
  }
  Enable_Atom_Grid();
  Label_Atom_Rows(n);
  for (int i = 1; i <= n; ++i) {
    const job::Atom& a = Job.atoms[static_cast<std::size_t>(i - 1)];
    kit::WGridPutCellString(Fld_Atom_Grid, 1, i, vdl::Fit(a.name, 4));
    kit::WGridPutCellReal(Fld_Atom_Grid, 2, i, a.x, "(f9.5)");
    kit::WGridPutCellReal(Fld_Atom_Grid, 3, i, a.y, "(f9.5)");
    kit::WGridPutCellReal(Fld_Atom_Grid, 4, i, a.z, "(f9.5)");
  }
}

void Read_Main_Dialog() {
  Job.error = false;
  kit::WClearError();
  kit::WDialogSelect(Dlg_Main);
  std::string text;
  kit::WDialogGetString(Fld_Code, text);
  const bool code_failed = kit::WInfoError() != kit::Err_None;
  // The code names the job's files whole: one cut to a length would name
  // another file.
  Job.code = text;
  if (code_failed || Trim(Job.code).empty())
    Error("Codefil isn't defined, please enter a code for files!");
  else if (!job::Code_In_Working_Folder(Job.code, Job.separator))
    Error("The code of files " + Job.code +
          " names no file of the working directory: give a name without folders or \"..\"");
  kit::WDialogGetString(Fld_Directory, text);
  Job.working_directory = Trim(text);
  if (!Job.working_directory.empty()) kit::IOsDirChange(Job.working_directory);
  kit::WClearError();
  kit::WDialogGetKeptString(Fld_Title, text, job::Title_Width, "title", "the input file");
  Job.title = vdl::Fit(Trim(text), job::Title_Width);
  kit::WClearError();
  kit::WDialogGetKeptString(Fld_Space_Group, text, job::Group_Width, "space group", "the input file");
  if (kit::WInfoError() != kit::Err_None) Error("Space Group isn't defined");
  Job.space_group = vdl::Fit(Trim(text), job::Group_Width);
  // A value that does not read keeps the record's, and the message names
  // the cell and what was typed.
  bool k_failed = false;
  for (int c = 1; c <= 3; ++c) {
    float v = 0;
    kit::WGridGetCellReal(Fld_K, c, 1, v);
    if (kit::WInfoError() == kit::Err_None)
      Job.k[static_cast<std::size_t>(c - 1)] = v;
    else
      k_failed = true;
  }
  if (k_failed) Error("K-Vector isn't defined\n" + kit::Unread_Value());
  kit::WDialogGetString(Fld_Zone, text);
  if (kit::WInfoError() != kit::Err_None) Error("Brillouin zone isn't defined");
  Job.zone_label = vdl::Fit(
      kit::Kept_Text(vdl::strings::Upper_Copy(Trim(text)), 2, "zone label", "the input file"), 2);
  int which = 1;
  kit::WDialogGetRadioButton(Fld_Polar, which);
  Job.polar = which == 1 ? 1 : 0;
  bool on = false;
  kit::WDialogGetCheckBox(Fld_Full_Pir, on);
  Job.full_pir = on ? 1 : 0;
  kit::WDialogGetCheckBox(Fld_Extended, on);
  Job.extended = on ? 1 : 0;
  kit::WDialogGetCheckBox(Fld_Short, on);
  Job.short_output = on ? 1 : 0;
  kit::WClearError();
  kit::WDialogGetCheckBox(Fld_In_Cell, on);
  Job.in_cell = on ? 1 : 0;
  kit::WDialogGetCheckBox(Fld_Sublattices, on);
  Job.sublattices = on ? 1 : 0;
  int n = 0;
  kit::WDialogGetInteger(Fld_Atoms, n);
  Job.atom_count = std::clamp(n, 0, job::Max_Atoms);
  kit::WClearError();
  bool atoms_failed = false;
  for (int i = 1; i <= Job.atom_count; ++i) {
    job::Atom& a = Job.atoms[static_cast<std::size_t>(i - 1)];
    kit::WGridGetCellString(Fld_Atom_Grid, 1, i, text);
    // A species that was the name follows a renamed atom.
    if (Trim(a.species) == Trim(a.name)) a.species.clear();
    a.name = vdl::Fit(Trim(text), 4);
    for (const auto& [column, value] : {std::pair{2, &a.x}, {3, &a.y}, {4, &a.z}}) {
      float v = 0;
      kit::WGridGetCellReal(Fld_Atom_Grid, column, i, v);
      if (kit::WInfoError() == kit::Err_None)
        *value = v;
      else
        atoms_failed = true;
    }
  }
  if (atoms_failed) Error("Maybe some cells on Atoms informations aren't defined\n" + kit::Unread_Value());
}

void Update_Atom_Rows() {
  kit::WDialogSelect(Dlg_Main);
  int n = 0;
  kit::WDialogGetInteger(Fld_Atoms, n);
  n = std::clamp(n, 0, job::Max_Atoms);
  if (n == 0) {
    kit::WGridRows(Fld_Atom_Grid, 3);
    kit::WDialogFieldState(Fld_Atom_Grid, kit::Field_Disabled);
    return;
  }
  Enable_Atom_Grid();
  Label_Atom_Rows(n);
}

bool Load_Input_File() {
  const std::string path = Job.job_path, code = Job.code;
  if (Trim(path).empty()) return true;
  // The job is worked on in the folder of its file: its saves, runs and
  // views are those of the file read, not of one of its code in the
  // folder the program started in.
  if (path.size() > code.size() && path.compare(path.size() - code.size(), code.size(), code) == 0) {
    const std::string folder = path.substr(0, path.size() - code.size());
    kit::WClearError();
    kit::IOsDirChange(folder);
    if (kit::WInfoError() != kit::Err_None) {
      Box("The folder " + folder + " of the input file cannot be entered", true);
      return false;
    }
    Job.job_path = code;
  }
  return Read_Job_File(Input_File());
}

void Write_Input_File() { (void)Write_Job_File(Input_File()); }

void Write_Input_File_As() {
  std::string name;
  kit::WSelectFile("Modalis Input File|*.smb|", kit::Save_Dialog, name, "Modalis Gui Interface");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trim(name).empty()) return;
  std::string path, code;
  job::Take_File_Name(name, Job.separator, path, code);
  // The chosen folder becomes the working directory, so the code names the
  // file there and the views and runs that follow find it.
  const std::string folder = path.substr(0, path.size() - code.size());
  if (!folder.empty()) {
    kit::WClearError();
    kit::IOsDirChange(folder);
    if (kit::WInfoError() != kit::Err_None) {
      Box("The folder " + folder + " cannot be the working directory: nothing is written", true);
      return;
    }
  }
  if (code.empty()) return;
  Job.job_path = code;
  Job.code = code;
  kit::IOsDirName(Job.working_directory);
  kit::WDialogSelect(Dlg_Main);
  kit::WDialogPutString(Fld_Code, Job.code);
  kit::WDialogPutString(Fld_Directory, Job.working_directory);
  State.input_ending = Ending_Of(name, path);
  (void)Write_Job_File(Input_File());
}

namespace {

// What modalis said of the job it refused: the last message of its listing
// (from its last " => " line on, the line it quotes and the caret under it
// too), with the lines it names those of the file as the user read it
// (as_read); empty when the listing holds none.
std::string Modalis_Refusal(const std::string& listing, const std::vector<std::string>& as_read) {
  std::vector<std::string> lines, written;
  if (records::Read_Text_Lines(listing, lines) != records::Ok ||
      records::Read_Text_Lines(Input_File(), written) != records::Ok)
    return {};
  std::size_t last = lines.size();
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (vdl::Trimmed(lines[k], vdl::Trim::Leading).rfind("=> ", 0) == 0) last = k;
  std::string said;
  for (std::size_t k = last; k < lines.size(); ++k)
    if (const std::string l = vdl::Trimmed(lines[k], vdl::Trim::Trailing); !l.empty())
      said += (said.empty() ? "" : "\n") + l;
  return job::Message_As_Read(said, written, as_read);
}

}  // namespace

bool Run_Modalis(const std::vector<std::string>& as_read) {
  const std::string argument = File_Code();
  // Modalis reads the job of a code from its .smb file: a job read or
  // saved by another name is not what it would read.
  if (Input_File() != Job_File("smb")) {
    Box("Modalis reads the job " + argument + " from \"" + Job_File("smb") +
            "\", not from its input file \"" + Input_File() + "\": the job is not run (save it as " +
            Job_File("smb") + " to run it)",
        true);
    return false;
  }
  const std::string results = argument + ".bsr";
  std::error_code ec;
  const bool had = fs::exists(results, ec);
  const fs::file_time_type before = had ? fs::last_write_time(results, ec) : fs::file_time_type{};
  kit::WCursorShape(kit::Cursor_Wait);
  kit::WClearError();
  kit::IOsCommand(kit::Suite_Start({State.modalis}, {argument}), kit::Process_Wait | kit::Process_Hidden);
  const int error = kit::WInfoError();
  const int status = kit::IOsCommandStatus();
  kit::WCursorShape(kit::Cursor_Arrow);
  if (error != kit::Err_None) {
    Box("Modalis could not be started (" + State.modalis + ")", true);
    return false;
  }
  if (status != 0) {
    // Its reason, when this run wrote it, with the lines of the file the
    // user wrote: the job written for modalis holds lines of its own.
    const bool written = fs::exists(results, ec) && (!had || fs::last_write_time(results, ec) != before);
    const std::string why = written ? Modalis_Refusal(results, as_read) : std::string();
    Box("Modalis ended in error (exit status " + std::to_string(status) + ") on the input file " + argument +
            ".smb" + (why.empty() ? std::string() : ":\n" + why),
        true);
    return false;
  }
  // An older listing of that name is no result of this run.
  if (!fs::exists(results, ec) || (had && fs::last_write_time(results, ec) == before)) {
    Box("Modalis wrote no results (" + results + ")", true);
    return false;
  }
  return true;
}

void View_Job_File(const std::string& extension) {
  const std::string file = extension == "smb" ? Input_File() : Job_File(extension);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    Box("The file " + file + " does not exist!", false);
    return;
  }
  kit::Child_Options o;
  const int window = kit::WindowOpenChild("Modalis Text Editor", o);
  if (window < 0) return;
  kit::WEditFile(file, {});
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
  }
  kit::WindowCloseChild(window);
}

void Show_Help() {
  kit::WHelpSuitePage(Job.system_word == "WIND" ? "Help/modalis.chm" : "Html/modalis.html");
}

bool Do_Command(int command) {
  switch (command) {
    case Cmd_New:
      job::Reset_Job(Job);
      State.input_ending = ".smb";
      State.file = kit::Text_File{};
      State.refused.clear();
      Fill_Main_Dialog();
      break;
    case Cmd_Open:
      job::Reset_Job(Job);
      Select_Input_File();
      break;
    case Cmd_Save:
      Read_Main_Dialog();
      if (!Job.error && !Still_Refused()) Write_Input_File();
      break;
    case Cmd_Save_As:
      Read_Main_Dialog();
      if (!Job.error && !Still_Refused()) Write_Input_File_As();
      break;
    case Cmd_Run:
      Read_Main_Dialog();
      if (!Job.error && !Still_Refused()) {
        // The lines as the user read or last saved them, which modalis's
        // refusal names.
        const std::vector<std::string> as_read = State.file.lines;
        State.last_run_failed = !(Write_Job_File(Input_File()) && Run_Modalis(as_read));
        if (!State.last_run_failed) View_Job_File("bsr");
      } else {
        State.last_run_failed = true;
      }
      break;
    case Cmd_View_Bsr:
    case Cmd_Results: View_Job_File("bsr"); break;
    case Cmd_View_Qd: View_Job_File("qd"); break;
    case Cmd_Edit_Input: View_Job_File("smb"); break;
    case Cmd_Help: Show_Help(); break;
    case Cmd_Exit:
    case Cmd_Exit_File: return false;
    default: break;
  }
  return true;
}

bool Handle_Message(const kit::Message& m) {
  switch (m.type) {
    case kit::Menu_Select: return Do_Command(m.value1);
    case kit::Push_Button:
      if (m.value1 == Fld_Help)
        Show_Help();
      else
        Select_Working_Directory();
      break;
    case kit::Field_Changed:
      if (m.value2 == Fld_Atoms || m.value1 == Fld_Atoms) Update_Atom_Rows();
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

int Run_Session(const std::vector<std::string>& arguments) {
  const std::string modalis = State.modalis;
  State = Program_State{};
  State.modalis = modalis.empty() ? Find_Modalis() : modalis;
  Job = job::Smb_Job{};
  const std::string unnamed = Take_Argument(arguments);
  Open_Main_Window();
  if (!unnamed.empty()) {
    Box(unnamed, true);
    kit::Start_File_Not_Read(unnamed);
  } else if (!Load_Input_File()) {
    kit::Start_File_Not_Read(State.last_message);
  }
  kit::WMessageEnable(kit::Field_Changed, true);
  Run_Message_Loop();
  kit::WMessageEnable(kit::Field_Changed, false);
  return State.last_run_failed ? 1 : 0;
}

const kit::qt::Program Windowed_Program{
    "gmodalis", "usage: gmodalis [file.smb] [view options]\n       gmodalis -dialogue", 1,
    [](const kit::qt::View_Start& start) { return Run_Session(start.arguments); }};

}  // namespace gmodalis::gui
