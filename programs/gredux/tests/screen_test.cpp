// What gredux's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): the control file's title is drawn
// in its field of the dialog, the field of a blank title is bare, and the
// twin fields of a file without twin law are greyed; a job code on the
// command line opens its control file, in the dialog that stands inside
// the main window below its bars; the cell field shows its six values;
// Help > Manual hands the page the build
// made to the desktop's opener, and says in a box when the page or the
// opener is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gredux/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/help_cases.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/placement.hpp"
#include "platform/kit/windows.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gredux::gui;
namespace kq = kit::qt::testing;

// The dark pixels of a field, in the grab of its dialog.
int Dark_In(const QImage& im, QWidget* top, int field) {
  return kit::qt::testing::Dark_In(im, top, kit::qt::Field_Widget(gui::Dlg_Control, field));
}

// The window on the control file, named on the command line by argument
// (its full path when empty) from the file's folder.
QImage Shown(const std::string& control, QWidget*& top, const std::string& name = "job.red",
             const std::string& argument = "") {
  const fs::path d = fs::path(::testing::TempDir()) / ("gredux_screen_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  std::ofstream(d / name) << control;
  fs::current_path(d);
  kit::headless::Reset();
  kit::qt::Start({});
  gui::Take_Argument({argument.empty() ? (d / name).string() : argument});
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

// "gredux thpp" opens thpp.red as redux would: its title reads back from
// its field, the code is drawn in its own, and no box is shown; the dialog
// stands inside the main window below its bars.
TEST(Screen_Test, JobCodeWithoutExtensionOpensItsControlFile) {
  const fs::path start = fs::current_path();
  QWidget* top = nullptr;
  const QImage im = Shown("TITLE  Thiophene powder data\nINPFIL thpp.hkl\nOUTFIL thpp\n", top, "thpp.red",
                          "thpp");
  EXPECT_TRUE(std::none_of(
      kit::headless::Calls().begin(), kit::headless::Calls().end(),
      [](const kit::headless::Call& c) { return c.kind == kit::headless::Call_Kind::Message_Box; }));
  EXPECT_EQ(kq::Placement_Faults(kit::qt::Main_Window_Widget(), top), std::vector<std::string>{});
  EXPECT_GT(Dark_In(im, top, gui::Fld_Title), 40);
  EXPECT_GT(Dark_In(im, top, gui::Fld_Job_Code), 10);
  if (const std::string tesseract = kq::Find_Tesseract(); !tesseract.empty()) {
    // The title alone: a reading of one short word in a field comes back empty.
    const std::string title = kq::Read_Text(
        kq::Part(im, top, kit::qt::Field_Widget(gui::Dlg_Control, gui::Fld_Title)), tesseract);
    EXPECT_TRUE(kq::Has_Word(title, "Thiophene powder data")) << title;
  }
  kit::qt::Stop();
  fs::current_path(start);
}

// The cell field shows its six values whole: the text is no wider than
// the field, and the last angle reads back from its picture.
TEST(Screen_Test, CellFieldShowsItsSixValues) {
  const fs::path start = fs::current_path();
  QWidget* top = nullptr;
  const QImage im = Shown(
      "TITLE thpp\nINPFIL thpp.hkl\nOUTFIL thpp\nCELL 6.9196 14.5749 9.7248 91.25 92.5 93.75\n", top);
  auto* cell = qobject_cast<QLineEdit*>(kit::qt::Field_Widget(gui::Dlg_Control, gui::Fld_Cell));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text().split(' ', Qt::SkipEmptyParts).size(), 6) << cell->text().toStdString();
  EXPECT_LE(cell->fontMetrics().horizontalAdvance(cell->text()), cell->contentsRect().width())
      << cell->text().toStdString();
  if (const std::string tesseract = kq::Find_Tesseract(); !tesseract.empty()) {
    const std::string text = kq::Read_Text(kq::Part(im, top, cell), tesseract);
    EXPECT_TRUE(kq::Has_Word(text, "93.7500")) << text;
  }
  kit::qt::Stop();
  fs::current_path(start);
}

TEST(Screen_Test, ManualOpensTheMadePageOrSaysWhatIsMissing) {
  kq::Help_Opens_Its_Page_Or_Says_What_Is_Missing([] { gui::Run_Session({}); }, "Help", "Manual",
                                                  "Html/redux.html", QS_HELP_FOLDER, false, false,
                                                  "gredux_help_");
}

}  // namespace
