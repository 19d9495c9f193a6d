// The viewers of a job's results and the follow-ups of a refinement.
#include <filesystem>
#include <string>

#include "qdtoolbar/toolbar/internal.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::toolbar {

namespace {

// Finds a job's result files by adding endings to the job code and starts the program that shows
// them. Viewer routines list candidates in order of preference, First_Existing picks one and View
// launches on it, the menu flag deciding what happens when there is none. Names are looked up from
// the current directory, which choosing a job sets to its folder. Run_Follow_Ups calls the same
// routines with the flag false.
Message_Sink message_sink = nullptr;

// The first of the job's candidate files that exists, or empty.
std::string First_Existing(const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (File_Exists(n)) return n;
  return {};
}

// Starts a viewer on its file; without one, from a menu it reports (when
// given a message) and opens bare, after a refinement it does nothing.
void View(std::string_view program, const std::string& file, bool menu, const char* missing = nullptr) {
  if (!file.empty()) {
    Launch_Program(program, Launch_Go_On, {file});
  } else if (menu) {
    if (missing) detail::Report("Error Message", missing);
    Launch_Program(program, Launch_Go_On);
  }
}

}  // namespace

void Set_Message_Sink(Message_Sink sink) { message_sink = sink; }

void detail::Report(std::string_view title, std::string_view text) {
  // With no sink set the message is dropped, so a command can report before a window exists.
  if (message_sink) message_sink(title, text);
}

bool File_Exists(const std::string& name) {
  std::error_code ec;
  // The error_code overload makes a failed lookup count as absent instead of throwing; a folder of
  // that name is not a file either.
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

void Run_Plotter_On_Job(bool menu) {
  const std::string& j = Settings().job_code;
  View("spectrel", First_Existing({j + ".prf", j + "_1.prf", j + ".dat"}), menu,
       "Sorry, good file for Spectrel not found!");
}

void Run_Plotter2006_On_Job(bool menu) {
  const std::string& j = Settings().job_code;
  std::vector<std::string> names = {j + ".prf", j + "_1.prf", j + ".dat", j + ".xys", j + ".xy", j + "1.prf"};
  // A code such as "lab_new" also tries the files of "lab": after its own names come "lab.prf" and
  // "lab_NP01.prf".
  const auto at = j.find("_new");
  if (at != std::string::npos) {
    const std::string b = j.substr(0, at);
    names.push_back(b + ".prf");
    names.push_back(b + "_NP01.prf");
  } else {
    names.push_back(j + "_NP01.prf");
  }
  View("spectrel-2006", First_Existing(names), menu, "Sorry, good file for Spectrel-2006 not found!");
}

void Run_Viewer_On_Job(bool menu) {
  const std::string& j = Settings().job_code;
  View("qd_studio", First_Existing({j + ".qst", j + "1.qst", j + ".vdf"}), menu);
}

void Run_Map_Program_On_Job(bool menu) {
  const std::string& j = Settings().job_code;
  View("mapdens", First_Existing({j + ".inp", j + ".bin"}), menu);
}

void Run_VESTA_On_Job(bool menu) {
  const std::string& j = Settings().job_code;
  std::string vesta;
  const auto at = j.find("_new");
  if (at != std::string::npos) {
    const std::string b = j.substr(0, at);
    if (File_Exists(b + ".vesta")) vesta = File_Exists(b + ".cif") ? b + ".vesta" : j + ".vesta";
  } else if (File_Exists(j + ".vesta")) {
    vesta = j + ".vesta";
  }
  const std::string file = !vesta.empty() ? vesta
                                          : First_Existing({j + ".cif", j + ".pgrid", j + "1.mcif",
                                                            j + "2.mcif", j + "3.mcif"});
  // A blank program setting starts nothing, even when a file was found.
  View(Settings().vesta_program, file, menu);
}

void Run_Map_Calculator_On_Job() {
  const std::string& j = Settings().job_code;
  if (File_Exists(j + ".inp")) {
    Launch_Program("densyn", Launch_Wait_Hidden, {j + ".inp"});
    return;
  }
  for (int n = 1; n <= 9; ++n) {
    const std::string name = j + "_" + std::to_string(n) + ".inp";
    // The numbered series ends at its first gap: with _1 and _3 present, only _1 is calculated.
    if (!File_Exists(name)) break;
    Launch_Program("densyn", Launch_Wait_Hidden, {name});
  }
}

void Run_Follow_Ups() {
  const Toolbar_Settings& s = Settings();
  if (s.job_code.empty()) return;
  // The calculator goes first and is waited for, so its runs have ended before the viewers start;
  // those are launched without waiting.
  if (s.run_densyn) Run_Map_Calculator_On_Job();
  if (s.run_plotter2006) Run_Plotter2006_On_Job(false);
  if (s.run_plotter) Run_Plotter_On_Job(false);
  if (s.run_viewer) Run_Viewer_On_Job(false);
  if (s.run_vesta) Run_VESTA_On_Job(false);
}

}  // namespace qdtoolbar::toolbar
