// The main program of the windowed refinement program.
#include "wqd2k/gui/main_gui.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "platform/records/text_line.hpp"
#include "qd/console/output.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_job/run_job.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "wqd2k/gui/front_end.hpp"
#include "wqd2k/gui/input_files.hpp"
#include "wqd2k/gui/live_plot.hpp"
#include "wqd2k/gui/messages_gui.hpp"
#include "wqd2k/gui/resources.hpp"
#include "wqd2k/gui/sequential_gui.hpp"
#include "wqd2k/gui/stop_request.hpp"

namespace wqd2k::gui {

// The window reads and sets the engine's run state throughout.
using namespace qd;

namespace {

namespace fs = std::filesystem;

Front_End_Record& F = Front_End_State;

// The live plot's zoom box, in graphics units of the plot pane.
struct Drag_Record {
  double anchor_x = 0, anchor_y = 0, corner_x = 0, corner_y = 0;
  bool dragging = false;
};
Drag_Record Drag;

std::string Ends_In_Separator(std::string folder) {
  if (!vdl::Used(folder).empty() && folder.back() != F.Dir_Separator) folder += F.Dir_Separator;
  return folder;
}

// The text between the first and the last double quote, when it has one.
std::string Unquoted(const std::string& word) {
  const std::size_t a = word.find('"');
  if (a == std::string::npos) return word;
  const std::size_t b = word.rfind('"');
  return b > a ? word.substr(a + 1, b - a - 1) : std::string();
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The last-directory file as read (its line ends kept by a rewrite), and
// why it is not rewritten, when it is not.
kit::Text_File Dir_Text;
std::string Dir_File_Refusal;

// Whether the lines are those of a last-directory file, which this program
// writes: at most two, the first blank or a folder from the root. A file
// of other lines (one a link there leads to, the user's own) is not this
// program's to rewrite.
bool Own_Dir_Lines(const std::vector<std::string>& lines) {
  if (lines.size() > 2) return false;
  const std::string first = lines.empty() ? std::string() : kit::Remembered_Folder(lines[0]);
  return first.empty() || fs::path(first).is_absolute();
}

// Reads the last-directory file as it is: the lines of a file of this
// program, none of anything else (a folder, a pipe or a device in its
// place, or another file), which is then not rewritten either; a link in
// its place to a file of other lines is replaced by the next write.
std::vector<std::string> Read_Dir_File() {
  Dir_Text = kit::Text_File{};
  Dir_File_Refusal.clear();
  F.Dir_File_Open = !F.Dir_File.empty();
  if (!F.Dir_File_Open) return {};
  std::error_code ec;
  // None yet (a link to none yet included: it is written through).
  if (!fs::exists(fs::status(F.Dir_File, ec))) return {};
  std::vector<std::string> lines;
  if (kit::Read_Text_File(F.Dir_File, Dir_Text)) lines = kit::Plain_Lines(Dir_Text);
  if (Dir_Text.read && Own_Dir_Lines(lines)) return lines;
  // A link (or a name of a file with others) leading to another file: that
  // file stays as it is, and the program's own file takes the link's place.
  if (!kit::In_Own_Place(F.Dir_File)) {
    Dir_Text = kit::Text_File{};
    return {};
  }
  F.Dir_File_Open = false;
  Dir_File_Refusal = "The last-directory file " + F.Dir_File +
                     (Dir_Text.read ? " holds other lines than a folder and a job"
                                    : " is no file that can be read") +
                     ": it is kept as it is and not written";
  Dir_Text = kit::Text_File{};
  return {};
}

// Rewrites the last-directory file, the last directory and the job code,
// through a temporary and a rename (a link in its place replaced, never
// written through): a file that cannot be written, or a folder that no
// line can name, is said once and left as it was.
void Write_Dir_File() {
  if (!F.Dir_File_Open) return;
  std::string why;
  const std::string folder = kit::Folder_Text(vdl::Used(Job_Files.Last_Directory), &why);
  const std::vector<std::string> lines = {folder, std::string(vdl::Used(Job_Files.Job_Code))};
  if (!why.empty()) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                     why + ": " + F.Dir_File + " is left as it was", "Settings");
    F.Dir_File_Open = false;
    return;
  }
  if (!kit::Write_Settings_File(Dir_Text, F.Dir_File, lines, "last-directory file").empty())
    F.Dir_File_Open = false;
}

void Restore_Last_Directory(bool with_words) {
  const std::vector<std::string> lines = Read_Dir_File();
  if (with_words) {
    std::string here;
    kit::IOsDirName(here);
    Job_Files.Last_Directory = Ends_In_Separator(here);
    return;
  }
  Job_Files.Last_Directory.clear();
  if (!lines.empty()) Job_Files.Last_Directory = Ends_In_Separator(kit::Remembered_Folder(lines[0]));
}

void Tick_Mode(bool sequential) {
  kit::WMenuSetState(Cmd_Sequential, kit::Item_Checked, sequential ? 1 : 0);
  kit::WMenuSetState(Cmd_Normal, kit::Item_Checked, sequential ? 0 : 1);
}

void Open_Main_Window() {
  kit::Use_Resources(&Resources());
  const auto size = [](int item) {
    const double v = std::round(static_cast<double>(kit::WInfoScreen(item)) * F.Window_Shorten);
    return static_cast<int>(std::clamp(v, 1.0, 1.0e6));
  };
  kit::WindowOpen("Quandrel Program", size(kit::Screen_Width), size(kit::Screen_Height), Main_Menu);
  std::vector<int> panes;
  if (kit::WindowSplit(2, panes) && panes.size() == 2) {
    Output_Pane = panes[0];
    Plot_Pane = panes[1];
  } else {
    Output_Pane = Plot_Pane = -1;
  }
  if (Output_Pane > 0) {
    kit::WindowSelect(Output_Pane);
    kit::Editor_Options o;
    o.view_only = true;
    o.toolbar = false;
    o.menu_bar = false;
    kit::WEditFile("", o);
  }
}

void Sequential_Start(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t k = 1; k < words.size(); ++k) text += " " + words[k];
  F.Seq_Command_Line = vdl::Trimmed(text, vdl::Trim::Leading);
  Sequential_Mode = 1;
  Tick_Mode(true);
  Multi_Pattern = Contains(F.Seq_Command_Line, "multi_pattern");
  Run_Sequential_Gui(F.Seq_Command_Line, Multi_Pattern);
  Msg.Unit = 6;
  F.Job_Was_Run = true;
  F.Job_Missing = false;
}

// The first ten lines of the control file: a multi-pattern file, or a job
// line of kind 2 or 3 that needs no data file. The file is read whole
// through the records: a read the system fails is no end of it.
void Scan_Control_File(const std::string& name) {
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(name, lines) != records::Ok) {
    Error_Box_Gui("! Error opening the " + vdl::Trimmed(Job_Files.Job_Code, vdl::Trim::Trailing) + ".pcr" +
                  " file !");
    return;
  }
  for (std::size_t pass = 0; pass < 10 && pass < lines.size(); ++pass) {
    if (Contains(lines[pass], "NPATT")) {
      Multi_Pattern = true;
      return;
    }
    if (!Contains(lines[pass], "!Job")) continue;
    if (++pass >= lines.size()) return;
    int32_t job = Job_Files.Job_Type;
    if (records::Read_List(lines[pass], {records::Target(job)}) == 0) Job_Files.Job_Type = job;
    if (std::abs(Job_Files.Job_Type) == 2 || std::abs(Job_Files.Job_Type) == 3) {
      Job_Files.Data_File = Job_Files.Job_Code;
      Multi_Pattern = true;
      return;
    }
  }
}

// The job's words through the job programs' parser; only a .pcr extension
// leaves the job's name, and a name quoted whole loses its quotes.
void Command_Line_Run(const std::vector<std::string>& words) {
  std::vector<std::string> unquoted;
  for (const std::string& w : words) unquoted.push_back(Unquoted(w));
  const vdl::strings::Job_Arguments job = vdl::strings::Parse_Job_Arguments(unquoted);
  // An absolute name is taken as it is; any other joins the current folder.
  const vdl::strings::File_Name_Parts& name = job.job_parts;
  Job_Files.Last_Directory = fs::path(job.job).is_absolute()
                                 ? name.folder
                                 : std::string(vdl::Used(Job_Files.Last_Directory)) + name.folder;
  const bool pcr = name.extension.size() >= 4 &&
                   vdl::strings::Lower_Copy(name.extension.substr(0, 4)) == ".pcr";
  Job_Files.Job_Code = pcr ? name.code : name.code + name.extension;
  // The data file is looked for beside the control file first, then from
  // the folder the program started in: a name found only there is made
  // absolute before the run moves to the control file's folder.
  std::string data = job.data;
  if (!data.empty() && !fs::path(data).is_absolute()) {
    const std::string beside = std::string(vdl::Used(Job_Files.Last_Directory)) + data;
    const auto exists = [](const std::string& file) {
      return records::File_Exists(file) || records::File_Exists(file + ".dat");
    };
    std::error_code ec;
    if (const fs::path whole = fs::absolute(data, ec); !ec && !exists(beside) && exists(data))
      data = whole.string();
  }
  if (!vdl::Used(Job_Files.Last_Directory).empty()) kit::IOsDirChange(Job_Files.Last_Directory);
  // A control file that is not there, or that cannot be read (a folder, a
  // pipe or a device), is said before anything is asked, and no job is
  // loaded.
  const std::string control = vdl::Trimmed(Job_Files.Job_Code, vdl::Trim::Trailing) + ".pcr";
  const std::string where = std::string(vdl::Used(Job_Files.Last_Directory)) + control;
  const std::string why = vdl::Used(Job_Files.Job_Code).empty() ? std::string()
                                                                : kit::Unreadable_File(control);
  if (vdl::Used(Job_Files.Job_Code).empty() || !why.empty()) {
    // Missing, not one the system could not look at (a loop of links).
    std::error_code ec;
    const bool missing = fs::status(control, ec).type() == fs::file_type::not_found;
    Error_Box_Gui(vdl::Used(Job_Files.Job_Code).empty()
                      ? std::string("! The command line names no control file !")
                  : missing ? "! The control file " + where + " does not exist !"
                            : "! " + why + " !");
    kit::Start_File_Not_Read(why.empty() ? "the command line names no control file" : why);
    Job_Files.Job_Code.clear();
    F.Job_Missing = true;
    return;
  }
  Multi_Pattern = false;
  Scan_Control_File(vdl::Trimmed(Job_Files.Job_Code, vdl::Trim::Trailing) + ".pcr");
  if (!Multi_Pattern && !data.empty()) {
    pcr_reader::Split_Data_File_Name(data, Job_Files.Data_File, Job_Files.Data_Ext);
    if (Job_Files.Data_Ext.empty()) Job_Files.Data_Ext = ".dat";
  }
  if (!Multi_Pattern) {
    const std::string d = vdl::Trimmed(Job_Files.Data_File, vdl::Trim::Trailing);
    const bool present = !d.empty() &&
                         (records::File_Exists(d + vdl::Trimmed(Job_Files.Data_Ext, vdl::Trim::Trailing)) ||
                          records::File_Exists(d + ".int"));
    if (!present) (void)Search_Data_File_Gui();
  }
  Sequential_Mode = 0;
  Tick_Mode(false);
  Start_Run_Gui();
  F.Job_Was_Run = true;
  F.Job_Missing = false;
}

void Banner() {
  const char* stars = "  **********************************************************";
  Print_Message_Gui(" ");
  Print_Message_Gui(stars);
  Print_Message_Gui("  ** PROGRAM Quandrel.2k (Version 5.80 - May2016-KLX TMV) **");
  Print_Message_Gui(stars);
  Print_Message_Gui("                  M U L T I -- P A T T E R N                ");
  Print_Message_Gui("       Rietveld, Profile Matching & Integrated Intensity");
  Print_Message_Gui("           Refinement of X-ray and/or Neutron Data");
  if (F.Platform_Tag == "WIND")
    Print_Message_Gui("              (Multi_Pattern: Windows-version)");
  else if (F.Platform_Code == "LIN")
    Print_Message_Gui("              (Multi_Pattern:  Linux-version)");
  else
    Print_Message_Gui("              (Multi_Pattern:  MAC OS-version)");
  Print_Message_Gui(" ");
}

constexpr const char* No_Job_Loaded = "No job is loaded: load its control file (.pcr) with Load first";

// The control-file editor on the current job, not waited for.
void Edit_Pcr() {
  if (vdl::Used(Job_Files.Job_Code).empty()) {
    Error_Box_Gui(No_Job_Loaded);
    return;
  }
  if (!F.Job_Was_Run) {
    Error_Box_Gui("The control file is edited after a run of its job: Run it first");
    return;
  }
  const std::string file = vdl::Trimmed(Job_Files.Job_Code, vdl::Trim::Trailing) + ".pcr";
  kit::WClearError();
  kit::IOsCommand(kit::Suite_Start({kit::Suite_Program("nkadix")}, {file}));
  if (kit::WInfoError() == kit::Err_Command)
    Error_Box_Gui("The control-file editor nkadix could not be started on " + file + ": is it installed?");
}

// Mouse points arrive in the pane's pixels; the zoom works in its graphics
// units.
void Pane_Point(const kit::Message& m, double& x, double& y) {
  graphics::IGrSelect(graphics::Target_Window, Plot_Pane);
  graphics::IGrUnitsFromPixels(m.x, m.y, &x, &y);
}

void Box(double x1, double y1, double x2, double y2) {
  graphics::IGrFillPattern(graphics::Fill_Outline);
  graphics::IGrRectangle(x1, y1, x2, y2);
}

void Mouse_Down(const kit::Message& m) {
  if (m.value1 == 1) {
    double x = 0, y = 0;
    Pane_Point(m, x, y);
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    kit::WMessageEnable(kit::Mouse_Move, true);
    graphics::IGrColour(graphics::Rgb(255, 0, 0));
    Drag.anchor_x = Drag.corner_x = x;
    Drag.anchor_y = Drag.corner_y = y;
    graphics::IGrPlotMode('E');
    Box(Drag.anchor_x, Drag.anchor_y, Drag.corner_x, Drag.corner_y);
    Drag.dragging = true;
  } else if (m.value1 == 3) {
    Init_Live_Plot_Gui();
    Set_Plot_Area_Gui();
    Draw_Live_Plot_Gui(true);
  }
}

void Mouse_Move(const kit::Message& m) {
  if (!Drag.dragging) return;
  double x = 0, y = 0;
  Pane_Point(m, x, y);
  Box(Drag.anchor_x, Drag.anchor_y, Drag.corner_x, Drag.corner_y);
  Box(Drag.anchor_x, Drag.anchor_y, x, y);
  Drag.corner_x = x;
  Drag.corner_y = y;
}

void Mouse_Up(const kit::Message& m) {
  if (m.value1 != 1 || !Drag.dragging) return;
  double x = 0, y = 0;
  Pane_Point(m, x, y);
  kit::WMessageEnable(kit::Mouse_Move, false);
  kit::WMessageEnable(kit::Mouse_Button_Up, false);
  Box(Drag.anchor_x, Drag.anchor_y, Drag.corner_x, Drag.corner_y);
  graphics::IGrPlotMode('N');
  Box(Drag.anchor_x, Drag.anchor_y, x, y);
  Drag.corner_x = x;
  Drag.corner_y = y;
  Drag.dragging = false;
  if (std::abs(x - Drag.anchor_x) <= 0.001 && std::abs(y - Drag.anchor_y) <= 0.001) return;
  double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  graphics::IPgUnitsFromGrUnits(Drag.anchor_x, Drag.anchor_y, &px1, &py1);
  graphics::IPgUnitsFromGrUnits(x, y, &px2, &py2);
  Live_Plot_Record& s = Live_Plot_State;
  s.xmin = static_cast<float>(std::min(px1, px2));
  s.xmax = static_cast<float>(std::max(px1, px2));
  s.ymin = static_cast<float>(std::min(py1, py2));
  s.ymax = static_cast<float>(std::max(py1, py2));
  s.margin = 0.08f * (s.ymax - s.ymin);
  Set_Plot_Area_Gui();
  Draw_Live_Plot_Gui(true);
}

void Run_Once() { F.Last_Run_Failed = !run_job::Run_Pcr_Job(0, 1); }

void Exit_Program() {
  Write_Dir_File();
  F.Dir_File_Open = false;
}

}  // namespace

void (*Gui_Single_Run)() = Run_Once;

float Read_Window_Shorten(const std::string& dim_file) {
  // Read as the kit reads a file: no pipe or device is waited on.
  kit::Text_File dim;
  if (!kit::Read_Text_File(dim_file, dim)) return 0.7f;
  for (const std::string& line : kit::Plain_Lines(dim)) {
    if (!Contains(line, "shorten")) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return 0.7f;
    // Wholly a number: "0,5" is not 0, nor is nan a factor.
    float v = 0.7f;
    const std::string value = line.substr(eq + 1);
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(records::Text_Line(value, false),
                                                                       {records::Target(v)});
    return r.status == records::Ok && r.extra == 0 ? v : 0.7f;
  }
  return 0.7f;
}

void Start_Up_Gui(const std::vector<std::string>& words) {
  // A data file a job names is looked for last in the folder the program
  // started in, as a run from there finds it.
  std::string started;
  kit::IOsDirName(started);
  vdl::strings::Set_Start_Folder(started);
  Start_Windowed_Messages();
  console::Hooks.Update_Live_Plot = Update_Live_Plot_Gui;
  console::Hooks.Check_Stop_Request = Check_Stop_Request_Gui;
  F = Front_End_Record{};
  Job_Files = Job_Files_Record{};
  Multi_Pattern = false;
  Sequential_Mode = 0;
  Drag = Drag_Record{};
  const std::string system = kit::IOsSystemName();
  F.Platform_Tag = system == "WIN" ? "WIND" : "UNIX";
  F.Platform_Code = system == "WIN" ? "WIN" : system == "LIN" ? "LIN" : "MAC";
  F.Dir_Separator = kit::IOsPathSeparator();
  if (F.Platform_Tag == "WIND")
    kit::IOsVariable("QUANDREL", F.Suite_Folder);
  else
    F.Suite_Folder = kit::Home_Folder();
  F.Suite_Folder = Ends_In_Separator(std::string(vdl::Used(F.Suite_Folder)).substr(0, 512));
  F.Dir_File = F.Suite_Folder + (F.Platform_Tag == "WIND" ? "quandrel.dir" : ".quandrel_dir");
  // Without a suite folder the file is one of the folder the program
  // started in, wherever its runs go; without a home folder (HOME unset or
  // empty) there is none: the last folder stays in memory.
  if (F.Platform_Tag != "WIND" && F.Suite_Folder.empty()) F.Dir_File.clear();
  if (std::error_code ec; !F.Dir_File.empty() && !fs::path(F.Dir_File).is_absolute())
    F.Dir_File = fs::absolute(F.Dir_File, ec).string();
  F.Dim_File = F.Suite_Folder + "quandrel.dim";
  F.Window_Shorten = Read_Window_Shorten(F.Dim_File);
  Restore_Last_Directory(!words.empty());
  if (!vdl::Used(Job_Files.Last_Directory).empty()) kit::IOsDirChange(Job_Files.Last_Directory);
  Open_Main_Window();
  if (!Dir_File_Refusal.empty()) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, Dir_File_Refusal, "Settings");
    // The last folder cannot be kept: the session does not pass for done.
    kit::Command_Not_Done(Dir_File_Refusal);
  }
  Job_Files.Data_File.clear();
  Job_Files.Data_Ext.clear();
  if (words.empty()) return;
  if (Sequential_Word(words[0]))
    Sequential_Start(words);
  else
    Command_Line_Run(words);
}

void Start_Run_Gui() {
  if (Plot_Pane > 0 && graphics::Window_Image(Plot_Pane).data) {
    graphics::IGrSelect(graphics::Target_Window, Plot_Pane);
    graphics::IGrAreaClear();
  }
  if (Sequential_Mode != 0) {
    if (Contains(F.Seq_Command_Line, "multi_pattern")) Multi_Pattern = true;
    Run_Sequential_Gui(F.Seq_Command_Line, Multi_Pattern);
    Msg.Unit = 6;
  } else {
    Banner();
    Seq_File_Count = 0;
    pcr_reader::Caller = pcr_reader::Front_End{};
    pcr_reader::Caller.Ask_Keyboard = false;
    Pcr.File_Names[0] = vdl::Trimmed(Job_Files.Job_Code, vdl::Trim::Trailing);
    Pcr.File_Names[1] = vdl::Trimmed(Job_Files.Data_File, vdl::Trim::Trailing);
    Pcr_Pat(1).Data_Ext = vdl::Trimmed(Job_Files.Data_Ext, vdl::Trim::Trailing);
    Gui_Single_Run();
  }
  Live_Plot_State.refresh = true;
}

bool Serve_Message_Gui(const kit::Message& m) {
  const bool zoom = Plot_Pane > 0 && F.Job_Was_Run;
  switch (m.type) {
    case kit::Menu_Select:
      switch (m.value1) {
        case Cmd_Load:
          if (Sequential_Mode == 0) {
            if (Select_Input_Files_Gui()) break;
            Start_Run_Gui();
          } else {
            F.Seq_Command_Line.clear();
            Run_Sequential_Gui(F.Seq_Command_Line, Multi_Pattern);
            Msg.Unit = 6;
          }
          F.Job_Was_Run = true;
          F.Job_Missing = false;
          break;
        case Cmd_Run:
          // Without a job there is no control file to run: the window stays.
          if (Sequential_Mode == 0 && vdl::Used(Job_Files.Job_Code).empty()) {
            Error_Box_Gui(No_Job_Loaded);
            break;
          }
          Write_Dir_File();
          Start_Run_Gui();
          break;
        case Cmd_Exit: Exit_Program(); return false;
        case Cmd_Sequential:
          Tick_Mode(true);
          Sequential_Mode = 1;
          break;
        case Cmd_Normal:
          Tick_Mode(false);
          Sequential_Mode = 0;
          break;
        case Cmd_Edit_Pcr: Edit_Pcr(); break;
        default: break;
      }
      return true;
    case kit::Close_Request: Exit_Program(); return false;
    case kit::Mouse_Button_Down:
      if (zoom) Mouse_Down(m);
      return true;
    case kit::Mouse_Move:
      if (zoom) Mouse_Move(m);
      return true;
    case kit::Mouse_Button_Up:
      if (zoom) Mouse_Up(m);
      return true;
    case kit::Expose:
      if (zoom && Live_Plot_State.bitmap != 0 && graphics::Window_Image(Plot_Pane).data) {
        graphics::IGrSelect(graphics::Target_Window, Plot_Pane);
        graphics::WBitmapPut(Live_Plot_State.bitmap, 0, 0);
      }
      return true;
    case kit::Resize:
      if (zoom) {
        Set_Plot_Area_Gui();
        Draw_Live_Plot_Gui(true);
      }
      return true;
    default: return true;
  }
}

bool Sequential_Word(std::string_view first) {
  std::string head(first.substr(0, 3));
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head == "cyc" || head == "seq";
}

int Refinement_Main_Gui(const std::vector<std::string>& words) {
  Start_Up_Gui(words);
  while (Serve_Message_Gui(kit::WMessage())) {
  }
  return F.Job_Missing || F.Last_Run_Failed ? 1 : 0;
}

}  // namespace wqd2k::gui
