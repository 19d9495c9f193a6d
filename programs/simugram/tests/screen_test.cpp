// What Simugram's window shows, read back as text from its grab (on a real
// display under xvfb-run; rendered on the offscreen platform otherwise):
// the menus of the main window, and the labels and values of the
// calculation dialog once a template is loaded, its tables whole; Pattern Calculation starts
// the suite's plotter beside the program on the pattern, or says in a box
// that it could not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMenuBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/placement.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/await.hpp"
#include "platform/kit/windows.hpp"
#include "simugram/gui/gui.hpp"
#include "simugram/model/model.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = simugram::gui;
namespace kq = kit::qt::testing;

// The calculation dialog stands inside the main window, below its menu bar
// and toolbar.
TEST(Screen_Test, DialogStandsInsideTheMainWindowBelowItsBars) {
  kit::headless::Reset();
  gui::State() = simugram::model::Simugram_State{};
  kit::qt::Start({});
  gui::Open_Main_Window();
  QWidget* dialog = kit::qt::Dialog_Widget(gui::Main_Dialog);
  ASSERT_NE(dialog, nullptr);
  kq::Grab(dialog);
  EXPECT_EQ(kq::Placement_Faults(kit::qt::Main_Window_Widget(), dialog), std::vector<std::string>{});
  kit::qt::Stop();
  kit::Use_Resources(nullptr);
}

TEST(Screen_Test, MenusAndTheLoadedDialogReadBack) {
  const std::string tesseract = kq::Find_Tesseract();
  if (tesseract.empty()) GTEST_SKIP() << "no tesseract";
  const fs::path dir = fs::temp_directory_path() / ("simugram_screen" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  kit::headless::Reset();
  gui::State() = simugram::model::Simugram_State{};

  // The opening of the window, then the template chosen as the file.
  kit::qt::Start({kit::scripted::Answer_File((dir / "st.vdf").string())});
  kit::Use_Resources(&gui::Simugram_Resources());
  kit::WindowOpen("Simugram", kit::Use_Default, kit::Use_Default, gui::Main_Menu);
  kit::WindowToolbar(1, gui::Main_Toolbar);
  kit::WDialogLoad(gui::Main_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  simugram::model::Set_Default_Settings(gui::State());
  gui::Process_Menu_Command(gui::Cmd_Template);
  ASSERT_TRUE(fs::exists(dir / "st.vdf"));

  QWidget* dialog = kit::qt::Dialog_Widget(gui::Main_Dialog);
  ASSERT_NE(dialog, nullptr);
  const std::string text = kq::Read_Text(kq::Grab(dialog->window()), tesseract);
  // The labels, and the template's title, group and output file.
  // The last columns of the cell and atom tables too, and the last atom.
  for (const char* w : {"Crystallographic parameters", "Space Group", "Wavelength", "Range", "Work Directory",
                        "SrTiO3", "Pm-3m", "st_simugram.dat", "Gamma", "Occ", "0.53"})
    EXPECT_TRUE(kq::Has_Word(text, w)) << w << " in:\n" << text;
  // Nothing of those tables lies out of sight.
  for (int id : {gui::F_Cell, gui::F_Atoms}) {
    auto* table = qobject_cast<QTableWidget*>(kit::qt::Field_Widget(gui::Main_Dialog, id));
    ASSERT_NE(table, nullptr) << id;
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << id;
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0) << id;
  }

  QWidget* top = kit::qt::Main_Window_Widget();
  ASSERT_NE(top, nullptr);
  // The menu bar alone, raised above the dialog (whose title holds
  // "pattern calculation" too).
  top->raise();
  QMenuBar* bar = top->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  const std::string menus = kq::Read_Text(kq::Grab(top).copy(bar->geometry()), tesseract);
  for (const char* w : {"File", "Pattern Calculation", "View Results", "Help"})
    EXPECT_TRUE(kq::Has_Word(menus, w)) << w << " in:\n" << menus;

  kit::qt::Stop();
  kit::Use_Resources(nullptr);
  fs::current_path(old);
  fs::remove_all(dir);
}

// Pattern Calculation chosen from the menu bar on the template's job (its
// file written anew, Yes to replacing the last one), the suite's programs
// beside simugram standing in the folder own, PATH empty; the boxes shown
// meanwhile.
std::vector<kq::Box_Seen> Calculated(const fs::path& dir, const fs::path& own) {
  const char* was = std::getenv("PATH");
  const std::string path = was ? was : "";
  fs::create_directories(dir / "empty");
  ::setenv("PATH", (dir / "empty").c_str(), 1);
  kit::Set_Own_Folder(own.string());
  kit::headless::Reset();
  gui::State() = simugram::model::Simugram_State{};
  kit::qt::Start(
      {kit::scripted::Answer_File((dir / "st.vdf").string()), kit::scripted::Answer_Box(kit::Button::Yes)});
  kit::Use_Resources(&gui::Simugram_Resources());
  kit::WindowOpen("Simugram", kit::Use_Default, kit::Use_Default, gui::Main_Menu);
  kit::WDialogLoad(gui::Main_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  simugram::model::Set_Default_Settings(gui::State());
  gui::Process_Menu_Command(gui::Cmd_Template);
  // From here the user at the screen.
  kit::qt::Start();
  std::vector<kq::Box_Seen> boxes;
  {
    const auto watch = kq::Catch_Boxes(boxes);
    kq::Grab(kit::qt::Main_Window_Widget());
    QAction* calculate = kq::Menu_Item(kit::qt::Main_Window_Widget(), "Pattern Calculation", "");
    EXPECT_NE(calculate, nullptr);
    if (calculate != nullptr) {
      calculate->trigger();
      const kit::Message m = kit::WMessage();
      EXPECT_EQ(m.value1, gui::Cmd_Calculate);
      gui::Process_Menu_Command(m.value1);
    }
  }
  kit::qt::Stop();
  kit::Use_Resources(nullptr);
  kit::Set_Own_Folder("");
  ::setenv("PATH", path.c_str(), 1);
  return boxes;
}

TEST(Screen_Test, PatternCalculationStartsThePlotterBesideItOrSaysItCannot) {
  const fs::path dir = fs::temp_directory_path() / ("simugram_plotter" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "own");
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  // A stand-in plotter beside the program, which notes its argument vector
  // (shell built-ins only: PATH is empty).
  const fs::path plotter = dir / "own" / "spectrel-2006", noted = dir / "plotter_args";
  std::ofstream(plotter) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                         << noted.string() << ".part'\n: > '" << noted.string() << "'\n";
  fs::permissions(plotter, fs::perms::owner_all);
  EXPECT_TRUE(Calculated(dir, dir / "own").empty());
  EXPECT_TRUE(kit::testing::Await_File(noted)) << "never written: " << noted;
  std::ifstream in(noted.string() + ".part");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            plotter.string() + "\n--\nst_simugram.dat\n");
  // No plotter anywhere: a box says so.
  const std::vector<kq::Box_Seen> boxes = Calculated(dir, dir / "empty");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The plotter spectrel-2006 could not be started: is it installed?");
  if (const std::string tesseract = kq::Find_Tesseract(); !tesseract.empty()) {
    const std::string read = kq::Read_Text(boxes[0].image, tesseract);
    for (const char* w : {"spectrel-2006 could not be started", "is it installed"})
      EXPECT_TRUE(kq::Has_Word(read, w)) << w << " in:\n" << read;
  }
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
