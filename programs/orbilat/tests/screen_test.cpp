// What the visualiser's window shows on a real display (under xvfb-run;
// rendered on the offscreen platform otherwise): the c* plane of PbSO4 with
// its net, and the lattice view of the tilt series after a scripted drag;
// the menus' ticks at the start and once a job is open, and the nodes of
// the plane drawn in sizes of their intensities.
#include <gtest/gtest.h>
#include <unistd.h>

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
#include <functional>
#include <set>

#include "orbilat/gui/gui.hpp"
#include "orbilat/job/job.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = orbilat::gui;
using orbilat::job::Job;

QImage Grab(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kit::qt::testing::Display_Wait_Ms &&
         !(w->window()->windowHandle() && w->window()->windowHandle()->isExposed()))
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
// of the main window grabbed; look(false) is called before the acts and
// look(true) after them, with the window shown.
QImage Shown(const std::vector<sc::Act>& acts, const std::string& name,
             const std::function<void(bool after)>& look = {}) {
  const fs::path home = fs::path(::testing::TempDir()) /
                        ("orbilat_screen_" + name + "_" + std::to_string(::getpid()));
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
  if (look) look(false);
  sc::Script() = std::deque<sc::Act>(acts.begin(), acts.end());
  testing::internal::CaptureStdout();
  while (!sc::Script().empty()) {
    // A chooser's answer is taken by the command that asks for it.
    if (sc::Is_Answer(sc::Script().front())) break;
    gui::Handle_Message(kit::WMessage());
  }
  testing::internal::GetCapturedStdout();
  const QImage im = Grab(kit::qt::Drawing_Widget(kit::Main_Window));
  if (look) look(true);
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

// The pixels of the spot of colour at (x, y) (pixels that touch, side or
// corner, belong to one spot); 0 when (x, y) is not of the colour.
int Spot_Size(const QImage& im, int x0, int y0, bool (*is)(QRgb)) {
  if (x0 < 0 || y0 < 0 || x0 >= im.width() || y0 >= im.height() || !is(im.pixel(x0, y0))) return 0;
  std::vector<char> seen(static_cast<std::size_t>(im.width() * im.height()), 0);
  std::vector<std::pair<int, int>> todo = {{x0, y0}};
  seen[static_cast<std::size_t>(y0 * im.width() + x0)] = 1;
  int n = 0;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    ++n;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u < 0 || v < 0 || u >= im.width() || v >= im.height()) continue;
        char& done = seen[static_cast<std::size_t>(v * im.width() + u)];
        if (!done && is(im.pixel(u, v))) done = 1, todo.push_back({u, v});
      }
  }
  return n;
}

// At the start nothing of View and Tools is ticked; PbSO4 with observed
// values opened ticks I_Obs alone of the intensities and no mouse mode in
// the plane view, and its nodes are drawn as discs whose sizes rank as the
// observed values.
TEST(Screen_Test, StartTicksNothingAndAJobDrawsNodesOfItsIntensities) {
  namespace kq = kit::qt::testing;
  const char* view[] = {"Intensities: I_Obs", "Intensities: I_Calc", "Intensities: ( I_Obs - I_Calc)",
                        "List Reflections",   "Direction: a*",       "Direction: b*",
                        "Direction: c*"};
  const char* tools[] = {"Zone axis [uvw]",     "Up direction",
                         "Down direction",      "Observed reflections",
                         "Systematic absences", "Resolution circles",
                         "Reciprocal cell",     "2D Visualization",
                         "3D Visualization",    "Rotation on X or Y axis",
                         "Rotation on Z axis",  "Traslation",
                         "Locate new center",   "Zoom"};
  std::set<std::string> ticked_at_start, ticked_after;
  const auto look = [&](bool after) {
    QWidget* main = kit::qt::Main_Window_Widget();
    const auto ticks = [&](const char* menu, const auto& items) {
      for (const char* item : items) {
        const QAction* a = kq::Menu_Item(main, menu, item);
        if (a == nullptr)
          ADD_FAILURE() << menu << " > " << item << " is not in the menu bar";
        else if (a->isChecked())
          (after ? ticked_after : ticked_at_start).insert(item);
      }
    };
    ticks("View", view);
    ticks("Tools", tools);
    if (after) return;
    // The job: PbSO4 with observed values of the c* plane (h even in
    // h k 0), the largest first.
    std::ofstream(fs::current_path() / "obs.hkl") << "2 0 0 1000.0 1.0\n0 2 0 500.0 1.0\n2 1 0 250.0 1.0\n"
                                                     "4 2 0 1.0 1.0\n";
    std::ifstream in(fs::current_path() / "pbso4.vdf");
    std::ofstream out(fs::current_path() / "obs.vdf");
    out << in.rdbuf() << "HKLFIL obs.hkl\n";
  };
  const QImage im = Shown({sc::Menu(gui::Cmd_Open), sc::Answer_File("obs.vdf")}, "start", look);
  ASSERT_FALSE(Job.input_error) << Job.error_text;
  EXPECT_EQ(ticked_at_start, std::set<std::string>{});
  EXPECT_EQ(ticked_after, (std::set<std::string>{"Intensities: I_Obs", "Direction: c*",
                                                 "Observed reflections", "2D Visualization"}));
  // The discs at the nodes rank as their observed values.
  const double as = 1 / 8.482, bs = 1 / 5.398, s = gui::Plot_Scale;
  const auto size = [&](int h, int k) {
    const auto p = Pixel_Of(im, h * as * s, k * bs * s);
    return Spot_Size(im, p[0], p[1], Lit);
  };
  const int s200 = size(2, 0), s020 = size(0, 2), s210 = size(2, 1), s420 = size(4, 2);
  EXPECT_GT(s200, s020);
  EXPECT_GT(s020, s210);
  EXPECT_GT(s210, s420);
  EXPECT_GT(s420, 0);
  EXPECT_GE(s200, 4 * s420);
}

}  // namespace
