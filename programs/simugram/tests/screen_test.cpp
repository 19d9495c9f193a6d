// What Simugram's window shows, read back as text from its grab (on a real
// display under xvfb-run; rendered on the offscreen platform otherwise):
// the menus of the main window, and the labels and values of the
// calculation dialog once a template is loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMenuBar>
#include <QWidget>
#include <filesystem>
#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "simugram/gui/gui.hpp"
#include "simugram/model/model.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = simugram::gui;
namespace kq = kit::qt::testing;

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
  for (const char* w : {"Crystallographic parameters", "Space Group", "Wavelength", "Range", "Work Directory",
                        "SrTiO3", "Pm-3m", "st_simugram.dat"})
    EXPECT_TRUE(kq::Has_Word(text, w)) << w << " in:\n" << text;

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

}  // namespace
