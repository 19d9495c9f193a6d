// The generic-graphs window on a real X server: the two curves of a .gdf
// file in the style colours (red, blue) where the plot area maps their
// points, a histogram's bar standing on 0 and a pie's slices in the style
// colours clockwise from the top.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "grab.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/charts/window.hpp"
#include "plotter/graphs/gdf.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace ch = plotter::charts;

using spectrel_test::Grab;

// A pixel near (x, y) near the colour, each channel within 60.
bool Near_Colour(const QImage& image, double x, double y, int red, int green, int blue) {
  return spectrel_test::Near(image, x, y, [&](QRgb p) {
    return std::abs(qRed(p) - red) <= 60 && std::abs(qGreen(p) - green) <= 60 &&
           std::abs(qBlue(p) - blue) <= 60;
  });
}

TEST(Generic_Screen_Test, ChartsShowTheirColoursWhereTheDataSay) {
  const fs::path home = fs::temp_directory_path() / ("plotter_generic_screen_" + std::to_string(getpid()));
  fs::create_directories(home);
  const fs::path was = fs::current_path();
  setenv("HOME", home.c_str(), 1);
  unsetenv("QUANDREL");
  kit::headless::Reset();
  kit::qt::Start({});
  ASSERT_TRUE(plotter::window::Start_Up({}));
  fs::current_path(home);
  plotter::graphs::Reset_Generic_Graphics();
  const int window = kit::WindowOpenChild("Generic Graphics on Spectrel", ch::Generic_Window_Options());
  ASSERT_GT(window, 0);
  // The window's own menu bar and toolbar, the toolbar's buttons painted.
  auto* frame = qobject_cast<QMainWindow*>(kit::qt::Window_Widget(window)->window());
  ASSERT_NE(frame, nullptr);
  std::vector<std::string> menus;
  for (QAction* a : frame->menuBar()->actions()) menus.push_back(a->text().toStdString());
  EXPECT_EQ(menus, (std::vector<std::string>{"File", "Options"}));
  const QList<QToolBar*> bars = frame->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  EXPECT_EQ(spectrel_test::Button_Tips(bars[0]),
            (std::vector<std::string>{"Open a generic graphics file", "Close a generic graphics file",
                                      "Reload Information for plots", "Print the plot",
                                      "Exit from generic graphics mode"}));
  {
    const QImage buttons = Grab(bars[0]);
    std::set<QRgb> colours;
    for (int y = 0; y < buttons.height(); ++y)
      for (int x = 0; x < buttons.width(); ++x) colours.insert(buttons.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
  }
  plotter::graphs::Graphs().graph_window = window;
  QWidget* drawing = kit::qt::Drawing_Widget(window);
  ASSERT_NE(drawing, nullptr);

  struct Colour {
    int r, g, b;
  };
  const Colour red{255, 0, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, white{255, 255, 255};
  // Points as fractions of the pane: x from the left, y from the bottom.
  struct Case {
    const char* text;
    std::vector<std::tuple<double, double, Colour>> points;
  };
  // The plot area is 0.15 ... 0.85 of the pane both ways; the first chart's
  // y runs 5.428 ... 5.439 (the error bars' 0.002 included), and its curves
  // are checked at x 77.5 between their points.
  const auto fx = [](double x, double lo, double hi) { return 0.15 + 0.7 * (x - lo) / (hi - lo); };
  const double lo = 5.428, hi = 5.439;
  const Case cases[] = {
      {"TITLE  Lattice parameter\nN_PLOTS 2\nPLOT_TYPE polyline\n{/ heating\nN_POINTS 3\n"
       "  10.0  5.431\n  50.0  5.433\n 100.0  5.437\nlegend\n/}\n{/ cooling\nN_POINTS 2\n"
       " 100.0  5.436  0.002\n  10.0  5.430  0.002\nmarker\nerrbar\n/}\n",
       {{fx(77.5, 10, 100), fx(5.433 + 0.004 * 27.5 / 50, lo, hi), red},
        {fx(77.5, 10, 100), fx(5.430 + 0.006 * 67.5 / 90, lo, hi), blue},
        {fx(30, 10, 100), fx(5.437, lo, hi), white}}},
      {"PLOT_TYPE histogram\nN_PLOTS 1\n{/ h\nN_POINTS 3\n1 2\n2 4\n3 3\n/}\n",
       {{fx(2, 0.5, 3.5), fx(2, 0, 4), red},
        {fx(1, 0.5, 3.5), fx(0.1, 0, 4), red},
        {fx(1, 0.5, 3.5), fx(3, 0, 4), white}}},
      {"PLOT_TYPE piechart\nN_PLOTS 1\n{/ p\nN_POINTS 3\n1 30 a\n2 20 b\n3 50 c\n/}\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream("c.gdf") << c.text;
    kit::qt::Start({sc::Answer_File("c.gdf")});
    ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Open), 0);
    const QImage image = Grab(drawing);
    ASSERT_FALSE(image.isNull());
    const double W = image.width(), H = image.height();
    std::vector<std::tuple<double, double, Colour>> pixels;
    for (const auto& [x, y, colour] : c.points) pixels.emplace_back(x * W, (1 - y) * H, colour);
    if (c.points.empty()) {
      // The slices of 30, 20 and 50 per cent, clockwise from the top, at half
      // the radius (0.3 of the height) along their middles.
      const auto at = [&](double degrees, Colour colour) {
        const double a = degrees * std::numbers::pi / 180;
        pixels.emplace_back(W / 2 + 0.15 * H * std::cos(a), H / 2 - 0.15 * H * std::sin(a), colour);
      };
      at(36, red);
      at(-54, blue);
      at(-144, yellow);
    }
    for (const auto& [x, y, colour] : pixels)
      EXPECT_TRUE(Near_Colour(image, x, y, colour.r, colour.g, colour.b)) << x << " " << y;
  }
  EXPECT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Exit), -1);
  kit::qt::Stop();
  fs::current_path(was);
  if (!HasFailure()) fs::remove_all(home);
}

}  // namespace
