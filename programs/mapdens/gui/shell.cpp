// The shell of the map program: the file of the command line or of File
// Open, the calculator run, its listing, help, and the main loop.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "mapdens/gui/mapdens.hpp"
#include "maps/view/view.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "platform/os/os.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "platform/records/text_line.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace mapdens::gui {

namespace fs = std::filesystem;
namespace mf = maps::map_files;

namespace {

constexpr int Control_Unit = 21;
constexpr int Binary_Unit = 25;

// The text of the last error box shown.
std::string Last_Error;

void Error_Box(const std::string& text) {
  Last_Error = text;
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, text, "Error Message");
}
void Info_Box(std::string_view text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, text, "Information");
}

void Enable(int command, bool on) { kit::WMenuSetState(command, kit::Item_Enabled, on ? 1 : 0); }

// The main window with its menu, toolbar, the date and the start screen.
void Open_Main_Window() {
  kit::WindowOpen("Mapdens Program", Window_Width, Window_Height, Main_Menu);
  kit::WindowToolbar(1, Main_Toolbar);
  kit::WindowOutStatusBar(3, State().start_date);
  Draw_Start_Screen();
}

void Start_Menu_States() {
  for (int c : {Popup_Edit, Popup_Calculations, Cmd_Plot, Cmd_Save, Cmd_Densyn, Cmd_Output}) Enable(c, false);
}

// The enabled state of every item of the main menu: the map window
// replaces the menu, and the states come back with it.
using Menu_States = std::vector<std::array<int, 2>>;
Menu_States Save_Menu_States() {
  Menu_States states;
  for (const kit::Menu_Resource& m : Mapdens_Resources().menus)
    if (m.id == Main_Menu)
      for (const kit::Menu_Entry& e : m.entries)
        if (e.id != 0) states.push_back({e.id, kit::WMenuGetState(e.id, kit::Item_Enabled)});
  return states;
}
void Restore_Menu_States(const Menu_States& states) {
  for (const auto& [command, on] : states) kit::WMenuSetState(command, kit::Item_Enabled, on);
}

// The map window over the main window, which comes back as it was.
void Show_Map_Window() {
  const Menu_States states = Save_Menu_States();
  Run_Map_Window();
  Open_Main_Window();
  Restore_Menu_States(states);
}

// A command of a popup that is disabled does nothing (a view may still
// deliver it, by its accelerator).
bool Popup_Enabled(int command) {
  int popup = 0;
  for (const kit::Menu_Resource& m : Mapdens_Resources().menus)
    if (m.id == Main_Menu)
      for (const kit::Menu_Entry& e : m.entries) {
        if (e.depth == 0) popup = e.id;
        if (e.id == command) return e.depth == 0 || kit::WMenuGetState(popup, kit::Item_Enabled) != 0;
      }
  return true;
}

// Print File: a control file or a listing, through the text-printing
// options, to the print queue.
void Print_Text_File() {
  std::string name;
  kit::WSelectFile("Fourier files|*.inp;*.out;*.fout|", kit::Load_Dialog, name, "Print Fourier Files");
  if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Trimmed(name, vdl::Trim::Both).empty() ||
      !graphics::WHardcopyOptionsText())
    return;
  if (const std::string why = kit::Unreadable_File(name); !why.empty()) {
    Error_Box(why);
    return;
  }
  if (graphics::IGrHardcopyTextFile(name)) return;
  const std::string why = graphics::Print_Refusal();
  Error_Box(why.empty() ? "The print queue refused " + name
                        : "The file " + name + " could not be printed: " + why);
}

// The view state of a new map; the level colours and styles are settings
// and stay.
void Reset_View_State(Mapdens_State& s) {
  maps::view::Map_View v;
  v.Colour_Set = s.view.Colour_Set;
  v.Level_Style = s.view.Level_Style;
  v.User_Colours = s.view.User_Colours;
  v.User_Colours_Defined = s.view.User_Colours_Defined;
  s.view = std::move(v);
}

// The settings file: HOME/.qds/mapdens.set (blank without a settings
// folder).
std::string Settings_File() {
  const std::string folder = kit::Settings_Folder();
  return folder.empty() ? std::string() : folder + "/mapdens.set";
}

void Read_Settings(Mapdens_State& s) {
  const std::string file = Settings_File();
  if (file.empty()) return;
  maps::view::Settings set;
  maps::view::Read_Settings(file, set, s.view);
  s.background = set.Background;
  s.foreground = set.Foreground;
  s.browser = set.Browser;
}

// Every line of a text file, whole (a folder it names is read back as
// written): none of one that cannot be read (a pipe or a device is not
// waited on).
std::vector<std::string> Lines_Of(const std::string& file) {
  kit::Text_File text;
  std::vector<std::string> lines;
  if (!kit::Read_Text_File(file, text)) return lines;
  for (const std::string& line : kit::Plain_Lines(text))
    lines.emplace_back(records::Text_Line(line, lines.empty()));
  return lines;
}

bool Change_To(const std::string& folder) {
  // The name as it is: a folder whose name ends in a blank is that folder.
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return false;
  kit::WClearError();
  kit::IOsDirChange(folder);
  if (kit::WInfoError() != kit::Err_None) return false;
  State().work_dir = folder;
  return true;
}

bool Ask(std::string_view question) {
  kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 1, question, "");
  return kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes;
}

const kit::Save_Words Control_Words{.what = "input file", .title = "Save Input Data", .why = ""};

// The key of a control-file line: the first four letters of its keyword in
// capitals, with the kind of a File line or the label of an Atom line;
// blank for a comment or a blank line.
std::string Control_Line_Key(std::string_view line) {
  constexpr std::size_t Key_Letters = 4;
  const std::string key = vdl::strings::Upper_Copy(records::Line_Keyword(line).substr(0, Key_Letters));
  if (key != "ATOM" && key != "FILE") return key;
  std::istringstream words{std::string(line)};
  std::string second;
  words >> second >> second;
  return key + " " + vdl::strings::Upper_Copy(second);
}

}  // namespace

bool Write_Control(Mapdens_State& s, const std::string& file) {
  std::string error;
  switch (kit::Save_Read_File(
      s.control_text, file, mf::Control_File_Lines(s.control), Control_Words, error,
      {.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &Control_Line_Key})) {
    case kit::Saved::Written: return true;
    case kit::Saved::Read_Again: {
      const std::string read = s.control_text.file;
      Open_File(read);
      return false;
    }
    case kit::Saved::Cancelled: return false;
    case kit::Saved::Failed: Error_Box(error); return false;
  }
  return false;
}

namespace {

// Save: the control values to a file chosen in the file dialog, which
// proposes the control file, else the map's name as an .inp file; a
// reflection file not named yet is asked for too.
void Save_Control_File(Mapdens_State& s) {
  std::string name = !s.control_file.empty()  ? s.control_file
                     : !s.binary_file.empty() ? With_Extension(s.binary_file, "inp")
                                              : std::string();
  kit::WSelectFile("Fourier Input File|*.inp|", kit::Save_Dialog, name, "Save Input Data");
  if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Trimmed(name, vdl::Trim::Both).empty()) {
    s.cancelled = true;
    s.modified = false;
    return;
  }
  if (fs::path(name).filename().string().find('.') == std::string::npos) name += ".inp";
  s.control_file = name;
  if (vdl::Trimmed(s.control.Refl_File, vdl::Trim::Both).empty()) {
    std::string refl;
    kit::WSelectFile("Fourier Reflections File|*.fou|", kit::Load_Dialog, refl, "Load Reflections File");
    refl = vdl::Trimmed(refl, vdl::Trim::Both);
    if (!refl.empty() && fs::path(refl).filename().string().find('.') == std::string::npos) refl += ".fou";
    s.control.Refl_File = refl;
  }
  if (!Write_Control(s, s.control_file)) s.error_flag = true;
}

// The exit path: unsaved control values and changed settings are offered
// for saving.
void Save_On_Exit(Mapdens_State& s) {
  if (s.modified && !s.control_file.empty() && Ask("Do you want to save the last modifications?"))
    Write_Control(s, s.control_file);
  const std::string file = Settings_File();
  if (!s.settings_changed || file.empty() || !Ask("Do you want to save the present settings?")) return;
  std::error_code e;
  fs::create_directories(fs::path(file).parent_path(), e);
  const maps::view::Settings set{s.background, s.foreground, s.browser};
  kit::Text_File as_read;
  (void)kit::Read_Text_File(file, as_read);
  (void)kit::Write_Settings_File(as_read, file, maps::view::Settings_Lines(set, s.view), "settings file");
}

bool Load_Binary(Mapdens_State& s) {
  std::string message;
  s.map = mf::Fourier_Map{};
  Reset_View_State(s);
  if (!mf::Load_Map(s.map, s.binary_file, Binary_Unit, message)) {
    Error_Box(message.empty() ? "Error opening the binary file" : message);
    s.error_flag = true;
    s.map_loaded = false;
    return false;
  }
  s.map_loaded = true;
  kit::WindowOutStatusBar(2, "File: " + s.binary_file);
  // A loaded map can be plotted, its values edited, saved and printed;
  // densyn runs again only from a control file opened as such.
  Enable(Cmd_Densyn, s.file_kind != 0);
  for (int c : {Cmd_Plot, Popup_Calculations, Popup_Edit, Cmd_Save, Cmd_Print_File}) Enable(c, true);
  return true;
}

// The job code: the file name without its folder and its last extension.
std::string Code_Of(std::string_view name) {
  const std::string base = fs::path(std::string(name)).filename().string();
  const std::size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// The listing of the last run: its last error line, when it ended in error.
std::string Listing_Error(const std::string& listing) {
  // Read through the records: a read the system fails is no end of it.
  std::vector<std::string> lines;
  (void)records::Read_Text_Lines(listing, lines);
  std::string last;
  for (const std::string& line : lines)
    if (line.find("rror") != std::string::npos || line.find("ERROR") != std::string::npos) last = line;
  return vdl::Trimmed(last, vdl::Trim::Both);
}

// The listing of the run: the control file's .fout, else its .out, else
// the one chosen; shown in the output window.
void View_Output_File(Mapdens_State& s) {
  std::string listing;
  std::error_code ec;
  for (const char* ext : {"fout", "out"})
    if (listing.empty() && !s.control_file.empty() &&
        fs::is_regular_file(With_Extension(s.control_file, ext), ec))
      listing = With_Extension(s.control_file, ext);
  if (listing.empty()) {
    kit::WSelectFile("Fourier Output |*.out;*.fout|", kit::Load_Dialog, listing, "Load Output Fourier File");
    listing = vdl::Trimmed(listing, vdl::Trim::Both);
    if (kit::WInfoCommonDialog() != kit::Common_OK || listing.empty()) return;
  }
  s.output_file = listing;
  if (s.view_window < 0) s.view_window = kit::WindowOpenChild("View of calculations");
  kit::WindowSelect(s.view_window);
  kit::Editor_Options e;
  e.view_only = true;
  e.menu_bar = false;
  kit::WEditFile(listing, e);
}

}  // namespace

// The help page: under the suite folder (QUANDREL) when it is set, else
// in the data folder of the tree the program was built or installed in;
// never a page of the working folder by its bare relative name.
std::string Help_File() { return os::Suite_Folder_Holding("Html") + "Html/densyn.html"; }

Mapdens_State& State() {
  static Mapdens_State s;
  return s;
}

void Draw_Start_Screen() {
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  graphics::IGrBackground(graphics::Rgb(255, 255, 255));
  graphics::IGrAreaClear();
  graphics::IGrColour(graphics::Rgb(0, 0, 255));
  graphics::IGrCharJustify('C');
  // The title as large as it is drawn, less when the window is too narrow
  // for it: nine tenths of the width at most.
  const std::string_view title = "Mapdens Program 04.06";
  graphics::WGrTextFont(103, 3, 0.04, 0.1);
  if (const double wide = graphics::Text_Width(title); wide > 0.9) {
    graphics::WGrTextFont(103, 3, 0.04 * 0.9 / wide, 0.1 * 0.9 / wide);
  }
  graphics::IGrCharOut(0.5, 0.6, title);
  graphics::WGrTextFont(103, 2, 0.018, 0.05);
  graphics::IGrCharOut(0.5, 0.5, "A graphical tool for Fourier Maps");
  graphics::IGrCharOut(0.5, 0.45, "(X-ray & Neutron Data)");
  graphics::IGrCharJustify('L');
  graphics::WGrTextFont(101, 0, 0.013333, 0.04);
  graphics::IGrColour(graphics::Rgb(0, 0, 0));
}

int File_Kind_Of(std::string_view name) {
  const std::string base = fs::path(std::string(name)).filename().string();
  const std::size_t dot = base.rfind('.');
  if (dot == std::string::npos) return -1;
  std::string ext = base.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "inp") return 0;
  if (ext == "bin") return 1;
  if (ext == "asc") return 2;
  if (ext == "map") return 3;
  return -1;
}

std::string With_Extension(std::string_view name, std::string_view ext) {
  const std::string n(name);
  const std::size_t slash = n.rfind('/');
  const std::size_t dot = n.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return n + "." + std::string(ext);
  // A name of that ending (blanks after it aside) is kept whole: "map.ps "
  // is the file of that name.
  if (vdl::Trimmed(std::string_view(n).substr(dot + 1), vdl::Trim::Trailing) == ext) return n;
  return n.substr(0, dot + 1) + std::string(ext);
}

std::array<int, 2> Hardcopy_Size(int width, int height, int dw, int dh) {
  if (width <= 0 || height <= 0) return {dw, dh};
  const double s = std::min(static_cast<double>(dw) / width, static_cast<double>(dh) / height);
  return {static_cast<int>(std::lround(s * width)), static_cast<int>(std::lround(s * height))};
}

// Whether a line of the file is a directive of a Fourier control file (each
// known by its first four letters): an empty file, or one of another
// program that the reader passes over, holds none.
bool Holds_Directives(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string word = vdl::strings::Upper_Copy(vdl::Trimmed(line, vdl::Trim::Both).substr(0, 4));
    for (const std::string_view d : mf::Control_Directives())
      if (!word.empty() && vdl::strings::Upper_Copy(d.substr(0, 4)) == word) return true;
  }
  return false;
}

bool Open_File(const std::string& path) {
  Mapdens_State& s = State();
  s.error_flag = false;
  s.run_ok = false;
  const fs::path p(path);
  if (std::error_code ec; !fs::exists(p, ec)) {
    Error_Box("Input Control File Not Found: " + p.string());
    s.error_flag = true;
    return false;
  }
  if (const std::string why = kit::Unreadable_File(p.string()); !why.empty()) {
    Error_Box(why);
    s.error_flag = true;
    return false;
  }
  const int kind = File_Kind_Of(p.string());
  if (kind < 0) {
    Error_Box("Input file type is unknown: " + p.string());
    s.error_flag = true;
    return false;
  }
  // A file in another folder is worked on there.
  if (p.has_parent_path()) {
    kit::IOsDirChange(p.parent_path().string());
    if (kit::WInfoError() != kit::Err_None) {
      Error_Box("The folder " + p.parent_path().string() + " cannot be entered");
      s.error_flag = true;
      return false;
    }
  }
  const std::string name = p.filename().string();
  kit::IOsDirName(s.work_dir);
  s.code_name = Code_Of(name);
  s.file_kind = kind;
  s.control_file.clear();
  s.binary_file.clear();
  s.ascii_file.clear();
  s.map_loaded = false;
  s.control_text = kit::Text_File{};
  if (kind == 0) {
    s.control_file = name;
    std::string message;
    mf::Init_Calculator_Control(s.control);
    records::Open_Options o;
    o.status = records::Open_Status::Old;
    o.action = records::Open_Action::Read;
    // A save of the file cut off is finished before the reader reads it.
    kit::Finish_Cut_Save(name);
    if (records::Open(Control_Unit, name, o) != records::Ok) {
      Error_Box("Error opening the input file: " + name);
      s.error_flag = true;
      return false;
    }
    const bool ok = mf::Load_Control_File(s.control, Control_Unit, message);
    records::Close(Control_Unit);
    if (!ok && !message.empty()) {
      Error_Box(name + ": " + message);
      s.error_flag = true;
      return false;
    }
    if (kit::Read_Text_File(name, s.control_text)) s.control_text.base = mf::Control_File_Lines(s.control);
    if (!Holds_Directives(s.control_text.lines)) {
      Error_Box("The file " + name + (s.control_text.lines.empty() ? " is empty" : " holds no directive") +
                ": it is no Fourier control file");
      s.control_text = kit::Text_File{};
      s.control_file.clear();
      s.error_flag = true;
      return false;
    }
    for (int c : {Cmd_Densyn, Popup_Edit, Popup_Calculations}) Enable(c, true);
    Enable(Cmd_Plot, false);
    kit::WindowOutStatusBar(2, "File: " + name);
    return true;
  }
  if (kind == 1) {
    s.binary_file = name;
  } else {
    s.ascii_file = name;
    s.binary_file = With_Extension(name, "bin");
    if (kind == 3) {
      // The binary map of the text map goes beside it; an earlier file of
      // that name is kept as its backup (<name>.bak, or the next free name),
      // and the user told.
      std::string message;
      records::Keep_Replaced_Files(true);
      const bool imported = maps::view::Import_Map_File(name, s.binary_file, mf::Fourier_Control{}, message);
      records::Keep_Replaced_Files(false);
      if (!imported) {
        Error_Box(message);
        s.error_flag = true;
        return false;
      }
      if (const std::string kept = records::Backup_Of(s.binary_file); !kept.empty())
        Info_Box("The map " + name + " is converted into " + s.binary_file + "; the existing " +
                 s.binary_file + " is kept as " + kept);
    }
  }
  if (!Load_Binary(s)) return false;
  Enable(Cmd_Densyn, false);
  for (int c : {Cmd_Plot, Popup_Edit, Popup_Calculations}) Enable(c, true);
  return true;
}

bool Run_Densyn() {
  Mapdens_State& s = State();
  s.run_ok = false;
  if (s.control_file.empty()) return false;
  kit::WCursorShape(kit::Cursor_Wait);
  kit::WindowOutStatusBar(1, "Densyn Program is running...");
  kit::WDialogLoad(Running_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  kit::WClearError();
  kit::IOsCommand(kit::Suite_Start({s.densyn}, {s.control_file}), kit::Process_Wait | kit::Process_Hidden);
  const int error = kit::WInfoError();
  const int status = kit::IOsCommandStatus();
  kit::WDialogUnload(Running_Dialog);
  kit::WindowOutStatusBar(1, "");
  kit::WCursorShape(kit::Cursor_Arrow);
  kit::WindowOutStatusBar(2, "File: " + s.control_file);
  if (error != kit::Err_None || status != 0) {
    // A run that did not start, or ended in error, leaves no map to show.
    const std::string why = error != kit::Err_None ? "the program could not be started"
                                                   : Listing_Error(With_Extension(s.control_file, "fout"));
    Error_Box("Error executing Fourier Calculations" + (why.empty() ? std::string() : ": " + why));
    s.error_flag = true;
    return false;
  }
  s.run_ok = true;
  s.modified = false;
  s.cancelled = false;
  Enable(Cmd_Output, true);
  s.binary_file = s.control.Bin_File.empty() ? With_Extension(s.control_file, "bin") : s.control.Bin_File;
  if (!Load_Binary(s)) return false;
  Enable(Cmd_Plot, true);
  return true;
}

std::string Read_Last_Directory() {
  const std::string home = kit::Home_Folder();
  if (home.empty()) return "";
  for (const std::string& line : Lines_Of(home + "/.qds/tqd.set")) {
    const std::size_t eq = line.find('=');
    if (line.find("LastD") == std::string::npos || eq == std::string::npos) continue;
    const std::string folder = kit::Remembered_Folder(line.substr(eq + 1));
    if (Change_To(folder)) return folder;
  }
  const std::vector<std::string> lines = Lines_Of(home + "/.mapdens_dir");
  if (lines.empty()) return "";
  const std::string folder = kit::Remembered_Folder(lines.front());
  return Change_To(folder) ? folder : std::string();
}

bool Write_Last_Directory() {
  const std::string home = kit::Home_Folder();
  if (home.empty()) return false;
  std::string folder;
  kit::IOsDirName(folder);
  // Through a temporary and a rename, a link in its place replaced; a file
  // that cannot be written, or a folder no line can name, is said.
  kit::Text_File as_read;
  const std::string file = home + "/.mapdens_dir";
  (void)kit::Read_Text_File(file, as_read);
  return kit::Write_Folder_File(as_read, file, folder, "last-directory file").empty();
}

int Run_Session(const kit::qt::View_Start& start) {
  const std::string file = start.arguments.empty() ? "" : kit::Argument_File(start.arguments[0]);
  // The paths of the command line hold from the folder the program started in.
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  auto absolute = [&here](const std::string& p) {
    return p.empty() ? p : (here / p).lexically_normal().string();
  };
  kit::Use_Resources(&Mapdens_Resources());
  Mapdens_State& s = State();
  s = Mapdens_State{};
  s.grab = absolute(start.grab);
  s.grab_scripted = start.scripted;
  // On a window the picture waits, at the end of a script, until the
  // windows are drawn.
  if (!s.grab.empty() && !start.scripted) kit::qt::Set_Grab(s.grab);
  {
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    s.start_date = "Date: " + records::Formatted_Text("(I2,A1,I2,A1,I4)", {day.tm_mday, "-", day.tm_mon + 1,
                                                                           "-", day.tm_year + 1900});
  }
  Read_Settings(s);
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    s.program = std::string(self, static_cast<std::size_t>(n));
    const fs::path beside = fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path() / "densyn";
    const fs::path sibling = beside.parent_path().parent_path() / "densyn" / "densyn";
    if (fs::exists(beside, ec))
      s.densyn = beside.string();
    else if (fs::exists(sibling, ec))
      s.densyn = sibling.string();
  }
  Open_Main_Window();
  Start_Menu_States();
  if (file.empty()) Read_Last_Directory();
  if (!file.empty()) {
    // A file that cannot be read is said; the window stays for another.
    if (!Open_File(file))
      kit::Start_File_Not_Read(Last_Error);
    else if (s.file_kind > 0 || Run_Densyn())
      Show_Map_Window();
  }
  for (bool running = true; running;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request && m.window == kit::Main_Window) break;
    if (m.type == kit::Close_Request && m.window == s.view_window) {
      kit::WindowCloseChild(s.view_window);
      s.view_window = -1;
      continue;
    }
    if (m.type == kit::Expose || m.type == kit::Resize) Draw_Start_Screen();
    if (m.type != kit::Menu_Select || !Popup_Enabled(m.value1)) continue;
    switch (m.value1) {
      case Cmd_Open: {
        std::string name;
        kit::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", kit::Load_Dialog, name,
                         "Load Input File");
        if (kit::WInfoCommonDialog() == kit::Common_OK && !name.empty() && Open_File(name) && s.file_kind > 0)
          Show_Map_Window();
        break;
      }
      case Cmd_Save: Save_Control_File(s); break;
      case Cmd_Print_File: Print_Text_File(); break;
      case Cmd_New:
        if (New_Control_File()) {
          kit::WindowOutStatusBar(2, "File: " + s.control_file);
          for (int c : {Popup_Edit, Popup_Calculations, Cmd_Densyn}) Enable(c, true);
        }
        break;
      case Cmd_Title:
        if (Input_Data_Dialog(-1))
          for (int c : {Cmd_Densyn, Cmd_Save, Cmd_Print_File}) Enable(c, true);
        break;
      case Cmd_Densyn: {
        // Values edited since the file was read go to it first.
        if (s.modified && !Write_Control(s, s.control_file)) break;
        if (Run_Densyn()) Show_Map_Window();
        break;
      }
      case Cmd_Output: View_Output_File(s); break;
      case Cmd_Plot: Show_Map_Window(); break;
      case Cmd_Help: kit::WHelpFile(Help_File()); break;
      case Cmd_About:
        kit::WDialogLoad(About_Dialog);
        kit::WDialogPutString(About_Date, "March - 2007");
        kit::WDialogPutString(About_Version, "04.06");
        kit::WDialogShow(-1, -1, 0, kit::Modal);
        kit::WDialogUnload(About_Dialog);
        break;
      case Cmd_Exit:
      case Cmd_Quit: running = false; break;
      default:
        for (const auto& [command, tab] : Edit_Commands)
          if (m.value1 == command && Input_Data_Dialog(tab)) {
            // The map shown no longer fits the values: Plot waits for a run.
            Enable(Cmd_Plot, false);
            for (int c : {Cmd_Densyn, Cmd_Save, Cmd_Print_File}) Enable(c, true);
          }
        break;
    }
  }
  // Without a map the picture is the window as it is.
  if (!s.grab.empty() && !s.grab_saved && !s.grab_failed && !kit::qt::Save_View_Picture(start, s.grab))
    s.grab_failed = true;
  if (s.grab_failed) std::fprintf(stderr, "mapdens: the picture could not be saved in %s\n", s.grab.c_str());
  Save_On_Exit(s);
  Write_Last_Directory();
  return s.grab_failed ? 1 : 0;
}

const kit::qt::Program Windowed_Program{"mapdens",
                                        "usage: mapdens [map-file] [view options]",
                                        1,
                                        Run_Session,
                                        /*saves_grab=*/true,
                                        /*opengl=*/true,
                                        /*scripted_picture=*/true};

}  // namespace mapdens::gui
