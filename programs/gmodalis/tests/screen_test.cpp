// What gmodalis's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): the code of files and the k-vector
// of a loaded job are drawn in their fields, the field of a blank title is
// bare, and the atom grid of a job without atoms is greyed, the dialog
// standing inside the main window below its bars; Help from the menu hands
// the page the build made to the desktop's opener, and says in a box when
// the page or the opener is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "gmodalis/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/help_cases.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/placement.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gmodalis::gui;
namespace kq = kit::qt::testing;

// The dark pixels of a field of the dialog, in the grab of the dialog.
int Dark_In(const QImage& im, QWidget* top, int field) {
  return kit::qt::testing::Dark_In(im, top, kit::qt::Field_Widget(gui::Dlg_Main, field));
}

QImage Shown(const std::string& job, QWidget*& top) {
  const fs::path d = fs::path(::testing::TempDir()) / ("gmodalis_screen_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  std::ofstream(d / "mnowwm.smb") << job;
  kit::headless::Reset();
  kit::qt::Start({});
  gui::Take_Argument({(d / "mnowwm.smb").string()});
  gui::Open_Main_Window();
  gui::Load_Input_File();
  kit::qt::Main_Window_Widget()->show();
  top = kit::qt::Dialog_Widget(gui::Dlg_Main);
  return kit::qt::testing::Grab(top);
}

TEST(Screen_Test, CodeAndKAreDrawnInTheirFields) {
  const fs::path start = fs::current_path();
  QWidget* top = nullptr;
  QImage im = Shown("TITLE\nSPGR  F m -3 m\nKVEC   0.5000  0.5000  0.5000 L\nBASIR AXIAL\n", top);
  ASSERT_GT(im.width(), 100);
  EXPECT_EQ(kq::Placement_Faults(kit::qt::Main_Window_Widget(), top), std::vector<std::string>{});
  EXPECT_GT(Dark_In(im, top, gui::Fld_Code), 40);
  EXPECT_GT(Dark_In(im, top, gui::Fld_K), 40);
  EXPECT_GT(Dark_In(im, top, gui::Fld_Space_Group), 40);
  EXPECT_EQ(Dark_In(im, top, gui::Fld_Title), 0);
  QWidget* grid = kit::qt::Field_Widget(gui::Dlg_Main, gui::Fld_Atom_Grid);
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(grid->isEnabled());
  kit::qt::Stop();
  fs::current_path(start);
}

TEST(Screen_Test, HelpOpensTheMadePageOrSaysWhatIsMissing) {
  kq::Help_Opens_Its_Page_Or_Says_What_Is_Missing([] { gui::Run_Session({}); }, "Help", "Help",
                                                  "Html/modalis.html", QS_HELP_FOLDER, false, false,
                                                  "gmodalis_help_");
}

}  // namespace
