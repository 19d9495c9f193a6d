// What Gyranto's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): the operator listing of Pnma1' is
// drawn in the output field, which is bare before any listing, and the
// group's symbol in its field.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "gyranto/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/qt/qt_view.hpp"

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
  // Eight operator lines and their heading.
  EXPECT_GT(listed.first, 400);
  EXPECT_GT(listed.second, 20);
}

}  // namespace
