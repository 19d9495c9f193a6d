// The toolbar's main window, its menu states and its message loop.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"
#include "vdl/common/text.hpp"

namespace qdtoolbar::gui {

namespace tb = toolbar;

namespace {

int editor_handle = -1;

void Show_Message(std::string_view title, std::string_view text) {
  const int icon = title == "Error Message" ? kit::Icon_Stop : kit::Icon_Information;
  kit::WMessageBox(kit::Buttons_OK, icon, 1, text, title);
}

bool Choose_Data_File(std::string& path) {
  path.clear();
  kit::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                   kit::Load_Dialog | kit::Dir_Change, path, "Select data file");
  return kit::WInfoCommonDialog() == kit::Common_OK && !path.empty();
}

void Show_Job() {
  const tb::Toolbar_Settings& s = tb::Settings();
  kit::WindowOutStatusBar(2, tb::Shorten_Directory(s.working_directory));
  kit::WindowOutStatusBar(4, s.job_code);
  kit::WindowOutStatusBar(6, s.job_type);
}

// The outside editor on the file (one argument), its command on the
// standard output; else the internal editor, which keeps the file it has
// open while its window is there.
void Edit_Text_File(const std::string& file) {
  const tb::Toolbar_Settings& s = tb::Settings();
  if (!tb::Split_Words(s.editor_command).empty()) {
    const std::vector<std::string> argv = tb::Launch_Argv(
        s.editor_command, file.empty() ? std::vector<std::string>{} : std::vector{file}, false);
    std::string line;
    for (const std::string& w : argv) line += (line.empty() ? "" : " ") + w;
    records::Write_Record(6, "Prog_Editor: " + line);
    records::Flush_All();
    tb::Start_Argv(argv, tb::Launch_Go_On);
    return;
  }
  if (editor_handle >= 0) return;
  editor_handle = kit::WindowOpenChild("Quandrel Suite Editor");
  if (editor_handle < 0) return;
  kit::WEditFile(file);
}

// Asks for a script or program and starts it after the console prefix's
// words, the name one argument. Browse leaves the current directory, so the
// run starts in the working directory.
void Run_Script_Dialog() {
  kit::WDialogLoad(Script_Dialog);
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    const int button = kit::WInfoDialog(kit::Exit_Button);
    if (button == Script_Browse) {
      std::string name;
      kit::WSelectFile("Programs/Scripts files|*.exe;*;*.bat|", kit::Load_Dialog, name,
                       "Select Script/Program");
      if (kit::WInfoCommonDialog() == kit::Common_OK && !name.empty())
        kit::WDialogPutString(Script_Name, name.substr(0, 512));
      continue;
    }
    if (button == 1) {
      std::string name;
      kit::WDialogGetString(Script_Name, name);
      kit::WDialogUnload(Script_Dialog);
      tb::Run_Script(name);
      return;
    }
    break;  // Cancel or the close box
  }
  kit::WDialogUnload(Script_Dialog);
}

bool On_Top(const tb::Toolbar_Settings& s) { return s.behaviour_mode.rfind("onTop", 0) == 0; }

void Show_About_Box() {
  kit::WDialogLoad(About_Dialog);
  kit::WDialogPutString(About_Version, "qdtoolbar (3.00)");
  kit::WDialogPutString(About_Date, "June-2015");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogUnload(About_Dialog);
}

const kit::Save_Words Dims_Words{.what = "dimension file", .title = "Setting the dimensions", .why = ""};

// Shows the dimension file's limits and factor; OK writes them back as the
// kit saves a settings file: the lines no value changed stay as read
// (their ends included), a line without room for its number is kept and
// named, a change on disk since the dialog opened is asked about, and a
// link in the file's place is replaced, the file it leads to kept.
void Set_Dimensions_Dialog() {
  const std::string& file = tb::Settings().dim_file;
  kit::Finish_Cut_Save(file);
  const tb::Dimensions d = tb::Read_Dimensions(file);
  kit::Text_File read;
  if (kit::Read_Text_File(file, read)) read.base = tb::Dimension_Lines(d, d.values, d.factor, nullptr);
  if (!d.unread.empty()) {
    std::string text;
    for (const std::string& u : d.unread) text += (text.empty() ? "" : "\n") + u;
    Show_Message("Information Message", text);
  }
  kit::WDialogLoad(Dims_Dialog);
  for (int k = 0; k < 4; ++k) kit::WDialogPutInteger(Dims_First_Field + k, d.values[k]);
  kit::WDialogPutReal(Dims_Factor, d.factor, "(F6.3)");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  // A field that is not a number is refused by name: the file is not
  // written with a 0 or an undefined value in its place.
  static constexpr const char* Names[5] = {"maximum number of data points", "maximum number of reflections",
                                           "maximum number of free parameters",
                                           "maximum number of reflections for a point", "window size factor"};
  int refused = -1;  // the first field that does not read
  int values[4];
  for (int k = 0; k < 4; ++k) {
    kit::WClearError();
    kit::WDialogGetInteger(Dims_First_Field + k, values[k]);
    if (kit::WInfoError() != kit::Err_None && refused < 0) refused = k;
  }
  double factor = d.factor;
  kit::WClearError();
  kit::WDialogGetReal(Dims_Factor, factor);
  if (kit::WInfoError() != kit::Err_None && refused < 0) refused = 4;
  std::string typed;
  if (refused >= 0) kit::WDialogGetString(refused == 4 ? Dims_Factor : Dims_First_Field + refused, typed);
  kit::WDialogUnload(Dims_Dialog);
  if (!ok) return;
  if (refused >= 0) {
    Show_Message("Error Message", std::string("The ") + Names[refused] + ", '" +
                                      vdl::Trimmed(typed, vdl::Trim::Both) + "', is not a number: " + file +
                                      " is not changed");
    return;
  }
  std::vector<std::string> kept;
  std::string why;
  switch (
      kit::Save_Settings_File(read, file, tb::Dimension_Lines(d, values, factor, &kept), Dims_Words, why)) {
    case kit::Saved::Written: break;
    case kit::Saved::Failed: Show_Message("Error Message", why); return;
    // Both files kept, or the other program's file kept and the values
    // typed here dropped: nothing of this dialog was written.
    case kit::Saved::Cancelled:
    case kit::Saved::Read_Again: return;
  }
  if (!kept.empty()) {
    std::string lines;
    for (const std::string& k : kept) lines += (lines.empty() ? "" : ", ") + k;
    Show_Message("Information Message",
                 "No room for the new value in " + lines + " of " + file + ": kept as it was");
  }
}

// The follow-up check boxes and their flags.
const std::pair<int, bool tb::Toolbar_Settings::*> Flag_Boxes[6] = {
    {Set_Densyn, &tb::Toolbar_Settings::run_densyn},
    {Set_Plotter2006, &tb::Toolbar_Settings::run_plotter2006},
    {Set_Plotter, &tb::Toolbar_Settings::run_plotter},
    {Set_Viewer, &tb::Toolbar_Settings::run_viewer},
    {Set_Vesta, &tb::Toolbar_Settings::run_vesta},
    {Set_Console, &tb::Toolbar_Settings::use_console_refinement}};

// Takes the dialog's fields into the settings (OK and Save settings).
void Take_Settings_Fields() {
  tb::Toolbar_Settings& s = tb::Settings();
  kit::WDialogGetString(Set_Editor, s.editor_command);
  kit::WDialogGetString(Set_Browser, s.browser_command);
  kit::WDialogGetString(Set_Vesta_Path, s.vesta_program);
  if (s.platform == "WIND")
    s.pdf_viewer.clear();
  else
    kit::WDialogGetString(Set_Pdf, s.pdf_viewer);
  kit::WDialogGetString(Set_Ps, s.ps_viewer);
  s.tools.clear();
  for (int k = 0; k < 3; ++k) {
    tb::Tool_Entry t;
    kit::WDialogGetString(Set_Tool_Path[k], t.program);
    kit::WDialogGetString(Set_Tool_Label[k], t.label);
    while (!t.program.empty() && t.program.back() == ' ') t.program.pop_back();
    if (t.program.empty()) continue;
    t.program.resize(std::min<std::size_t>(t.program.size(), 80));
    t.label.resize(std::min<std::size_t>(t.label.size(), 20));
    s.tools.push_back(t);
  }
  Update_Tool_Menu();
  kit::WDialogGetString(Set_Prefix, s.console_prefix);
  bool on = false;
  kit::WDialogGetCheckBox(Set_On_Top, on);
  s.behaviour_mode = on ? "onTop" : "Expose";
  kit::WindowOnTop(on);
  for (const auto& [field, flag] : Flag_Boxes) kit::WDialogGetCheckBox(field, s.*flag);
  s.refinement_program = s.use_console_refinement ? "qd2k" : "wqd2k";
  Update_Availability();
}

// Every setting of tqd.set in one dialog. Browse fills its field only; the
// settings change at OK or Save settings, so Cancel leaves them all.
void Run_Settings_Dialog() {
  const tb::Toolbar_Settings& s = tb::Settings();
  kit::WDialogLoad(Settings_Dialog);
  kit::WDialogPutString(Set_Editor, s.editor_command);
  kit::WDialogPutString(Set_Browser, s.browser_command);
  kit::WDialogPutString(Set_Vesta_Path, s.vesta_program);
  if (s.platform == "WIND") {
    kit::WDialogFieldState(Set_Pdf, kit::Field_Disabled);
    kit::WDialogFieldState(Browse_Pdf, kit::Field_Disabled);
  } else {
    kit::WDialogPutString(Set_Pdf, s.pdf_viewer);
  }
  kit::WDialogPutString(Set_Ps, s.ps_viewer);
  for (std::size_t k = 0; k < 3; ++k) {
    kit::WDialogPutString(Set_Tool_Path[k], k < s.tools.size() ? s.tools[k].program : "");
    kit::WDialogPutString(Set_Tool_Label[k], k < s.tools.size() ? s.tools[k].label : "");
  }
  kit::WDialogPutCheckBox(Set_On_Top, On_Top(s));
  for (const auto& [field, flag] : Flag_Boxes) kit::WDialogPutCheckBox(field, s.*flag);
  kit::WDialogPutString(Set_Prefix, s.console_prefix);
  const std::vector<std::tuple<int, int, std::string>> browse = {
      {Browse_Editor, Set_Editor, "Select editor program"},
      {Browse_Browser, Set_Browser, "Select browser program"},
      {Browse_Ps, Set_Ps, "Select PostScript viewer program"},
      {Browse_Vesta, Set_Vesta_Path, "Select VESTA program"},
      {Browse_Pdf, Set_Pdf, "Select PDF viewer program"},
      {Browse_Tool[0], Set_Tool_Path[0], "Select external program #1"},
      {Browse_Tool[1], Set_Tool_Path[1], "Select external program #2"},
      {Browse_Tool[2], Set_Tool_Path[2], "Select external program #3"}};
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    const int button = kit::WInfoDialog(kit::Exit_Button);
    if (button == 1 || button == Set_Save) {
      Take_Settings_Fields();
      if (button == 1) break;
      const std::string why = Write_Settings();
      Show_Message(
          why.empty() ? "Information Message" : "Error Message",
          why.empty() ? " Preferences have been saved in " + s.settings_file + " setting file" : why);
      continue;
    }
    bool handled = false;
    for (const auto& [id, field, title] : browse)
      if (id == button) {
        handled = true;
        if (id == Browse_Pdf && s.platform == "WIND") break;
        std::string name;
        kit::WDialogGetString(field, name);
        kit::WSelectFile("Programs files|*.exe;*|", kit::Load_Dialog, name, title);
        if (kit::WInfoCommonDialog() == kit::Common_OK && !name.empty())
          kit::WDialogPutString(field, id == Browse_Tool[0] || id == Browse_Tool[1] || id == Browse_Tool[2]
                                           ? name.substr(0, 80)
                                           : name);
      }
    if (!handled) break;  // Cancel or the close box
  }
  kit::WDialogUnload(Settings_Dialog);
}

void Save_Settings() {
  // Without a settings folder the settings were said to stay in memory.
  if (tb::Settings().settings_file.empty()) return;
  const std::string why = Write_Settings();
  if (!why.empty()) Show_Message("Error Message", why);
}

void Select_Job(std::string_view filter) {
  std::string path;
  kit::WSelectFile(filter, kit::Load_Dialog | kit::Dir_Change, path, "Select Quandrel Suite Files");
  if (kit::WInfoCommonDialog() != kit::Common_OK || path.empty()) return;
  if (tb::Set_Job_From_Path(path)) Show_Job();
}

// The caption of a menu item as the resources give it (tools: their label).
std::string Caption(int id) {
  const std::vector<tb::Tool_Entry>& tools = tb::Settings().tools;
  const int ids[3] = {40117, 40112, 40114};
  for (std::size_t k = 0; k < 3; ++k)
    if (id == ids[k]) return k < tools.size() ? tools[k].label : std::string();
  for (const kit::Menu_Resource& m : Resources().menus)
    for (const kit::Menu_Entry& e : m.entries)
      if (e.id == id) return e.text;
  return {};
}

// The model's programs start through the view, which keeps the window
// painting while it waits for one; its documents open by the kit's help
// call.
int Start_In_View(const std::vector<std::string>& argv, bool wait) {
  kit::WClearError();
  kit::IOsCommand(argv, wait ? kit::Process_Wait : 0);
  if (kit::WInfoError() == kit::Err_Command) return -1;
  return wait ? kit::IOsCommandStatus() : 0;
}

void Open_Help_File(const std::string& path) { kit::WHelpFile(path); }

}  // namespace

void Open_Main_Window() {
  // A new main window has no editor window yet.
  editor_handle = -1;
  os::Set_Start_Routine(Start_In_View);
  tb::Set_Document_Opener(Open_Help_File);
  kit::WindowOpen("Quandrel Suite ToolBar", 1024, 1, Main_Menu);
  kit::WindowToolbar(1, Main_Toolbar);
  kit::WindowOutStatusBar(1, "Working Directory:");
  kit::WindowOutStatusBar(3, "Code File:");
  kit::WindowOutStatusBar(5, "Type:");
  kit::WindowOutStatusBar(7, "Date:");
  const std::time_t now = std::time(nullptr);
  char date[16];
  std::strftime(date, sizeof date, "%d/%m/%Y", std::localtime(&now));
  kit::WindowOutStatusBar(8, date);
  Show_Job();
}

void Update_File_Type_Menu() {
  std::string here;
  kit::IOsDirName(here);
  for (const File_Type_Item& f : File_Type_Items())
    kit::WMenuSetState(f.command, kit::Item_Enabled, kit::IOsDirCount(here, f.pattern) > 0 ? 1 : 0);
}

void Update_Tool_Menu() {
  const std::vector<tb::Tool_Entry>& tools = tb::Settings().tools;
  const int ids[3] = {40117, 40112, 40114};
  for (std::size_t k = 0; k < 3; ++k) {
    const bool defined = k < tools.size();
    kit::WMenuSetString(ids[k], defined ? tools[k].label : "---- Not Defined ----");
    kit::WMenuSetState(ids[k], kit::Item_Enabled, defined ? 1 : 0);
  }
  kit::WMenuSetState(Popup_Tools, kit::Item_Enabled, tools.empty() ? 0 : 1);
}

void Update_Availability() {
  std::vector<int> commands = Launch_Commands();
  for (int id : {40117, 40112, 40114})
    if (!tb::Command_Program(id).empty()) commands.push_back(id);
  for (int id : commands) {
    const std::string program = tb::Command_Program(id);
    if (program.empty()) {
      kit::WMenuSetState(id, kit::Item_Enabled, 0);
      continue;
    }
    if (tb::Program_Available(program)) {
      kit::WMenuSetState(id, kit::Item_Enabled, 1);
      if (const std::string caption = Caption(id); !caption.empty()) kit::WMenuSetString(id, caption);
      continue;
    }
    kit::WMenuSetState(id, kit::Item_Enabled, 0);
    const std::vector<std::string> words = tb::Split_Words(program);
    kit::WMenuSetString(id, std::filesystem::path(words.empty() ? program : words[0]).filename().string() +
                                " is not installed");
  }
  // A help document that is not there, and a web page without a browser.
  for (int id : tb::Help_Commands()) {
    tb::Help_Target help;
    tb::Help_Document(id, help);
    std::string why;
    if (help.route == tb::Help_Route::Browser) {
      const std::vector<std::string> browser = tb::Split_Words(tb::Settings().browser_command);
      if (browser.empty())
        why = "No browser is set";
      else if (tb::Find_Program(browser[0]).empty())
        why = std::filesystem::path(browser[0]).filename().string() + " is not installed";
    } else {
      std::filesystem::path page = help.path;
      // The kit opens a compiled help file's HTML page.
      if (page.extension() == ".chm") page.replace_extension(".html");
      std::error_code ec;
      if (!std::filesystem::is_regular_file(page, ec)) why = page.filename().string() + " is not installed";
    }
    kit::WMenuSetState(id, kit::Item_Enabled, why.empty() ? 1 : 0);
    kit::WMenuSetString(id, why.empty() ? Caption(id) : why);
  }
}

bool Execute_Menu_Command(int command) {
  tb::Toolbar_Settings& s = tb::Settings();
  bool refresh = false;
  if (tb::Run_Launch_Command(command, &refresh)) {
    if (command == Cmd_Refinement) Show_Job();
    if (refresh) Update_File_Type_Menu();
    return true;
  }
  for (const File_Type_Item& f : File_Type_Items())
    if (f.command == command) {
      Select_Job(f.filter);
      return true;
    }
  if (tb::Help_Target help; tb::Help_Document(command, help)) {
    if (help.route == tb::Help_Route::Editor)
      Edit_Text_File(help.path);
    else
      tb::Open_Help(help);
    return true;
  }
  switch (command) {
    case Cmd_Exit: return false;
    case Cmd_About: Show_About_Box(); break;
    case Cmd_Dimensions: Set_Dimensions_Dialog(); break;
    case Cmd_Settings: Run_Settings_Dialog(); break;
    case Cmd_Run_Script: Run_Script_Dialog(); break;
    case Cmd_Editor: Edit_Text_File(s.job_file_name); break;
    case Cmd_Search_Files:
      Select_Job(
          "Input Control Files (*.pcr)|*.pcr|laminar Input Files (*.lmnr)|*.lmnr|General Input Files "
          "(*.vdf)|*.vdf|Cristallographic Information Files (*.cif)|*.cif|Input Modalis Files "
          "(*.smb)|*.smb|Fourier Input Files (*.inp)|*.inp|General Output Information (*.out)|*.out|");
      Save_Settings();
      break;
    case Cmd_Clear_Job:
      tb::Clear_Job();
      Show_Job();
      Update_File_Type_Menu();
      break;
    case Cmd_Working_Directory: {
      std::string folder = s.working_directory;
      kit::WSelectDir(folder, "Select Working Directory");
      if (kit::WInfoCommonDialog() != kit::Common_OK || folder.empty()) break;
      kit::IOsDirChange(folder);
      if (folder.back() != s.separator) folder += s.separator;
      s.working_directory = folder;
      Update_File_Type_Menu();
      Show_Job();
      Save_Settings();
      break;
    }
    case Cmd_Edit_Results: {
      if (s.job_code.empty()) {
        Show_Message("Information Message",
                     "No job is chosen: open a job file first, its results are then listed");
        break;
      }
      std::string file;
      kit::WSelectFile("Results Files|" + s.job_code + "*.*|", kit::Load_Dialog | kit::Dir_Change, file,
                       "Select Results Files");
      if (kit::WInfoCommonDialog() == kit::Common_OK && !file.empty()) Edit_Text_File(file);
      break;
    }
    default: break;
  }
  return true;
}

void Toolbar_Event_Loop() {
  Update_File_Type_Menu();
  Update_Tool_Menu();
  Update_Availability();
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Menu_Select) {
      if (!Execute_Menu_Command(m.value1)) return;
    } else if (m.type == kit::Close_Request) {
      if (editor_handle >= 0 && m.window == editor_handle) {
        kit::WindowCloseChild(editor_handle);
        editor_handle = -1;
        continue;
      }
      kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 1,
                       "Do you really want to quit the Quandrel Suite toolbar ?", "Exit");
      if (kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes) return;
    }
  }
}

// Why the job file of the command line cannot be the job, "" when it can
// (or none is named): one that cannot be read, or an empty one. The
// toolbar reads no job itself (the programs it starts do, and say what
// they refuse), so another program's file given as the job is not told.
std::string Job_File_Refusal() {
  const tb::Toolbar_Settings& s = tb::Settings();
  if (s.job_file_name.empty()) return {};
  const std::string file = s.working_directory + s.job_file_name;
  if (std::string why = kit::Unreadable_File(file); !why.empty()) return why;
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) == 0 && !ec)
    return "The job file " + file + " is empty: it holds no job";
  return {};
}

int Run_Session(const kit::qt::View_Start& start) {
  kit::Use_Resources(&Resources());
  tb::Set_Message_Sink(Show_Message);
  tb::Set_Data_File_Chooser(Choose_Data_File);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) tb::Set_Program_Folder(self.parent_path().string());
  // The settings' last folder becomes the current one; a job named on the
  // command line is one of the folder the toolbar started in.
  std::string started_in;
  os::Current_Folder(started_in);
  Read_Settings();
  tb::Read_Command_Line_Job(start.arguments, started_in);
  kit::WindowOnTop(On_Top(tb::Settings()));
  Open_Main_Window();
  if (const std::string why = Job_File_Refusal(); !why.empty()) {
    Show_Message("Error Message", why);
    kit::Start_File_Not_Read(why);
    tb::Clear_Job();
    Show_Job();
  }
  Toolbar_Event_Loop();
  Save_Settings();
  return 0;
}

// One job file at most: a second word is refused with the usage rather
// than passed over.
const kit::qt::Program Windowed_Program{"qdtoolbar", "usage: qdtoolbar [job-file] [view options]", 1,
                                        Run_Session};

}  // namespace qdtoolbar::gui
