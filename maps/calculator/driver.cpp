// The run driver: start values, command line, files, banners, the order of
// the steps and the tail that every run goes through.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "maps/calculator/calculator.hpp"
#include "maps/calculator/internal.hpp"
#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/exports.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/files.hpp"

namespace maps::calculator {

namespace {

const std::string Border = " !" + std::string(75, '*') + "!";

// "Date: dd/mm/yyyy" from the first character and "Time: hh:mm:ss" in
// characters 50 to 63.
std::string Date_Field() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  std::string f = records::Formatted_Text("(a,i2.2,a,i2.2,a,i4.4)",
                                          {"Date: ", t.tm_mday, "/", t.tm_mon + 1, "/", t.tm_year + 1900});
  f = vdl::Padded(f, 49) +
      records::Formatted_Text("(a,i2.2,a,i2.2,a,i2.2)", {"Time: ", t.tm_hour, ":", t.tm_min, ":", t.tm_sec});
  return vdl::Padded(f, 63);
}

// The last line of a run.
constexpr std::string_view End_Ok = "       Densyn Program finished OK";
constexpr std::string_view End_Error = "       Densyn Program finished in Error";

double Cpu_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

namespace detail {

int Output_Unit(std::optional<int> unit) { return unit.value_or(Screen); }

void Put_Line(std::optional<int> unit, std::string_view line) {
  vdl::messages::Write_Line(Output_Unit(unit), line);
}

void Put(std::optional<int> unit, std::string_view format, std::initializer_list<records::Item> items) {
  const int u = Output_Unit(unit);
  if (u == Screen)
    vdl::messages::Write_Line(u, records::Formatted_Text(format, items));
  else
    records::Write_Formatted(u, format, items);
}

void Fail_Step(std::string_view message, bool screen) {
  // Every failure reaches the screen; the listing keeps it too.
  vdl::messages::Error_Message_Con(message);
  if (!screen && Run.Listing_Open) vdl::messages::Error_Message_Con(message, Listing_Unit);
  Run.Read_Error = true;
}

void Fail_Lines(std::string_view message) {
  // The first line is the reason, the line quoted and its caret follow.
  std::string_view first = message.substr(0, message.find('\n'));
  const std::string_view rest = first.size() < message.size() ? message.substr(first.size() + 1) : "";
  if (first.rfind(" => ", 0) == 0) first.remove_prefix(4);
  Fail_Step(first);
  for (std::string_view text = rest; !text.empty();) {
    const std::string_view line = text.substr(0, text.find('\n'));
    vdl::messages::Write_Line(Screen, line);
    if (Run.Listing_Open) vdl::messages::Write_Line(Listing_Unit, line);
    text = line.size() < text.size() ? text.substr(line.size() + 1) : "";
  }
}

void Info_Step(std::string_view message) {
  if (Run.Listing_Open)
    vdl::messages::Info_Message_Con(message, Listing_Unit);
  else
    vdl::messages::Info_Message_Con(message);
}

void Say_Step(std::string_view message) {
  vdl::messages::Info_Message_Con(message);
  if (Run.Listing_Open) vdl::messages::Info_Message_Con(message, Listing_Unit);
}

}  // namespace detail

using namespace detail;

// The listing when it is open, the screen otherwise.
std::optional<int> Listing_Or_Screen() {
  return Run.Listing_Open ? std::optional<int>(Listing_Unit) : std::nullopt;
}

void Init_Run_Settings() {
  Run = Run_State{};
  map_files::Init_Calculator_Control(Run.Control);
  Run.Hkl_Min.fill(0);
  Run.Hkl_Max.fill(0);
}

void Read_Command_Line(const std::vector<std::string>& args) {
  Run.Read_Error = false;
  map_files::Fourier_Control& c = Run.Control;
  bool listing_given = false;
  if (args.empty()) {
    Write_Header_Banner();
    c.Input_File = vdl::Trimmed(vdl::messages::Ask(" Input Data File (.inp): "), vdl::Trim::Both);
    if (c.Input_File.empty()) {
      Run.Read_Error = true;
      return;
    }
    c.Output_File = vdl::Trimmed(vdl::messages::Ask(" Output Data File (.out): "), vdl::Trim::Both);
    listing_given = !c.Output_File.empty();
  } else if (args.size() <= 2) {
    c.Input_File = vdl::Trimmed(args[0], vdl::Trim::Trailing);
    if (vdl::Trimmed(c.Input_File, vdl::Trim::Leading).empty()) {
      Run.Read_Error = true;
      return;
    }
    if (args.size() == 2) {
      c.Output_File = args[1];
      listing_given = true;
    }
  } else {
    vdl::messages::Error_Message_Con("Wrong arguments in command line");
    Run.Read_Error = true;
    return;
  }
  // The job code is the name without its extension; a dot in a folder name
  // starts none. The files the job names are looked for beside it first and
  // its outputs are written beside it.
  const vdl::strings::File_Name_Parts input = vdl::strings::Split_File_Name(c.Input_File);
  Run.Job_Code = input.folder + input.code;
  if (input.extension.empty()) c.Input_File += ".inp";
  c.Job_Folder = input.folder;
  if (!listing_given)
    c.Output_File = Run.Job_Code + ".fout";
  else if (vdl::strings::Split_File_Name(c.Output_File).extension.empty())
    c.Output_File += ".fout";
  c.Peaks_File = Run.Job_Code + ".pks";
  c.Bin_File = Run.Job_Code + ".bin";
  // The job's own reflections, or those of the current folder when only
  // they are there.
  c.Refl_File = Run.Job_Code + ".fou";
  if (!input.folder.empty() && !records::File_Exists(c.Refl_File) &&
      records::File_Exists(input.code + ".fou"))
    c.Refl_File = input.code + ".fou";
  c.Atom_File.clear();
}

void Open_Run_Files() {
  Run.Read_Error = false;
  const map_files::Fourier_Control& c = Run.Control;
  if (!records::File_Exists(c.Input_File)) {
    Fail_Step("Input Control File does not exist: " + vdl::Trimmed(c.Input_File, vdl::Trim::Both), true);
    return;
  }
  records::Open_Options in;
  in.status = records::Open_Status::Old;
  in.action = records::Open_Action::Read;
  in.position = records::Open_Position::Rewind;
  if (records::Open(Control_Unit, c.Input_File, in) != records::Ok) {
    Fail_Step("Opening the Input Control File: " + vdl::Trimmed(c.Input_File, vdl::Trim::Both), true);
    return;
  }
  records::Open_Options out;
  out.status = records::Open_Status::Replace;
  out.action = records::Open_Action::Write;
  if (records::Open(Listing_Unit, c.Output_File, out) != records::Ok) {
    Fail_Step("Opening the Output File " + c.Output_File + ": " + records::Open_Failure_Reason(), true);
    return;
  }
  Run.Listing_Open = true;
  // The run's account: a run that fails ends it with why.
  records::Mark_Listing(Listing_Unit);
  Write_Header_Banner(Listing_Unit);
}

void Write_Header_Banner(std::optional<int> unit) {
  Put_Line(unit, Border);
  Put_Line(unit, " !****  DENSYN MAPS CALCULATION PROGRAM " + Run.Version_Text + "****!");
  Put_Line(unit, " !****  " + std::string(63, ' ') + "  ****!");
  Put_Line(unit, " !****  " + Date_Field() + "  ****!");
  Put_Line(unit, Border);
  Put_Line(unit, " ");
}

void Write_End_Banner(std::optional<int> unit) {
  if (Run.Read_Error) Write_Header_Banner(unit);
  Put_Line(unit, " ");
  Put(unit, "(t8,a,f8.2,a)", {"Cpu Time: ", static_cast<float>(Run.Cpu_End - Run.Cpu_Start), " secs"});
  Put_Line(unit, " ");
  Put_Line(unit, Run.Read_Error ? End_Error : End_Ok);
  Put_Line(unit, " ");
  Put_Line(unit, Border);
  Put_Line(unit, " !****  " + vdl::Padded(Run.Short_Title, 63) + "  ****!");
  Put_Line(unit, " !****  " + Date_Field() + "  ****!");
  Put_Line(unit, " !****" + std::string(67, ' ') + "****!");
  Put_Line(unit, Border);
}

void Write_Exports() {
  // Only a map is exported: a run that failed before it leaves no files.
  if (!Run.Has_Map) return;
  const map_files::Fourier_Control& c = Run.Control;
  const vdl::exports::Grid_Extents ext = {Run.Rho.N1, Run.Rho.N2, Run.Rho.N3};
  const auto& lim = Run.Grid.Map_Limits;
  vdl::exports::Init_Err_Export();
  // Each file written goes on the disk while the next is set.
  records::Start_Held_Replacements();
  vdl::exports::Write_Grid_VTK(Run.Rho.Values, ext, c.Cell, lim[0], lim[1], lim[2], lim[3], lim[4], lim[5],
                               Run.Job_Code);
  records::Start_Held_Replacements();
  vdl::exports::Write_Atoms_PDB(c.Cell, c.SpG, c.Atoms, Run.Job_Code);
  vdl::exports::Write_Grid_Bin(Run.Rho.Values, ext, c.Cell, c.Title, Run.Job_Code, "P");
  records::Start_Held_Replacements();
  if (vdl::exports::Err_Export) Fail_Step(vdl::exports::Err_Export_Mess, false);
}

// The large files of the map wait beside their old ones until all are
// written, each put on the disk on a thread of its own while the run goes
// on (a large file takes a while), and go in place together.
void Hold_Map_Files() {
  for (const std::string& name :
       {Run.Control.Bin_File, Run.Job_Code + ".vts", Run.Job_Code + ".pgrid", Run.Job_Code + ".pdb"})
    records::Hold_Replacement(name);
}

void Release_Map_Arrays() {
  Finish_Map_Statistics();
  Run.Rho = vdl::density_maps::Density_Grid{};
  Run.Has_Map = false;
  Run.Peaks.clear();
  Run.Peaks.shrink_to_fit();
}

void Close_Run_Files() {
  for (const int unit : {Control_Unit, Refl_Unit, Atom_Unit, Peaks_Unit, Binary_Unit, MEM_Unit})
    if (records::Is_Connected(unit)) records::Close(unit);
  Run.Listing_Open = false;
}

int Densyn_Main(const std::vector<std::string>& args) {
  Init_Run_Settings();
  Read_Command_Line(args);
  Run.Cpu_Start = Cpu_Seconds();
  const bool command_line_ok = !Run.Read_Error;
  if (command_line_ok) Hold_Map_Files();
  auto step = [](void (*f)()) {
    if (!Run.Read_Error) f();
  };
  if (command_line_ok) {
    step(Open_Run_Files);
    step([] {
      if (!map_files::Read_Control_File(Run.Control)) Run.Read_Error = true;
    });
    step(Read_Map_Input);
    step(Run.Control.MEM_Option ? Read_MEM_Density : Start_Fourier_Map);
    if (Run.Control.Scan_Peaks == 1) step(Write_Peaks_File);
    Finish_Map_Statistics();
    step([] { Write_Listing(Listing_Unit); });
    if (Run.Control.Write_Binary == 1) step(Write_Binary_Map);
  }
  Write_Exports();
  Release_Map_Arrays();
  // The map files go in place together before the listing ends: one that
  // could not be written (a full disk, a file-size limit, a link to an
  // input) ends the run in error, and the listing with why.
  (void)records::Finish_Replacements();
  if (!records::Write_Failures().empty() || !records::Outputs_Not_Opened().empty()) Run.Read_Error = true;
  Run.Cpu_End = Cpu_Seconds();
  Write_End_Banner(Listing_Or_Screen());
  // The listing's last word on the screen too (a failure's reason is there
  // already): the banner went to the screen itself when no listing opened.
  if (Run.Listing_Open) Put_Line(std::nullopt, Run.Read_Error ? End_Error : End_Ok);
  Close_Run_Files();
  // The files that could not be written are named on the screen and at the
  // end of the listing, which is closed last.
  return vdl::messages::Report_Write_Failures(Run.Read_Error ? 1 : 0);
}

}  // namespace maps::calculator
