// What Grupolin's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): the operator grid of P 21/c and the
// group's symbol are drawn, both bare before a group is built; Metrics Data
// without a cell says in a box that the cell is needed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTableWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "grupolin/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/pointer.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"

namespace {

namespace sc = kit::scripted;
namespace gui = grupolin::gui;

// The dark pixels of a field, in the grab of its dialog.
int Dark_In(const QImage& im, QWidget* top, int field) {
  return kit::qt::testing::Dark_In(im, top, kit::qt::Field_Widget(gui::Dialog_Main, field));
}

// The window after the acts, grabbed; the dark pixels of the operator grid
// and of the Hermann-Mauguin field.
std::pair<int, int> Shown(std::vector<sc::Act> acts) {
  kit::headless::Reset();
  kit::qt::Start(std::move(acts));
  gui::Run_Session();
  kit::qt::Main_Window_Widget()->show();
  QWidget* top = kit::qt::Dialog_Widget(gui::Dialog_Main);
  if (top == nullptr) {
    ADD_FAILURE() << "no dialog";
    kit::qt::Stop();
    return {-1, -1};
  }
  const QImage im = kit::qt::testing::Grab(top);
  const std::pair<int, int> dark{Dark_In(im, top, gui::Grid_Operators), Dark_In(im, top, gui::Field_HM)};
  kit::qt::Stop();
  return dark;
}

// The dialog is the window's content: the main window holds it whole,
// wider than the window's first size as it is.
TEST(Screen_Test, MainWindowHoldsTheWholeDialog) {
  kit::headless::Reset();
  kit::qt::Start({sc::Close()});
  if (QGuiApplication::platformName() != "xcb") {
    kit::qt::Stop();
    GTEST_SKIP() << "needs a real X display (xvfb-run)";
  }
  gui::Run_Session();
  QWidget* main = kit::qt::Main_Window_Widget();
  QWidget* dialog = kit::qt::Dialog_Widget(gui::Dialog_Main);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(dialog, nullptr);
  (void)kit::qt::testing::Grab(main);
  const QRect window(main->mapToGlobal(QPoint(0, 0)), main->size());
  const QRect shown = dialog->frameGeometry();
  EXPECT_TRUE(main->frameGeometry().contains(shown))
      << shown.width() << "x" << shown.height() << " at " << shown.x() << "," << shown.y() << " over "
      << window.width() << "x" << window.height() << " at " << window.x() << "," << window.y();
  kit::qt::Stop();
}

TEST(Screen_Test, OperatorGridOfP21cIsDrawn) {
  const auto before = Shown({sc::Close()});
  const auto shown = Shown({sc::Type(gui::Field_Symbol, "P 21/c"), sc::Press(gui::Button_Go), sc::Close()});
  // Four operator rows and the symbol, beyond what the empty grid shows.
  EXPECT_GT(shown.first, before.first + 100);
  EXPECT_EQ(before.second, 0);
  EXPECT_GT(shown.second, 20);
}

// Read back as text: the captions of the dialog, the group's symbols, its
// four operators in the grid, and its reflection conditions line by line
// in the output field.
TEST(Screen_Test, GridAndConditionsOfP21cReadBack) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  if (tesseract.empty()) GTEST_SKIP() << "no tesseract";
  kit::headless::Reset();
  kit::qt::Start({sc::Type(gui::Field_Symbol, "P 21/c"), sc::Press(gui::Button_Go),
                  sc::Press(gui::Button_Extinctions), sc::Close()});
  gui::Run_Session();
  kit::qt::Main_Window_Widget()->show();
  QWidget* top = kit::qt::Dialog_Widget(gui::Dialog_Main);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->windowTitle().toStdString(), "Grupolin");
  const QImage im = kq::Grab(top);
  const auto read = [&](int field) {
    return kq::Read_Text(kq::Part(im, top, kit::qt::Field_Widget(gui::Dialog_Main, field)), tesseract);
  };
  const std::string text = kq::Read_Text(im, tesseract);
  for (const char* w :
       {"Space Group Information", "SG from Generators", "General Information",
        "Crystal System:", "Monoclinic", "Symmetry Operators", "Full List", "Reduced set", "No centring",
        "Calculations", "Wyckoff positions", "Systematic Extinctions", "Other Information"})
    EXPECT_TRUE(kq::Has_Word(text, w)) << w << " in:\n" << text;
  // The group's symbols and its centrosymmetry, each read alone from its
  // field, which shows the start of a longer text.
  const std::pair<int, const char*> symbols[] = {
      {gui::Field_HM, "P 21/c"}, {gui::Field_Hall, "-P 2ybc"}, {gui::Field_Centre, "Centric (-1 at"}};
  for (const auto& [field, symbol] : symbols) {
    const std::string shown = read(field);
    EXPECT_TRUE(kq::Has_Word(shown, symbol)) << symbol << " in:\n" << shown;
  }
  // The cells alone, without the row numbers.
  auto* cells = qobject_cast<QAbstractScrollArea*>(
      kit::qt::Field_Widget(gui::Dialog_Main, gui::Grid_Operators));
  ASSERT_NE(cells, nullptr);
  const std::string grid = kq::Read_Text(kq::Part(im, top, cells->viewport()), tesseract);
  for (const char* w : {"-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2"})
    EXPECT_TRUE(kq::Has_Word(grid, w)) << w << " in:\n" << grid;
  const std::string listing = read(gui::Field_Output);
  for (const char* w :
       {"Integral reflections conditions for centred lattices", "no general reflection condition",
        "#12: ( h 0 l) l=2n : (010) glide plane with c/2 translation (c)",
        "#44: (0 k 0) k=2n : screw axis // [010] with b/2 translation (21)"})
    EXPECT_TRUE(kq::Has_Word(listing, w)) << w << " in:\n" << listing;
  kit::qt::Stop();
}

// Worked with the real pointer and keys: the symbol typed into its field
// and Go! clicked, the grid reads back with the operators of P 21/c.
TEST(Pointer_Test, TypedSymbolAndClickedGoFillTheGridOfP21c) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  const QString xdotool = kq::Find_Xdotool();
  if (tesseract.empty() || xdotool.isEmpty()) GTEST_SKIP() << "no tesseract, or no xdotool on an X display";
  kit::headless::Reset();
  kit::qt::Start();
  const auto field = [](int id) { return kit::qt::Field_Widget(gui::Dialog_Main, id); };
  const auto grid = [&] { return qobject_cast<QTableWidget*>(field(gui::Grid_Operators)); };
  const auto play = kq::Play_On_Dialog(
      [] { return kit::qt::Dialog_Widget(gui::Dialog_Main); },
      {[&] { return kq::Type_Into(xdotool, field(gui::Field_Symbol), "P 21/c"); },
       [&] { return kq::Click(xdotool, field(gui::Button_Go)); },
       [&] { return grid()->item(3, 0) && !grid()->item(3, 0)->text().isEmpty(); }},
      [](std::size_t step) { ADD_FAILURE() << "step " << step << " not done"; });
  gui::Run_Session();
  QWidget* top = kit::qt::Dialog_Widget(gui::Dialog_Main);
  ASSERT_NE(top, nullptr);
  const std::string cells = kq::Read_Text(kq::Part(kq::Grab(top), top, grid()->viewport()), tesseract);
  for (const char* w : {"-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2"})
    EXPECT_TRUE(kq::Has_Word(cells, w)) << w << " in:\n" << cells;
  kit::qt::Stop();
}

// Metrics Data pressed with the cell fields blank: a box says that the
// cell must be given, read back from its grab.
TEST(Screen_Test, MetricsWithoutACellSaysItIsNeeded) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  kit::headless::Reset();
  kit::qt::Start();
  std::vector<kq::Box_Seen> boxes;
  const auto watch = kq::Catch_Boxes(boxes);
  const auto play = kq::Play_On_Dialog(
      [] { return kit::qt::Dialog_Widget(gui::Dialog_Main); },
      {[] {
         auto* metrics = qobject_cast<QAbstractButton*>(
             kit::qt::Field_Widget(gui::Dialog_Main, gui::Button_Metrics));
         if (metrics == nullptr) return false;
         metrics->click();
         return true;
       },
       [&boxes] { return !boxes.empty(); }},
      [](std::size_t step) { ADD_FAILURE() << "step " << step << " not done"; });
  gui::Run_Session();
  kit::qt::Stop();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The unit cell parameters must be given");
  if (tesseract.empty()) return;
  const std::string read = kq::Read_Text(boxes[0].image, tesseract);
  for (const char* w : {"unit cell parameters", "must be given"})
    EXPECT_TRUE(kq::Has_Word(read, w)) << w << " in:\n" << read;
}

}  // namespace
