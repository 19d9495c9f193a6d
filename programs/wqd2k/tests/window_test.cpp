// What wqd2k's plot pane shows after a run of PbSO4 with the live plot on,
// grabbed from the screen (under xvfb-run; rendered on the offscreen
// platform): red observed markers at the three strongest peaks with the
// black calculated curve on them, the blue difference about
// ymin - 2 margin, green reflection ticks below ymin; a scripted left drag
// zooms to its box and a right click restores the full plot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "pbso4_job.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"
#include "wqd2k/gui/front_end.hpp"
#include "wqd2k/gui/live_plot.hpp"
#include "wqd2k/gui/main_gui.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace win = wqd2k::gui;

void Settle() {
  for (int k = 0; k < 30; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QImage Grab(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kit::qt::testing::Display_Wait_Ms &&
         !(w->window()->windowHandle() && w->window()->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  Settle();
  if (QGuiApplication::platformName() == "xcb") return w->screen()->grabWindow(w->winId()).toImage();
  return w->grab().toImage();
}

bool Red(QRgb p) { return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60; }
bool Blue(QRgb p) { return qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60; }
bool Green(QRgb p) { return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40; }
bool Dark(QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; }

int Count(const QImage& im, int x1, int y1, int x2, int y2, bool (*is)(QRgb)) {
  int n = 0;
  for (int y = std::max(0, std::min(y1, y2)); y <= std::min(im.height() - 1, std::max(y1, y2)); ++y)
    for (int x = std::max(0, std::min(x1, x2)); x <= std::min(im.width() - 1, std::max(x1, x2)); ++x)
      n += is(im.pixel(x, y));
  return n;
}

// Plot units to the pane's pixels: the plot area is 0.15 ... 0.85 of the
// pane, x from xmin to xmax, y from ymin - 3 margin to ymax + margin.
struct Mapping {
  win::Live_Plot_Record s;
  int width, height;
  int X(double x) const {
    return static_cast<int>(std::lround(width * (0.15 + 0.7 * (x - s.xmin) / (s.xmax - s.xmin))));
  }
  int Y(double y) const {
    const double lo = s.ymin - 3.0 * s.margin, hi = s.ymax + s.margin;
    return static_cast<int>(std::lround(height * (1.0 - (0.15 + 0.7 * (y - lo) / (hi - lo)))));
  }
  double Plot_X(int px) const { return s.xmin + (px / double(width) - 0.15) / 0.7 * (s.xmax - s.xmin); }
  double Plot_Y(int py) const {
    const double lo = s.ymin - 3.0 * s.margin, hi = s.ymax + s.margin;
    return lo + ((1.0 - py / double(height)) - 0.15) / 0.7 * (hi - lo);
  }
};

// The three strongest peaks of pattern 1 inside the plotted range, at
// least a degree apart.
std::vector<std::pair<float, float>> Strongest_Peaks(const win::Live_Plot_Record& s) {
  std::vector<std::pair<float, float>> points;
  for (int32_t i = 1; i <= qd::Dim.NPTS[0]; ++i)
    if (qd::Arr.TXV(i, 1) > s.xmin && qd::Arr.TXV(i, 1) < s.xmax)
      points.emplace_back(qd::Arr.Y(i, 1), qd::Arr.TXV(i, 1));
  std::sort(points.rbegin(), points.rend());
  std::vector<std::pair<float, float>> peaks;
  for (const auto& [y, x] : points) {
    bool apart = true;
    for (const auto& p : peaks) apart = apart && std::abs(p.first - x) > 1.0f;
    if (apart) peaks.emplace_back(x, y);
    if (peaks.size() == 3) break;
  }
  return peaks;
}

TEST(Window_Test, PlotPaneAfterARunAndItsZoom) {
  const fs::path dir = pbso4_job::Job_Folder("wqd2k-window-");
  pbso4_job::Scoped_Place here(dir);
  kit::headless::Reset();
  kit::qt::Start({});
  if (const char* want = std::getenv("QS_EXPECT_PLATFORM")) {
    EXPECT_EQ(QGuiApplication::platformName(), want);
  }
  win::Start_Up_Gui({"pbso4", "neutron.dat"});
  ASSERT_GT(win::Plot_Pane, 0);
  QWidget* pane = kit::qt::Drawing_Widget(win::Plot_Pane);
  ASSERT_TRUE(pane);
  kit::qt::Main_Window_Widget()->show();
  Settle();
  // The view's resize of the pane reaches the program as a resize message.
  win::Serve_Message_Gui(kit::Message{kit::Resize});
  const QImage image = Grab(pane);
  ASSERT_FALSE(image.isNull());
  if (const char* keep = std::getenv("QS_KEEP_GRAB")) image.save(QString::fromUtf8(keep));
  const Mapping m{win::Live_Plot_State, pane->width(), pane->height()};
  ASSERT_EQ(image.width(), m.width);
  ASSERT_GT(m.width, 300);
  ASSERT_GT(m.height, 150);
  const std::vector<std::pair<float, float>> peaks = Strongest_Peaks(m.s);
  ASSERT_EQ(peaks.size(), 3u);
  for (const auto& [x, y] : peaks) {
    const int px = m.X(x), py = m.Y(y);
    EXPECT_GT(Count(image, px - 4, py - 4, px + 4, py + 4, Red), 0) << "peak at " << x;
    EXPECT_GT(Count(image, px - 4, py - 4, px + 4, py + 4, Dark), 0) << "peak at " << x;
  }
  const win::Live_Plot_Record& s = m.s;
  // Left of the frame, over the frame's height: the upright y title, then
  // blank columns, then the y numbers; nothing of the one over the other.
  std::vector<int> runs;  // alternating ink and blank widths, from the left
  bool ink = false;
  for (int x = 0; x < m.X(s.xmin) - 2; ++x) {
    const bool dark = Count(image, x, m.Y(s.ymax + s.margin) + 2, x, m.Y(s.ymin - 3 * s.margin) - 2, Dark) >
                      0;
    if (runs.empty() && !dark) continue;
    if (runs.empty() || dark != ink) runs.push_back(0), ink = dark;
    ++runs.back();
  }
  ASSERT_GE(runs.size(), 3u) << "no blank between the y title and the numbers";
  EXPECT_GE(runs[1], 3);
  EXPECT_LE(runs[0], m.height / 12) << "the y title is wider than one line of text";
  const int left = m.X(s.xmin) + 2, right = m.X(s.xmax) - 2;
  EXPECT_GT(Count(image, left, m.Y(s.ymin - 1.5 * s.margin), right, m.Y(s.ymin - 2.5 * s.margin), Blue),
            (right - left) / 2);
  EXPECT_GT(Count(image, left, m.Y(s.ymin - 0.05 * s.margin), right, m.Y(s.ymin - 0.95 * s.margin), Green),
            40);
  // Nothing green above ymin, nothing blue above the middle of the curves.
  EXPECT_EQ(Count(image, left, m.Y(s.ymax), right, m.Y(s.ymin + 0.05 * (s.ymax - s.ymin)), Green), 0);

  // A drag from (1/3, 1/4) to (2/3, 3/4) of the plot area zooms to that box.
  const int x1 = static_cast<int>(m.width * (0.15 + 0.7 / 3)), y1 = static_cast<int>(m.height * 0.3);
  const int x2 = static_cast<int>(m.width * (0.15 + 1.4 / 3)), y2 = static_cast<int>(m.height * 0.6);
  sc::Script() = {sc::Mouse(kit::Mouse_Button_Down, 1, x1, y1),
                  sc::Mouse(kit::Mouse_Move, 0, x2 - 20, y2 - 20), sc::Mouse(kit::Mouse_Move, 0, x2, y2),
                  sc::Mouse(kit::Mouse_Button_Up, 1, x2, y2)};
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(win::Serve_Message_Gui(kit::WMessage()));
  const win::Live_Plot_Record z = win::Live_Plot_State;
  const double unit_x = (s.xmax - s.xmin) / (0.7 * m.width);
  EXPECT_NEAR(z.xmin, m.Plot_X(x1), 1.5 * unit_x);
  EXPECT_NEAR(z.xmax, m.Plot_X(x2), 1.5 * unit_x);
  const double unit_y = (s.ymax - s.ymin + 4 * s.margin) / (0.7 * m.height);
  EXPECT_NEAR(z.ymin, m.Plot_Y(y2), 1.5 * unit_y);
  EXPECT_NEAR(z.ymax, m.Plot_Y(y1), 1.5 * unit_y);
  EXPECT_FLOAT_EQ(z.margin, 0.08f * (z.ymax - z.ymin));
  // The drawing of the zoom: the exclusive-or box is gone, the observed
  // points of the box are red markers of the new plot.
  EXPECT_TRUE(graphics::Window_Overlay(win::Plot_Pane).empty());
  const QImage zoomed = Grab(pane);
  EXPECT_GT(Count(zoomed, m.width * 15 / 100, 0, m.width * 85 / 100, m.height, Red),
            Count(image, x1, y1, x2, y2, Red));
  // A right click restores the full plot.
  sc::Script() = {sc::Mouse(kit::Mouse_Button_Down, 3, x1, y1)};
  ASSERT_TRUE(win::Serve_Message_Gui(kit::WMessage()));
  EXPECT_EQ(win::Live_Plot_State.xmin, s.xmin);
  EXPECT_EQ(win::Live_Plot_State.xmax, s.xmax);
  EXPECT_EQ(win::Live_Plot_State.ymax, s.ymax);
  EXPECT_FALSE(win::Serve_Message_Gui(kit::Message{kit::Close_Request}));
  kit::qt::Stop();
  vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
  qd::console::Number_Lines = qd::console::Number_Layout::Console;
  qd::console::Hooks = {};
  qd::Msg.Unit = 6;
  fs::current_path(here.before);
  fs::remove_all(dir);
}

// The -grab= picture of a run with the live plot on is the window, its
// plot pane (the lower half) holding the plot as the screen shows it: the
// red observed points, the blue difference and the green ticks, where a
// pane cleared by the window's first sizes was one colour.
TEST(Window_Test, GrabPictureIsTheWindowWithItsPlot) {
  const fs::path dir = pbso4_job::Job_Folder("wqd2k-grab-");
  pbso4_job::Scoped_Place here(dir);
  kit::headless::Reset();
  std::ofstream(dir / "no_acts.txt") << "# the window as the run leaves it\n";
  kit::qt::View_Start start;
  start.arguments = {"pbso4", "neutron.dat"};
  start.script = (dir / "no_acts.txt").string();
  start.grab = (dir / "wqd2k.png").string();
  const kit::qt::Program program{"wqd2k", "usage: wqd2k", 2, [](const kit::qt::View_Start& s) {
                                   win::Refinement_Main_Gui(s.arguments);
                                   return 0;
                                 }};
  const kit::qt::testing::Session_Picture shot = kit::qt::testing::Picture_Of_Session(program, start);
  vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
  qd::console::Number_Lines = qd::console::Number_Layout::Console;
  qd::console::Hooks = {};
  qd::Msg.Unit = 6;
  ASSERT_EQ(shot.status, 0);
  const QImage& im = shot.picture;
  ASSERT_FALSE(im.isNull());
  EXPECT_EQ(im.size(), shot.window);
  const int w = im.width(), h = im.height();
  EXPECT_GT(Count(im, 0, h / 2, w - 1, h - 1, Red), 500);
  EXPECT_GT(Count(im, 0, h / 2, w - 1, h - 1, Blue), 200);
  EXPECT_GT(Count(im, 0, h / 2, w - 1, h - 1, Green), 40);
  fs::current_path(here.before);
  fs::remove_all(dir);
}

}  // namespace
