// Every command of mapdens's menus and toolbars answers, chosen from a
// fresh start with the PbSO4 map: the map window's with the map shown, the
// main window's after the map window is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/menu_sweep.hpp"

namespace {

namespace fs = std::filesystem;
namespace md = mapdens::gui;
namespace sc = kit::scripted;

// The map densyn makes, copied into each fresh start.
fs::path map;

// mapdens on the file of the map folder.
void Run_On(const fs::path& folder, const std::string& file) {
  for (const auto& f : fs::directory_iterator(map)) fs::copy_file(f.path(), folder / f.path().filename());
  kit::qt::View_Start o;
  o.arguments = {file};
  o.script = kit::sweep::Script_File(folder).string();
  o.scripted = true;
  kit::qt::Run_View(md::Windowed_Program, o);
}

TEST(Mapdens_Menu_Sweep, EveryCommandAnswers) {
  map = pbso4_map::Folder("sweep", true);
  ASSERT_FALSE(map.empty());
  kit::sweep::Sweep view;
  view.start = [](const fs::path& folder) { Run_On(folder, "pbso4.bin"); };
  view.menus = {md::Map_Menu, md::Map_Settings_Toolbar};
  // "Defining Perspective of Graphics": never enabled.
  view.without_action = {md::Cmd_Perspective};
  // The view starts in Contour 2D: it is chosen from another mode.
  kit::sweep::Sweep contour = view;
  contour.only = {md::Cmd_Contour};
  contour.lead = {sc::Menu(md::Cmd_Fill)};
  view.only = {};
  kit::sweep::Sweep main = view;
  main.menus = {md::Main_Menu, md::Main_Toolbar};
  main.lead = {sc::Menu(md::Cmd_Map_Exit)};
  // Running densyn again and viewing its listing need the control file
  // opened, not the map, and densyn its values edited.
  kit::sweep::Sweep control = main;
  control.only = {md::Cmd_Densyn, md::Cmd_Output};
  control.start = [](const fs::path& folder) { Run_On(folder, "pbso4.inp"); };
  control.lead = {sc::Menu(md::Cmd_Map_Exit), sc::Menu(md::Cmd_Title), sc::Press(1)};
  kit::sweep::Expect_Every_Command_Acts(md::Mapdens_Resources(), {contour, control, view, main}, "mapdens");
  fs::remove_all(map);
}

// Save, once a map is loaded, writes the control values to the file
// chosen (the map's name proposed as an .inp file), asking for the
// reflection file the map does not name.
TEST(Mapdens_Menu_Sweep, SaveAfterAMapAsksForTheFile) {
  map = pbso4_map::Folder("save", true);
  ASSERT_FALSE(map.empty());
  const fs::path folder = fs::path(::testing::TempDir()) /
                          ("mapdens_sweep_save_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  kit::sweep::Write_Script({sc::Menu(md::Cmd_Map_Exit), sc::Menu(md::Cmd_Save), sc::Answer_File("saved"),
                            sc::Answer_File("pbso4.fou"), sc::Close()},
                           kit::sweep::Script_File(folder));
  Run_On(folder, "pbso4.bin");
  fs::current_path(back);
  std::ifstream in(folder / "saved.inp");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(" !---- Title ----!"), std::string::npos) << text;
  EXPECT_NE(text.find("pbso4.fou"), std::string::npos) << text;
  bool asked = false;
  for (const std::string& line : sc::Transcript())
    asked = asked || line == "file \"Save Input Data\": \"saved\"";
  EXPECT_TRUE(asked) << ::testing::PrintToString(sc::Transcript());
  fs::remove_all(map);
  fs::remove_all(folder);
}

}  // namespace
