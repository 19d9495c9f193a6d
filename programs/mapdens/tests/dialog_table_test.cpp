// mapdens's dialogs opened and closed with OK, nothing typed, on the
// control file of the PbSO4 map: the saved file keeps every byte; one value
// edited rewrites its line alone, and the save leaves nothing to save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

fs::path map;

void Run_On(const fs::path& folder, const std::string& file, const fs::path& script) {
  for (const auto& f : fs::directory_iterator(map)) fs::copy_file(f.path(), folder / f.path().filename());
  kit::qt::View_Start o;
  o.arguments = {file};
  o.script = script.string();
  o.scripted = true;
  kit::qt::Run_View(md::Windowed_Program, o);
}

// The control file saved over itself (the chooser's question answered).
std::vector<sc::Act> Save() {
  return {sc::Menu(md::Cmd_Save), sc::Answer_File("pbso4.inp"), sc::Answer_Box(kit::Button::Yes)};
}

TEST(Mapdens_Dialog_Table, OkWithNothingTypedKeepsTheFile) {
  map = pbso4_map::Folder("dialogs", true);
  ASSERT_FALSE(map.empty());
  kit::dialog_table::Table t;
  t.sweep.start = [](const fs::path& folder) {
    Run_On(folder, "pbso4.inp", kit::sweep::Script_File(folder));
  };
  t.sweep.menus = {md::Main_Menu, md::Main_Toolbar};
  t.sweep.lead = {sc::Menu(md::Cmd_Map_Exit)};
  t.sweep.without_action = {md::Cmd_Open, md::Cmd_New, md::Cmd_Quit, md::Cmd_Exit};
  t.save = Save();
  t.document = "pbso4.inp";
  kit::dialog_table::Expect_Dialogs_Keep_The_Document(md::Mapdens_Resources(), {t}, "mapdens",
                                                      md::Edit_Commands.size());
  fs::remove_all(map);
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
