// What Gyranto's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): the operator listing of Pnma1' is
// drawn in the output field, which is bare before any listing, and the
// group's symbol in its field.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "gyranto/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/pointer.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"

namespace {

namespace sc = kit::scripted;
namespace gui = gyranto::gui;

// The dark pixels of a field, in the grab of its dialog.
int Dark_In(const QImage& im, QWidget* top, int field) {
  return kit::qt::testing::Dark_In(im, top, kit::qt::Field_Widget(gui::Dialog_Main, field));
}

// The window after the acts, grabbed; the dark pixels of the output and
// BNS fields.
std::pair<int, int> Shown(std::vector<sc::Act> acts) {
  ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  kit::headless::Reset();
  kit::qt::Start(std::move(acts));
  EXPECT_EQ(gui::Run_Session(), 0);
  kit::qt::Main_Window_Widget()->show();
  QWidget* top = kit::qt::Dialog_Widget(gui::Dialog_Main);
  if (top == nullptr) {
    ADD_FAILURE() << "no dialog";
    kit::qt::Stop();
    return {-1, -1};
  }
  const QImage im = kit::qt::testing::Grab(top);
  const std::pair<int, int> dark{Dark_In(im, top, gui::Field_Output), Dark_In(im, top, gui::Field_BNS)};
  kit::qt::Stop();
  return dark;
}

TEST(Screen_Test, OperatorListingOfPnma1IsDrawnInTheOutputField) {
  const auto before = Shown({sc::Close()});
  EXPECT_EQ(before.first, 0);
  EXPECT_EQ(before.second, 0);
  const auto listed = Shown({sc::Type(gui::Field_Group, "Pnma1'"), sc::Press(gui::Button_Go),
                             sc::Press(gui::Button_Operators), sc::Close()});
  // The sixteen operator lines and their heading.
  EXPECT_GT(listed.first, 400);
  EXPECT_GT(listed.second, 20);
}

// Read back as text: the captions of the dialog, and in the output field
// the heading and the operators of Pnma1' with their symbols, each on its
// own line.
TEST(Screen_Test, OperatorListingOfPnma1ReadsBack) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  if (tesseract.empty()) GTEST_SKIP() << "no tesseract";
  ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  kit::headless::Reset();
  kit::qt::Start({sc::Type(gui::Field_Group, "Pnma1'"), sc::Press(gui::Button_Go),
                  sc::Press(gui::Button_Operators), sc::Close()});
  EXPECT_EQ(gui::Run_Session(), 0);
  kit::qt::Main_Window_Widget()->show();
  QWidget* top = kit::qt::Dialog_Widget(gui::Dialog_Main);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->windowTitle().toStdString(), "Gyranto");
  const QImage im = kq::Grab(top);
  const std::string text = kq::Read_Text(im, tesseract);
  for (const char* w :
       {"(BNS symbol, OG symbol, number)", "Setting:", "General Information", "BNS symbol:", "Orthorhombic",
        "Symbol Operators", "Full Info + Wyckoff", "Orbit of an Atom", "Output Information", "Exit"})
    EXPECT_TRUE(kq::Has_Word(text, w)) << w << " in:\n" << text;
  const std::string listing = kq::Read_Text(
      kq::Part(im, top, kit::qt::Field_Widget(gui::Dialog_Main, gui::Field_Output)), tesseract);
  // The sixteen operators of the grey group: the eight of P n m a, then
  // the same with the time reversal.
  for (const char* w : {"Full List of Symmetry Operators and Symbols of Group: Pnma1'",
                        "x+1/2,-y+1/2,-z+1/2, 1 Symbol: 2 (1/2,0,0) x,1/4,1/4", "Symbol: -1 0,0,0",
                        "Symbol: m x,1/4,z", "Symbol: a x,y,1/4", "Symbol: -1' 0,0,0"})
    EXPECT_TRUE(kq::Has_Word(listing, w)) << w << " in:\n" << listing;
  kit::qt::Stop();
}

// Worked with the real pointer and keys: the group typed into its field,
// Go! and Symbol Operators clicked, the listing reads back.
TEST(Pointer_Test, TypedGroupAndClickedButtonsListTheOperatorsOfPnma1) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  const QString xdotool = kq::Find_Xdotool();
  if (tesseract.empty() || xdotool.isEmpty()) GTEST_SKIP() << "no tesseract, or no xdotool on an X display";
  ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  kit::headless::Reset();
  kit::qt::Start();
  const auto field = [](int id) { return kit::qt::Field_Widget(gui::Dialog_Main, id); };
  std::string listing;
  const auto play = kq::Play_On_Dialog(
      [] { return kit::qt::Dialog_Widget(gui::Dialog_Main); },
      {[&] { return kq::Type_Into(xdotool, field(gui::Field_Group), "Pnma1'"); },
       [&] { return kq::Click(xdotool, field(gui::Button_Go)); },
       [&] { return qobject_cast<QLineEdit*>(field(gui::Field_BNS))->text() == "Pnma1'"; },
       [&] { return kq::Click(xdotool, field(gui::Button_Operators)); },
       [&] { return !qobject_cast<QPlainTextEdit*>(field(gui::Field_Output))->toPlainText().isEmpty(); },
       [&] {
         QWidget* top = kit::qt::Dialog_Widget(gui::Dialog_Main);
         listing = kq::Read_Text(kq::Part(kq::Grab(top), top, field(gui::Field_Output)), tesseract);
         return true;
       }},
      [](std::size_t step) { ADD_FAILURE() << "step " << step << " not done"; });
  EXPECT_EQ(gui::Run_Session(), 0);
  for (const char* w : {"Full List of Symmetry Operators and Symbols of Group: Pnma1'",
                        "x+1/2,-y+1/2,-z+1/2, 1 Symbol: 2 (1/2,0,0) x,1/4,1/4", "Symbol: a x,y,1/4"})
    EXPECT_TRUE(kq::Has_Word(listing, w)) << w << " in:\n" << listing;
  kit::qt::Stop();
}

}  // namespace
