// mapdens's dialogs opened and closed with OK, nothing typed, on the
// control files of the PbSO4 maps (the one qd2k writes for the Fourier
// example, and the densyn example's): the saved file keeps every byte, on
// the scripted view and on a window; one value edited rewrites its line
// alone, and the save leaves nothing to save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/dialog_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace md = mapdens::gui;
namespace sc = kit::scripted;

// The folder of the map the session is started on: copied into the
// session's folder.
fs::path map;

// The densyn example's files in a fresh folder, its map made there.
fs::path Densyn_Example(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() /
                       ("qs-mapdens-example-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"pbso4.inp", "pbso4.fou", "pbso4_sites.txt"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/densyn_pbso4" / f, dir / f);
  if (pbso4_map::Spawn_In(dir, {DENSYN_PATH, "pbso4"}) != 0) return {};
  return dir;
}

// The table on every example, on the scripted view or (on_a_window) on
// both.
void Expect_Every_Example_Kept(const std::string& name, bool on_a_window);

void Run_On(const fs::path& folder, const std::string& file, const fs::path& script, bool scripted = true) {
  for (const auto& f : fs::directory_iterator(map)) fs::copy_file(f.path(), folder / f.path().filename());
  kit::qt::View_Start o;
  o.arguments = {file};
  o.script = script.string();
  o.scripted = scripted;
  kit::qt::Run_View(md::Windowed_Program, o);
}

// The control file saved over itself (the chooser's question answered).
std::vector<sc::Act> Save() {
  return {sc::Menu(md::Cmd_Save), sc::Answer_File("pbso4.inp"), sc::Answer_Box(kit::Button::Yes)};
}

kit::dialog_table::Table Table() {
  kit::dialog_table::Table t;
  t.sweep.start = [](const fs::path& folder) {
    Run_On(folder, "pbso4.inp", kit::sweep::Script_File(folder));
  };
  t.window_start = [](const fs::path& folder) {
    Run_On(folder, "pbso4.inp", kit::sweep::Script_File(folder), false);
  };
  t.sweep.menus = {md::Main_Menu, md::Main_Toolbar};
  t.sweep.lead = {sc::Menu(md::Cmd_Map_Exit)};
  t.sweep.without_action = {md::Cmd_Open, md::Cmd_New, md::Cmd_Quit, md::Cmd_Exit};
  t.save = Save();
  t.document = "pbso4.inp";
  return t;
}

void Expect_Every_Example_Kept(const std::string& name, bool on_a_window) {
  for (const fs::path& example : {pbso4_map::Folder(name, true), Densyn_Example(name)}) {
    ASSERT_FALSE(example.empty()) << "densyn did not make the map";
    SCOPED_TRACE(example.string());
    map = example;
    kit::dialog_table::Expect_Dialogs_Keep_The_Document(md::Mapdens_Resources(), {Table()}, "mapdens",
                                                        md::Edit_Commands.size(), on_a_window);
    fs::remove_all(map);
  }
}

TEST(Mapdens_Dialog_Table, OkWithNothingTypedKeepsTheFile) { Expect_Every_Example_Kept("dialogs", false); }

// The same dialogs closed with OK on a real window.
TEST(Mapdens_Dialog_Table_Screen_Test, OkWithNothingTypedKeepsTheFileOnAWindow) {
  if (!std::getenv("QS_XVFB")) GTEST_SKIP() << "runs under xvfb-run (mapdens_Dialog_Table.UnderXvfb)";
  Expect_Every_Example_Kept("dialogs_window", true);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The peak count alone edited: its line changes, "Spgr P n m a" and every
// other line stay as written, and the exit after the save asks nothing.
TEST(Mapdens_Dialog_Table, AnEditRewritesItsLineAloneAndASaveLeavesNothingToSave) {
  map = pbso4_map::Folder("peaks", true);
  ASSERT_FALSE(map.empty());
  const fs::path folder = fs::path(::testing::TempDir()) /
                          ("mapdens_dialog_peaks_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  std::vector<sc::Act> acts = {sc::Menu(md::Cmd_Map_Exit), sc::Menu(40020), sc::Type(md::Peaks_Count, "8"),
                               sc::Press(1)};
  for (const sc::Act& a : Save()) acts.push_back(a);
  acts.push_back(sc::Close());
  const fs::path script = folder / "acts";
  kit::sweep::Write_Script(acts, script);
  kit::headless::Reset();
  Run_On(folder, "pbso4.inp", script);
  fs::current_path(back);
  const std::vector<std::string> before = Lines(fs::path(QS_TEST_DATA) / "pbso4.inp");
  const std::vector<std::string> after = Lines(folder / "pbso4.inp");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < before.size(); ++k) {
    if (before[k].rfind("Scan", 0) == 0) {
      EXPECT_TRUE(after[k].find('8') != std::string::npos && after[k].find('5') == std::string::npos)
          << after[k];
    } else {
      EXPECT_EQ(after[k], before[k]);
    }
  }
  for (const kit::headless::Call& c : kit::headless::Calls()) {
    if (c.kind == kit::headless::Call_Kind::Message_Box) {
      EXPECT_EQ(c.text.find("last modifications"), std::string::npos) << "asked after the save: " << c.text;
    }
  }
  EXPECT_FALSE(sc::Stopped_At().stopped) << sc::Stop_Text("acts");
  fs::remove_all(folder);
  fs::remove_all(map);
}

}  // namespace
