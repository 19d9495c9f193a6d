// Clicks on the plot as a person makes them on a real X server (run under
// xvfb-run, with xdotool): in the profile-fitting sub-mode each click
// counts, a quick second click as much as a slow one; the generic-graphs
// window's C and E buttons close its file and the window. And where the
// quick view stands: inside the main window, below its bars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "grab.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/placement.hpp"
#include "platform/kit/qt/testing/pointer.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/graphs/gdf.hpp"
#include "plotter/window/quickview.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;
namespace kq = kit::qt::testing;

// The events of the display served, and every message they made handled by
// the main window, until the window has been handed releases more button
// releases (a busy display delivers clicks late; a minute at most).
void Serve(int releases = 0) {
  QElapsedTimer clock;
  clock.start();
  int seen = 0;
  do {
    for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (kit::Message m = kit::WMessagePeek(); m.type >= 0; m = kit::WMessagePeek()) {
      if (m.type == kit::Mouse_Button_Up) ++seen;
      plotter::window::Handle_Root(m);
    }
  } while (seen < releases && clock.elapsed() < 60000);
}

// The point of the drawn window at (x, y) in plot units, in the drawing's
// pixels.
QPoint At(QWidget* drawing, double x, double y) {
  const en::Plot_State& s = en::State();
  const double fx = en::Plot_Left +
                    (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin) * (en::Plot_Right - en::Plot_Left);
  const double fy = en::Plot_Bottom +
                    (y - s.drawn_ymin) / (s.drawn_ymax - s.drawn_ymin) * (en::Plot_Top - en::Plot_Bottom);
  return {static_cast<int>(std::lround(fx * drawing->width())),
          static_cast<int>(std::lround((1 - fy) * drawing->height()))};
}

// Clicks at a point, the pointer brought there from beside it (a move
// onto the point where it stands would wait for ever).
bool Click(const QString& xdotool, QWidget* drawing, QPoint at, int clicks) {
  QWidget* top = drawing->window();
  const QPoint p = drawing->mapTo(top, at);
  const QString window = QString::number(top->winId());
  return kq::Xdotool(xdotool, {"mousemove", "--sync", "--window", window, QString::number(p.x() + 10),
                               QString::number(p.y() + 10)}) &&
         kq::Xdotool(xdotool, {"mousemove", "--sync", "--window", window, QString::number(p.x()),
                               QString::number(p.y()), "click", "--repeat", QString::number(clicks),
                               "--delay", "60", "1"});
}

// The plotter on a real display, a user's (not a script's), on the file;
// the start's box (no preferences yet) closed as it comes.
bool Start_On(const std::string& file, const fs::path& home) {
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  unsetenv("QUANDREL");
  kit::headless::Reset();
  kit::qt::Start();
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] { kq::Close_Boxes(); });
  boxes.start(100);
  return plotter::window::Start_Up({file, "800", "500"});
}

TEST(Plotter_Click_Screen_Test, TheQuickViewStandsInsideTheMainWindowBelowItsBars) {
  const fs::path home = fs::temp_directory_path() / ("plotter_quick_screen_" + std::to_string(getpid()));
  ASSERT_TRUE(Start_On(std::string(QS_SOURCE_DIR) + "/plotter/files/tests/data/pbso4.prf", home));
  Serve();
  ASSERT_TRUE(plotter::window::Handle_Root(
      kit::Message{kit::Menu_Select, plotter::window::Cmd_Quick_View, 0, 0, 0, 0, 0}));
  const int window = plotter::window::Quick_View().window;
  ASSERT_GT(window, 0);
  QWidget* quick = kit::qt::Window_Widget(window)->window();
  QWidget* main = kit::qt::Main_Window_Widget();
  Serve();
  for (const std::string& fault : kit::qt::testing::Placement_Faults(main, quick)) ADD_FAILURE() << fault;
  kit::qt::Stop();
  if (!HasFailure()) fs::remove_all(home);
}

// The generic-graphs window's C button closes the chart shown, its E
// button the window, clicked with the pointer while the window's own loop
// runs.
TEST(Plotter_Click_Screen_Test, TheGenericWindowsCloseAndExitButtonsAct) {
  const QString xdotool = kq::Find_Xdotool();
  if (xdotool.isEmpty()) GTEST_SKIP() << "no xdotool on an X display";
  const fs::path home = fs::temp_directory_path() / ("plotter_generic_buttons_" + std::to_string(getpid()));
  ASSERT_TRUE(Start_On(std::string(QS_SOURCE_DIR) + "/plotter/files/tests/data/pbso4.prf", home));
  std::ofstream(home / "c.gdf") << "TITLE t\nN_PLOTS 1\nPLOT_TYPE polyline\n{/ a\nN_POINTS 2\n1 1\n2 2\n/}\n";
  plotter::graphs::Generic_Graph_State& g = plotter::graphs::Graphs();
  auto button = [&](const char* tip) -> QWidget* {
    if (g.graph_window <= 0) return nullptr;
    for (QToolBar* bar : kit::qt::Window_Widget(g.graph_window)->window()->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (a->toolTip() == tip) return bar->widgetForAction(a);
    return nullptr;
  };
  int step = 0, plots_read = 0, plots_after_close = -1;
  // Steps of 0.2 s before the window is closed from here: long enough for a
  // busy display to deliver the clicks.
  constexpr int Steps_Allowed = 150;
  QTimer steps;
  QObject::connect(&steps, &QTimer::timeout, [&] {
    std::string message;
    if (step == 0 && g.graph_window > 0 &&
        plotter::graphs::Read_Gdf_File((home / "c.gdf").string(), message)) {
      plots_read = g.n_plots;
      ++step;
    } else if (step == 1 && button("Close a generic graphics file")) {
      kq::Click(xdotool, button("Close a generic graphics file"));
      ++step;
    } else if (step == 2) {
      plots_after_close = g.n_plots;
      if (QWidget* exit = button("Exit from generic graphics mode")) kq::Click(xdotool, exit);
      ++step;
    } else if (step > Steps_Allowed && g.graph_window > 0) {
      kit::qt::testing::Close_Boxes();
      kit::qt::Window_Widget(g.graph_window)->window()->close();  // never left waiting
    } else {
      ++step;
    }
  });
  steps.start(200);
  ASSERT_TRUE(plotter::window::Handle_Root(kit::Message{kit::Menu_Select, 40179, 0, 0, 0, 0, 0}));
  steps.stop();
  EXPECT_EQ(plots_read, 1);
  EXPECT_EQ(plots_after_close, 0);
  EXPECT_LE(step, Steps_Allowed) << "the E button left the window open";
  EXPECT_EQ(g.graph_window, 0);
  kit::qt::Stop();
  if (!HasFailure()) fs::remove_all(home);
}

TEST(Plotter_Click_Screen_Test, EveryClickOfTheFitCounts) {
  const QString xdotool = kq::Find_Xdotool();
  if (xdotool.isEmpty()) GTEST_SKIP() << "no xdotool on an X display";
  const fs::path home = fs::temp_directory_path() / ("plotter_click_screen_" + std::to_string(getpid()));
  ASSERT_TRUE(Start_On(std::string(QS_SOURCE_DIR) + "/plotter/window/tests/data/series/t010.xys", home));
  QWidget* drawing = kit::qt::Drawing_Widget(kit::Main_Window);
  ASSERT_NE(drawing, nullptr);
  Serve();
  ASSERT_TRUE(
      plotter::window::Handle_Root(kit::Message{kit::Menu_Select, en::Cmd_Fit_Enable, 0, 0, 0, 0, 0}));
  const en::Profile_Fit_State& fit = en::State().fit;
  // The range's two ends on the background, one click each.
  ASSERT_TRUE(Click(xdotool, drawing, At(drawing, 10.5, 20), 1));
  Serve(1);
  EXPECT_TRUE(fit.line1_defined);
  EXPECT_FALSE(fit.line2_defined);
  ASSERT_TRUE(Click(xdotool, drawing, At(drawing, 21.9, 20), 1));
  Serve(1);
  ASSERT_TRUE(fit.line2_defined);
  EXPECT_NEAR(fit.line1.x, 10.5, 0.1);
  EXPECT_NEAR(fit.line2.x, 21.9, 0.1);
  // A click on the first peak's top adds it; a quick pair on the second's
  // adds that one and takes it away again.
  ASSERT_TRUE(Click(xdotool, drawing, At(drawing, 13.0, 1000), 1));
  Serve(1);
  EXPECT_EQ(fit.npeaks, 1);
  ASSERT_TRUE(Click(xdotool, drawing, At(drawing, 20.5, 310), 2));
  Serve(2);
  EXPECT_EQ(fit.npeaks, 1);
  EXPECT_NEAR(fit.peaks[0].position, 13.0, 0.1);
  kit::qt::Stop();
  if (!HasFailure()) fs::remove_all(home);
}

}  // namespace
