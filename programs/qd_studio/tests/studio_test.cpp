// The viewer's window logic on the scripted view (no display, no OpenGL:
// the scene is drawn into the recorder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "qd_studio/gui/studio.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/view.hpp"

namespace gui = qd_studio::gui;
namespace vs = viewer::scene;

namespace {

std::string Write(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "studio_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

TEST(Studio, CommandLineFileTakesTheQstEnding) {
  const std::pair<const char*, const char*> cases[] = {
      {"structure", "structure.qst"},
      {"structure.VDF", "structure.VDF"},
      {"STRUCTURE.qst", "STRUCTURE.qst"},
      {"x.qst.bak", "x.qst.bak"},
      // The quotes around a name go; its blanks are its own.
      {"\"my file\"", "my file.qst"},
      {"\"  my file\"", "  my file.qst"},
      {"  a.vdf", "  a.vdf"},
      {"a.qst ", "a.qst "},
      {"", ""},
  };
  for (const auto& [argument, file] : cases) EXPECT_EQ(gui::Command_Line_File(argument), file) << argument;
  const kit::qt::View_Start o = kit::qt::Split_View_Options({"pbso4", "-script=s.txt", "-grab=g.bmp"});
  ASSERT_EQ(o.arguments, std::vector<std::string>{"pbso4"});
  EXPECT_EQ(gui::Command_Line_File(o.arguments[0]), "pbso4.qst");
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.grab, "g.bmp");
}

TEST(Studio, ScriptLinesAreReadOrNamedWithTheirLine) {
  std::vector<kit::scripted::Act> acts;
  std::string error;
  ASSERT_TRUE(kit::scripted::Read_Script(
      Write("good.txt", "# a drag\nmouse 4 1 10 20\n\ntick 1003\npress 1005\nclose\n"), acts, error));
  EXPECT_EQ(acts.size(), 4u);
  acts.clear();
  const std::string bad = Write("bad.txt", "mouse 4 1 10 20\nmouse 6 1 x\n");
  EXPECT_FALSE(kit::scripted::Read_Script(bad, acts, error));
  EXPECT_EQ(error, bad + ", line 2: \"mouse\" is not an act with its values: 'x' is not a whole number");
}

// Runs the viewer on the scripted view with the acts given.
void Run_Scripted(const std::string& file, const std::string& script) {
  kit::qt::View_Start o;
  o.arguments = {file};
  o.script = Write("script.txt", script);
  o.scripted = true;
  vs::View() = vs::View_State{};
  ASSERT_EQ(kit::qt::Run_View(gui::Windowed_Program, o), 0);
}

TEST(Studio, DragsZoomAndShiftTheView) {
  const std::string file = Write("cell.qst", "CELL 5 5 5 90 90 90\nATOM A C 0.1 0.2 0.3\n");
  // Zoom: down the area enlarges the view volume, an equal y shrinks it.
  Run_Scripted(file, "tick 1003\nmouse 4 1 50 50\nmouse 6 1 50 60\nmouse 6 1 50 60\nmouse 5 1 50 60\n");
  EXPECT_FLOAT_EQ(vs::View().scale, 1.05f * 0.95f);
  // Shift: (+10, +5) pixels right and down moves the picture (+10, -5);
  // a move without a pressed button does nothing.
  Run_Scripted(file, "tick 1004\nmouse 6 1 0 0\nmouse 4 1 50 50\nmouse 6 1 60 55\nmouse 5 1 60 55\n");
  EXPECT_EQ(vs::View().shift_x, 10);
  EXPECT_EQ(vs::View().shift_y, -5);
  EXPECT_EQ(vs::View().quaternion, (vs::Quat{1, 0, 0, 0}));
  // Rotation turns the view; Centre takes the shift back only.
  Run_Scripted(file,
               "tick 1004\nmouse 4 1 50 50\nmouse 6 1 60 55\nmouse 5 1 60 55\ntick 1002\n"
               "mouse 4 1 0 0\nmouse 6 1 1 0\nmouse 5 1 1 0\npress 1005\n");
  EXPECT_EQ(vs::View().shift_x, 0);
  EXPECT_NE(vs::View().quaternion, (vs::Quat{1, 0, 0, 0}));
  EXPECT_EQ(vs::Atoms().size(), 1u);
}

TEST(Studio, StatusLineNamesTheFileAndWhatWasRefused) {
  const std::string file = Write("bad_group.qst", "SPGR Q 9 z\nATOM A C 0.1 0.2 0.3\n");
  Run_Scripted(file, "");
  std::string status;
  kit::WDialogSelect(gui::Main_Dialog);
  kit::WDialogGetString(gui::Status_Line, status);
  EXPECT_EQ(status.rfind(file + "; space group \"Q 9 z\" refused", 0), 0u) << status;
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 1);
}

// Continuous reading reads the file again when its time stamp moves, and
// keeps the box.
TEST(Studio, ContinuousReadingRereadsAChangedFile) {
  const std::string file = Write("moving.qst", "CELL 5 5 5 90 90 90\nATOM A C 0.1 0.2 0.3\n");
  ASSERT_TRUE(vs::Load_Qst_Scene(file));
  vs::Set_Box_Limits(0, 2, 0, 1, 0, 1);
  auto stamp = std::filesystem::last_write_time(file);
  EXPECT_FALSE(gui::Reread_When_Changed(file, stamp));
  std::ofstream(file, std::ios::app) << "ATOM B C 0.5 0.5 0.5\n";
  std::filesystem::last_write_time(file, stamp + std::chrono::seconds(2));
  EXPECT_TRUE(gui::Reread_When_Changed(file, stamp));
  EXPECT_EQ(vs::Atoms().size(), 2u);
  EXPECT_FLOAT_EQ(vs::Scene_Box()[1], 2.0f);
  EXPECT_FALSE(gui::Reread_When_Changed(file, stamp));
}

}  // namespace
