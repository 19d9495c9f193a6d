// What absentia's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): after Run on thpp the information
// window is drawn with the ranked groups; read back as text, the dialog
// shows its labels and the values of the input file, the window the
// conditions of the run and the best group first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "absentia/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/pointer.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = absentia::gui;

int Dark(const QImage& im) {
  int dark = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) dark += kit::qt::testing::Dark(im.pixel(x, y));
  return dark;
}

// Whether the reading of the listing has the best group's line: number 14,
// the n-glide and the Hall symbol with its count of absences. The symbol's
// "1"s are left out: in the listing's fixed-pitch font tesseract reads them
// as "4" or "i" at every enlargement tried.
bool Has_Best_Group_Line(const std::string& listing) {
  namespace kq = kit::qt::testing;
  std::size_t at = 0;
  while (at < listing.size()) {
    const std::size_t end = std::min(listing.find('\n', at), listing.size());
    const std::string line = listing.substr(at, end - at);
    if (line.rfind("14 P", 0) == 0 && kq::Has_Word(line, "/n") && kq::Has_Word(line, "-P 2yn 294"))
      return true;
    at = end + 1;
  }
  return false;
}

// A folder of its own holding thpp's reflections and input file, entered
// for the test and left and removed at its end.
struct Thpp_Folder {
  fs::path dir = fs::temp_directory_path() / ("qs-absentia-screen-" + std::to_string(::getpid()));
  fs::path back = fs::current_path();
  Thpp_Folder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(QS_SOURCE_DIR "/programs/absentia/model/tests/data/thpp.hkl", dir / "thpp.hkl");
    std::ofstream(dir / "thpp.vdf") << "TITL thpp from smtbx\nFILE thpp.hkl\nSYST M\nCENT Y\nTHRE 3\n";
    fs::current_path(dir);
  }
  ~Thpp_Folder() {
    fs::current_path(back);
    fs::remove_all(dir);
  }
};

// The session on thpp with its cell typed in and Run pressed, on the Qt
// view; the dialog stays loaded.
void Run_Thpp(const Thpp_Folder& folder) {
  kit::headless::Reset();
  kit::qt::Start({sc::Type(gui::Field_Cell, "6.9196 14.5749 9.7248 90 90.637 90"), sc::Press(gui::Button_Run),
                  sc::Close()});
  gui::Run_Session({(folder.dir / "thpp").string()});
  kit::qt::Main_Window_Widget()->show();
}

TEST(Screen_Test, RankedGroupsOfThppAreDrawnInTheInformationWindow) {
  const Thpp_Folder folder;
  Run_Thpp(folder);
  ASSERT_NE(gui::Information_Text().find("P 1 21/n 1"), std::string::npos);
  QWidget* info = kit::qt::Window_Widget(1);
  ASSERT_NE(info, nullptr);
  info->show();
  const QImage im = kit::qt::testing::Grab(info);
  EXPECT_GT(im.width(), 100);
  // The lines of the listing, in dark text on the editor's light ground.
  EXPECT_GT(Dark(im), 2000) << im.width() << "x" << im.height();
  kit::qt::Stop();
}

TEST(Screen_Test, DialogAndRankedGroupsOfThppReadBack) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  if (tesseract.empty()) GTEST_SKIP() << "no tesseract";
  const Thpp_Folder folder;
  Run_Thpp(folder);
  QWidget* dialog = kit::qt::Dialog_Widget(gui::Dialog_Main);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Absentia Program");
  // The groups with the row of buttons below them left out, and the buttons
  // in the whole dialog.
  const QImage im = kq::Grab(dialog);
  QWidget* run = kit::qt::Field_Widget(gui::Dialog_Main, gui::Button_Run);
  ASSERT_NE(run, nullptr);
  QImage groups = im;
  const int row = run->mapTo(dialog, QPoint(0, 0)).y() - 4;
  for (int y = row; y < groups.height(); ++y)
    for (int x = 0; x < groups.width(); ++x) groups.setPixel(x, y, qRgb(255, 255, 255));
  const std::string fields = kq::Read_Text(groups, tesseract);
  for (const char* w : {"General Information", "CodeFile:", "Title: thpp from smtbx",
                        "Cell Parameters: 6.9196 14.5749 9.7248 90 90.637 90",
                        "Lambda:", "Crystallographic System:", "Monoclinic", "Check centred lattices",
                        "Reflection File", "File:", "thpp.hkl", "Format:", "Single Crystal (Shelx Format)",
                        "Setting Parameters", "Intensities > n * Sigma (Intensities) : 3.00",
                        "Intensity observed Def. (% Max. Intensity):", "Browse..."})
    EXPECT_TRUE(kq::Has_Word(fields, w)) << w << " in:\n" << fields;
  const std::string whole = kq::Read_Text(im, tesseract);
  for (const char* w : {"Run", "Exit", "Help"}) EXPECT_TRUE(kq::Has_Word(whole, w)) << w << " in:\n" << whole;

  // The information window, the dialog out of its way.
  QWidget* info = kit::qt::Window_Widget(1);
  ASSERT_NE(info, nullptr);
  info->show();
  kq::Hide_From_Screen(dialog);
  const std::string listing = kq::Read_Text(kq::Grab(info), tesseract);
  for (const char* w : {"or a single crystal list of structure factors", "Crystal System : Monoclinic",
                        "Number of good reflections : 9965", "Number of Space Group tested: 148",
                        "a total of 8 groups are possible", "Hermann-Mauguin Symbol", "Absences"})
    EXPECT_TRUE(kq::Has_Word(listing, w)) << w << " in:\n" << listing;
  EXPECT_TRUE(Has_Best_Group_Line(listing)) << listing;
  kit::qt::Stop();
}

// Worked with the real pointer and keys: the cell typed into its field and
// Run clicked, the information window reads back with the best group.
TEST(Pointer_Test, TypedCellAndClickedRunShowTheBestGroupOfThpp) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  const QString xdotool = kq::Find_Xdotool();
  if (tesseract.empty() || xdotool.isEmpty()) GTEST_SKIP() << "no tesseract, or no xdotool on an X display";
  const Thpp_Folder folder;
  kit::headless::Reset();
  kit::qt::Start();
  const auto field = [](int id) { return kit::qt::Field_Widget(gui::Dialog_Main, id); };
  const std::string cell = "6.9196 14.5749 9.7248 90 90.637 90";
  const auto play = kq::Play_On_Dialog(
      [] { return kit::qt::Dialog_Widget(gui::Dialog_Main); },
      {[&] { return kq::Type_Into(xdotool, field(gui::Field_Cell), QString::fromStdString(cell)); },
       [&] { return kq::Click(xdotool, field(gui::Button_Run)); },
       [] { return gui::Information_Text().find("a total of   8 groups") != std::string::npos; }},
      [](std::size_t step) { ADD_FAILURE() << "step " << step << " not done"; });
  EXPECT_EQ(gui::Run_Session({(folder.dir / "thpp").string()}), 0);
  auto* typed = qobject_cast<QLineEdit*>(field(gui::Field_Cell));
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->text().toStdString(), cell);
  QWidget* info = kit::qt::Window_Widget(1);
  ASSERT_NE(info, nullptr);
  kit::qt::Main_Window_Widget()->show();
  info->show();
  kq::Hide_From_Screen(kit::qt::Dialog_Widget(gui::Dialog_Main));
  const std::string listing = kq::Read_Text(kq::Grab(info), tesseract);
  EXPECT_TRUE(Has_Best_Group_Line(listing)) << listing;
  kit::qt::Stop();
}

}  // namespace
