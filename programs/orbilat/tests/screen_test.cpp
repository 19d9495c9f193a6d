// What the visualiser's window shows on a real display (under xvfb-run;
// rendered on the offscreen platform otherwise): the c* plane of PbSO4 with
// its net, and the lattice view of the tilt series after a scripted drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "orbilat/gui/gui.hpp"
#include "orbilat/job/job.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = orbilat::gui;
using orbilat::job::Job;

QImage Grab(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3000 && !(w->window()->windowHandle() && w->window()->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int k = 0; k < 30; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // The pane is grabbed out of its top-level window: asking the pane for a
  // window id of its own would make it a new, unpainted native window.
  if (QGuiApplication::platformName() == "xcb") {
    QWidget* top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    return w->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
  }
  return w->grab().toImage();
}

bool Near(const QImage& im, int x, int y, int r, bool (*is)(QRgb)) {
  for (int j = std::max(0, y - r); j <= std::min(im.height() - 1, y + r); ++j)
    for (int i = std::max(0, x - r); i <= std::min(im.width() - 1, x + r); ++i)
      if (is(im.pixel(i, j))) return true;
  return false;
}
bool White(QRgb p) { return qRed(p) > 120 && qGreen(p) > 120 && qBlue(p) > 120; }
bool Red(QRgb p) { return qRed(p) > 90 && qGreen(p) < 60 && qBlue(p) < 60; }
bool Blue(QRgb p) { return qBlue(p) > 90 && qRed(p) < 60 && qGreen(p) < 60; }
bool Yellow(QRgb p) { return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 80; }
bool Lit(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) > 60; }

void Settle() {
  for (int k = 0; k < 30; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The window shown and settled on the Qt view in a copy of the examples,
// the acts handed to the program one message each, then the drawing pane
// of the main window grabbed.
QImage Shown(const std::vector<sc::Act>& acts, const std::string& name) {
  const fs::path home = fs::path(::testing::TempDir()) / ("orbilat_screen_" + name);
  fs::remove_all(home);
  fs::create_directories(home / "work");
  for (const char* f : {"pbso4.vdf", "monoclinic.vdf", "monoclinic.eld"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/orbilat" / f, home / "work" / f);
  setenv("HOME", home.c_str(), 1);
  const fs::path start = fs::current_path();
  kit::headless::Reset();
  kit::qt::Start({});
  gui::Take_Argument({(home / "work").string() + "/"});
  gui::Open_Main_Window();
  gui::Start_Loop();
  kit::qt::Main_Window_Widget()->show();
  Settle();
  gui::Handle_Message(kit::Message{kit::Resize});
  sc::Script() = std::deque<sc::Act>(acts.begin(), acts.end());
  testing::internal::CaptureStdout();
  while (!sc::Script().empty()) {
    // A chooser's answer is taken by the command that asks for it.
    if (sc::Is_Answer(sc::Script().front())) break;
    gui::Handle_Message(kit::WMessage());
  }
  testing::internal::GetCapturedStdout();
  const QImage im = Grab(kit::qt::Drawing_Widget(kit::Main_Window));
  if (const char* keep = std::getenv("QS_KEEP_GRAB"))
    im.save(QString::fromUtf8(keep) + QString::fromStdString(name) + ".png");
  kit::qt::Stop();
  fs::current_path(start);
  return im;
}

// The pixel of a point in plot units of the last drawing.
std::array<int, 2> Pixel_Of(const QImage& im, double x, double y) {
  const auto& u = gui::Plot_Units;
  return {static_cast<int>(std::lround((x - u[0]) / (u[2] - u[0]) * im.width())),
          static_cast<int>(std::lround((u[3] - y) / (u[3] - u[1]) * im.height()))};
}

TEST(Screen_Test, PlaneOfPbso4) {
  if (const char* want = std::getenv("QS_EXPECT_PLATFORM")) {
    kit::qt::Start();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), want);
    kit::qt::Stop();
  }
  const QImage im = Shown({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Observed),
                           sc::Menu(gui::Cmd_Recip_Cell)},
                          "plane");
  ASSERT_FALSE(Job.input_error) << Job.error_text;
  ASSERT_GT(im.width(), 100);
  // Node (2 1 0) of P n m a is drawn, (1 1 0) is absent; the net is red
  // with blue edges from the origin; the title is yellow at the top right.
  const double as = 1 / 8.482, bs = 1 / 5.398, s = gui::Plot_Scale;
  auto p = Pixel_Of(im, 2 * as * s, bs * s);
  EXPECT_TRUE(Near(im, p[0], p[1], 1, White));
  p = Pixel_Of(im, as * s, bs * s);
  EXPECT_FALSE(Near(im, p[0], p[1], 1, White));
  p = Pixel_Of(im, 3 * as * s, 1.5 * bs * s);
  EXPECT_TRUE(Near(im, p[0], p[1], 1, Red));
  p = Pixel_Of(im, 0.5 * as * s, 0);
  EXPECT_TRUE(Near(im, p[0], p[1], 1, Blue));
  bool title = false;
  for (int x = static_cast<int>(0.8 * im.width()); x < static_cast<int>(0.95 * im.width()) && !title; ++x)
    title = Near(im, x, static_cast<int>(0.05 * im.height()), 3, Yellow);
  EXPECT_TRUE(title);
}

TEST(Screen_Test, LatticeAfterADrag) {
  const QImage im = Shown(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf"),
       sc::Mouse(kit::Mouse_Button_Down, 1, 100, 100), sc::Mouse(kit::Mouse_Move, 1, 140, 120),
       sc::Mouse(kit::Mouse_Button_Up, 1, 140, 120)},
      "lattice");
  ASSERT_FALSE(Job.input_error) << Job.error_text;
  // Every visible point is drawn where the turned data put it.
  int drawn = 0, shown = 0;
  const double s = gui::Plot_Scale;
  for (std::size_t i = 0; i < Job.lattice_points.size(); ++i) {
    if (!Job.point_visible[i] || Job.lattice_points[i][4] < Job.d_min) continue;
    const auto& q = Job.lattice_points[i];
    const auto p = Pixel_Of(im, q[0] * s, q[1] * s);
    ++shown;
    drawn += Near(im, p[0], p[1], 1, Lit);
  }
  ASSERT_GT(shown, 10);
  EXPECT_EQ(drawn, shown);
}

}  // namespace
