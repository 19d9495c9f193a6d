// What Grupolin's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): the operator grid of P 21/c and the
// group's symbol are drawn, both bare before a group is built.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "grupolin/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/qt/qt_view.hpp"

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

TEST(Screen_Test, OperatorGridOfP21cIsDrawn) {
  const auto before = Shown({sc::Close()});
  const auto shown = Shown({sc::Type(gui::Field_Symbol, "P 21/c"), sc::Press(gui::Button_Go), sc::Close()});
  // Four operator rows and the symbol, beyond what the empty grid shows.
  EXPECT_GT(shown.first, before.first + 100);
  EXPECT_EQ(before.second, 0);
  EXPECT_GT(shown.second, 20);
}

}  // namespace
