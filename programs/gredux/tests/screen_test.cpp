// What gredux's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): the control file's title is drawn
// in its field of the dialog, the field of a blank title is bare, and the
// twin fields of a file without twin law are greyed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "gredux/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/windows.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gredux::gui;

// The dark pixels of a field, in the grab of its dialog.
int Dark_In(const QImage& im, QWidget* top, int field) {
  return kit::qt::testing::Dark_In(im, top, kit::qt::Field_Widget(gui::Dlg_Control, field));
}

QImage Shown(const std::string& control, QWidget*& top) {
  const fs::path d = fs::path(::testing::TempDir()) / "gredux_screen";
  fs::remove_all(d);
  fs::create_directories(d);
  std::ofstream(d / "job.red") << control;
  kit::headless::Reset();
  kit::qt::Start({});
  gui::Take_Argument({(d / "job.red").string()});
  gui::Open_Main_Window();
  EXPECT_TRUE(gui::Read_Start_File());
  kit::qt::Main_Window_Widget()->show();
  top = kit::qt::Dialog_Widget(gui::Dlg_Control);
  return kit::qt::testing::Grab(top);
}

TEST(Screen_Test, TitleIsDrawnInItsField) {
  const fs::path start = fs::current_path();
  QWidget* top = nullptr;
  QImage im = Shown("TITLE  WWWWWWWW MMMMMMMM\nINPFIL thpp.hkl\nOUTFIL job\n", top);
  ASSERT_GT(im.width(), 100);
  EXPECT_GT(Dark_In(im, top, gui::Fld_Title), 40);
  kit::qt::Stop();
  im = Shown("TITLE\nINPFIL thpp.hkl\nOUTFIL job\n", top);
  EXPECT_EQ(Dark_In(im, top, gui::Fld_Title), 0);
  QWidget* name = kit::qt::Field_Widget(gui::Dlg_Control, gui::Fld_Twin_Name);
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->isEnabled());
  kit::qt::Stop();
  fs::current_path(start);
}

}  // namespace
