// Every command of the plotter's (spectrel-2006's) menus and toolbars
// answers, chosen from a fresh start with the PbSO4 profile shown: the
// calculation modes' commands once their mode is on, the generic graphics
// window's in that window, the several profiles' with a series of
// patterns loaded. And none ends the program, from any of these starts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/menu_sweep.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/window/quickview.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace engine = plotter::engine;
namespace sc = kit::scripted;

// The plotter started in the folder on the file (none when empty).
void Start_With(const fs::path& folder, const std::string& file) {
  ::setenv("HOME", folder.c_str(), 1);
  fs::create_directories(folder / ".qds");
  for (const char* f : {"pbso4.prf", "pbso4b.prf"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "plotter/files/tests/data/pbso4.prf", folder / f);
  for (const char* f : {"t010.xys", "t020.xys", "t030.xys"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "plotter/window/tests/data/series" / f, folder / f);
  plotter::window::Quick_View() = plotter::window::Quick_View_State{};
  plotter::window::Main(file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file});
  engine::Delete_All_Profiles();
  engine::State() = engine::Plot_State{};
}

void Start_In(const fs::path& folder) { Start_With(folder, "pbso4.prf"); }

std::vector<kit::sweep::Sweep> Sweeps() {
  kit::sweep::Sweep single;
  single.start = Start_In;
  // "Crystalographic Calc" "is greyed and has no action"; so are the
  // toolbars' buttons of no command.
  single.without_action = {40140, 40112, 40143, 40153};
  // What one profile greys: the recent files not there yet, the views and
  // operations of several profiles, the x space it is not in, profile
  // fitting and HKL Gen of a profile file, the commands of the calculation
  // modes not entered and the spectral lines not enabled.
  single.greyed = {40067, 40068, 40069, 40070, 40141, 40027, 40028, 40031, 40125, 40022, 40026,
                   40158, 40043, 40088, 40100, 40123, 40101, 40095, 40099, 40194, 40146, 40150,
                   40225, 40224, 40097, 40092, 40180, 40147, 40093, 40094, 40139, 40159, 40148,
                   40144, 40145, 40002, 40154, 40221, 40216, 40217, 40218, 40219, 40113};
  kit::sweep::Sweep peaks = single;
  peaks.greyed = {};
  peaks.only = {40097, 40092, 40180, 40147, 40093, 40094};
  peaks.lead = {sc::Menu(40096)};
  kit::sweep::Sweep background = peaks;
  background.only = {40139, 40159, 40148, 40144, 40145, 40002};
  background.lead = {sc::Menu(40138)};
  kit::sweep::Sweep lines = peaks;
  lines.only = {40221, 40216, 40217, 40218, 40219};
  // Enabling them may ask for the wavelengths first: that dialog is left.
  lines.lead = {sc::Menu(40220), sc::Press(2)};
  kit::sweep::Sweep graphs = peaks;
  graphs.only = {};
  graphs.menus = {engine::Menu_Generic_Graphs, engine::Toolbar_Generic_Graphs};
  graphs.lead = {sc::Menu(40179)};
  kit::sweep::Sweep series = peaks;
  series.only = {40141, 40028, 40031, 40125, 40026, 40158, 40100, 40123, 40101};
  series.lead = {sc::Menu(40014), sc::Answer_File("t010.xys"), sc::Menu(40014), sc::Answer_File("t020.xys"),
                 sc::Menu(40014), sc::Answer_File("t030.xys")};
  // Back to the 2D graph from the 3D one; shifting the profiles off once on.
  kit::sweep::Sweep graph_2d = series;
  graph_2d.only = {40027};
  graph_2d.lead.push_back(sc::Menu(40028));
  kit::sweep::Sweep unshift = series;
  unshift.only = {40113};
  unshift.lead.push_back(sc::Menu(40105));
  // The quick view's toolbar in its window.
  kit::sweep::Sweep quick = peaks;
  quick.only = {};
  quick.menus = {engine::Toolbar_Quick_View};
  quick.lead = {sc::Menu(plotter::window::Cmd_Quick_View)};
  // Stepping through the profiles of a folder, and taking one to the main
  // window, once the folder is chosen.
  kit::sweep::Sweep stepping = quick;
  stepping.only = {40131, 40126};
  stepping.lead.insert(stepping.lead.end(), {sc::Menu(40127), sc::Answer_File(".")});
  kit::sweep::Sweep back = stepping;
  back.only = {40103};
  back.lead.push_back(sc::Menu(40131));
  // The one profile's sweep last, its menu's commands apart from the
  // toolbars', in two halves of the menu.
  kit::sweep::Sweep first = single, second = single;
  std::vector<int> menu;
  for (const kit::sweep::Command& c : kit::sweep::Commands(engine::Resources()))
    if (c.resource == engine::Main_Menu) menu.push_back(c.id);
  first.only.assign(menu.begin(), menu.begin() + static_cast<std::ptrdiff_t>(menu.size() / 2));
  second.only.assign(menu.begin() + static_cast<std::ptrdiff_t>(menu.size() / 2), menu.end());
  return {peaks,    background, lines, graphs, series, graph_2d, unshift,
          stepping, back,       quick, first,  second, single};
}

// The sweeps in tests of their own.
class Plotter_Menu_Sweep : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    saved_home = home ? home : "";
  }
  void TearDown() override { ::setenv("HOME", saved_home.c_str(), 1); }
  std::string saved_home;
};

TEST_P(Plotter_Menu_Sweep, EveryCommandAnswers) {
  kit::sweep::Expect_Every_Command_Acts(engine::Resources(), Sweeps(), "spectrel-2006", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Parts, Plotter_Menu_Sweep, ::testing::Range(0, 13));

// No command ends the program, whatever the start: each is chosen from a
// fresh start with no file, with the PbSO4 profile shown and in each
// calculation mode. A session runs in a child process, so that a program
// that ends at once (a fault stop) names its command instead of ending the
// test.
struct Start {
  const char* name;
  std::string file;
  std::vector<sc::Act> lead;
};

// A refinement's profile is not fitted again: the fit and HKL Gen work on
// a measured pattern.
const Start Starts[] = {
    {"no file", "", {}},
    {"the profile shown", "pbso4.prf", {}},
    {"peak detection on", "pbso4.prf", {sc::Menu(engine::Cmd_Peaks_Enable)}},
    {"peaks detected",
     "pbso4.prf",
     {sc::Menu(engine::Cmd_Peaks_Enable), sc::Menu(engine::Cmd_Detect_Peaks), sc::Press(1)}},
    {"background points on", "pbso4.prf", {sc::Menu(engine::Cmd_Background_Enable)}},
    {"profile fitting on", "t010.xys", {sc::Menu(engine::Cmd_Fit_Enable)}},
    {"HKL Gen open",
     "t010.xys",
     {sc::Menu(40154), sc::Type(1424, "F m -3 m"), sc::Type(1421, "1.5406"), sc::Press(1)}},
};

// The exit status of a session in a child process: 0 when the session ran
// to its close, 3 when it ended before, else the status the program ended
// with.
int Session_Status(const kit::sweep::Sweep& sweep, const fs::path& folder, const kit::sweep::Command& c) {
  const pid_t child = ::fork();
  if (child == 0) {
    const kit::sweep::Outcome o = kit::sweep::Session(sweep, folder, &c);
    ::_exit(o.ended ? 3 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Plotter_No_End_Sweep : public Plotter_Menu_Sweep {};

TEST_P(Plotter_No_End_Sweep, NoCommandEndsTheProgram) {
  const Start& start = Starts[GetParam()];
  kit::sweep::Sweep sweep;
  sweep.start = [&start](const fs::path& folder) { Start_With(folder, start.file); };
  sweep.lead = start.lead;
  const fs::path base = fs::path(::testing::TempDir()) /
                        ("no_end_sweep_" + std::to_string(GetParam()) + "_" + std::to_string(::getpid()));
  std::string ended;
  for (const kit::sweep::Command& c : kit::sweep::Commands(engine::Resources())) {
    if (c.id == engine::Cmd_Exit) continue;
    const int status = Session_Status(sweep, base / std::to_string(c.id), c);
    if (status != 0)
      ended += "command " + std::to_string(c.id) + " \"" + c.text + "\" (status " + std::to_string(status) +
               ")\n";
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  EXPECT_TRUE(ended.empty()) << "with " << start.name << ", these commands end the program:\n" << ended;
}

INSTANTIATE_TEST_SUITE_P(Starts, Plotter_No_End_Sweep,
                         ::testing::Range(0, static_cast<int>(std::size(Starts))));

}  // namespace
