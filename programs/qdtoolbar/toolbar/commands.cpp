// The program-launch commands of the Programs menu and the button bar.
#include <array>
#include <string>

#include "qdtoolbar/toolbar/internal.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::toolbar {

namespace {

// One row of the launch table: Command_Program takes the name from it, and Run_Launch_Command
// takes the arguments, the console form and the refresh flag.
struct Command_Entry {
  int id;
  const char* program;          // on every platform but Windows
  const char* windows_program;  // nullptr: the same
  bool console;                 // the console form, except on Windows for the indexers
  const char* type;             // the job's file type, nullptr: always bare
  bool refresh;
};

// The ids must be unique, since Find_Command takes the first match. The size must follow the rows:
// a size too large would add rows with id 0 and a null program. The program tessaro stands twice
// on purpose of its id: 40067 starts it in a console on the job's .vdf file, 40113 starts it bare.
constexpr std::array<Command_Entry, 19> Commands = {{
    {40006, "gredux", nullptr, false, ".red", true},      {40007, "absentia", nullptr, false, nullptr, false},
    {40102, "dicvol06", "wdicvol06", true, ".dic", true}, {40109, "treor90", "wtreor90", true, ".inp", true},
    {40118, "wavefind", nullptr, true, ".sat", true},     {40067, "tessaro", nullptr, true, ".vdf", true},
    {40069, "Tessarocon", nullptr, true, ".vdf", true},   {40120, "thermion", nullptr, true, ".vdf", true},
    {40132, "importa", nullptr, true, ".buf", true},      {40123, "mImporta", nullptr, true, ".mcif", true},
    {40124, "rigidize", nullptr, true, ".vdf", true},     {40125, "sigilor", nullptr, true, nullptr, true},
    {40115, "volscope", nullptr, false, nullptr, false},  {40103, "kadix", nullptr, false, ".pcr", false},
    {40053, "laminar", nullptr, true, ".lmnr", true},     {40133, "nanopair", nullptr, true, ".vdf", true},
    {40101, "gvalenz", nullptr, false, ".vdf", true},     {40110, "gmodalis", nullptr, false, ".smb", true},
    {40113, "tessaro", nullptr, false, nullptr, false},
}};

// A null result is no error: both callers then try the tool slots and their own switch.
const Command_Entry* Find_Command(int id) {
  for (const Command_Entry& c : Commands)
    if (c.id == id) return &c;
  return nullptr;
}

// The job's file of a type as the one argument, or none.
std::vector<std::string> Job_File(const char* type) {
  const std::string& j = Settings().job_code;
  // A command without a file type, or a toolbar without a job, starts its program with no
  // argument.
  if (!type || j.empty()) return {};
  // Job_File_Of_Type may return the chosen file's own name, so a job picked as st0.VDF is found
  // although the table says .vdf.
  if (const std::string file = Job_File_Of_Type(type); File_Exists(file)) return {file};
  // Importa takes the job's structure file when there is no buffer file.
  if (std::string(type) == ".buf" && File_Exists(j + ".cif")) return {j + ".cif"};
  return {};
}

// The slot of a user-defined tool, or -1 for another command. The ids do not rise with the slots
// (40117, 40112, 40114 are 0, 1, 2), so they are mapped one by one.
int Tool_Index(int id) { return id == 40117 ? 0 : id == 40112 ? 1 : id == 40114 ? 2 : -1; }

}  // namespace

std::string Command_Program(int id) {
  const Toolbar_Settings& s = Settings();
  if (const Command_Entry* c = Find_Command(id))
    return s.platform == "WIND" && c->windows_program ? c->windows_program : c->program;
  const int tool = Tool_Index(id);
  // Fewer tools than slots may be defined: with one tool, 40112 gives slot 1 and so an empty name.
  if (tool >= 0) return tool < static_cast<int>(s.tools.size()) ? s.tools[tool].program : std::string();
  switch (id) {
    case 40104: return s.refinement_program;
    case 40105: return "mapdens";
    case 40108: return "spectrel";
    case 40107: return "qd_studio";
    case 40111: return "spectrel-2006";
    case 40116: return s.vesta_program;
    case 40119: return "nkadix";
    case 40011: return s.terminal_program;
    case 40122: return s.file_manager;
    default: return {};
  }
}

// Returns true when the id is one of these commands, even if its program did not start or just a
// message was shown. The refresh pointer may be null.
bool Run_Launch_Command(int id, bool* refresh) {
  Toolbar_Settings& s = Settings();
  const bool job = !s.job_code.empty();
  if (refresh) *refresh = false;
  if (const Command_Entry* c = Find_Command(id)) {
    // True just for a row with a Windows name of its own: on WIND, 40102 starts wdicvol06 without
    // the console prefix, while 40118 keeps the console form.
    const bool windows = s.platform == "WIND" && c->windows_program;
    Launch_Program(Command_Program(id), Launch_Go_On, Job_File(c->type), c->console && !windows);
    if (refresh) *refresh = c->refresh;
    return true;
  }
  const int tool = Tool_Index(id);
  if (tool >= 0) {
    Launch_Program(Command_Program(id), Launch_Go_On);
    return true;
  }
  switch (id) {
    case 40104:
      // With a job to refine, this waits for the program to end, so the refresh asked for
      // afterwards sees its results.
      Run_Refinement_Job();
      if (refresh) *refresh = true;
      return true;
    case 40105: job ? Run_Map_Program_On_Job(true) : Launch_Program("mapdens", Launch_Go_On); return true;
    case 40108:
      if (s.platform != "WIND") {
        detail::Report("Information Message",
                       "Sorry, this version of Spectrel is not running under Linux/MacOS!");
        return true;
      }
      job ? Run_Plotter_On_Job(true) : Launch_Program("spectrel", Launch_Go_On);
      return true;
    case 40107: job ? Run_Viewer_On_Job(true) : Launch_Program("qd_studio", Launch_Go_On); return true;
    case 40111:
      job ? Run_Plotter2006_On_Job(true) : Launch_Program("spectrel-2006", Launch_Go_On);
      return true;
    case 40116: job ? Run_VESTA_On_Job(true) : Launch_Program(s.vesta_program, Launch_Go_On); return true;
    case 40119:
      // Looked up before the launch, so that a missing program gives this message instead of the
      // general one of Start_Argv.
      if (Find_Program("nkadix").empty()) {
        detail::Report("Information Message", "Sorry, this version of Kadix is not implemented yet!");
        return true;
      }
      Launch_Program("nkadix", Launch_Go_On, Job_File(".pcr"));
      return true;
    case 40011:
      // The terminal starts in the working directory, which is current.
      Launch_Program(s.terminal_program, Launch_Go_On);
      return true;
    // The folder goes as one argument, so blanks in its name do not split it.
    case 40122: Launch_Program(s.file_manager, Launch_Go_On, {s.working_directory}); return true;
    default: return false;
  }
}

}  // namespace qdtoolbar::toolbar
