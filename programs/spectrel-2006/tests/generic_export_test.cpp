// The generic chart's exports as other programs show them: the PostScript
// file rendered by ghostscript and the metafile (the kit's SVG) by
// rsvg-convert hold the two curves of the example in the style colours
// (red, blue) where the window draws them (each tool skipped when absent).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "plotter/charts/window.hpp"
#include "plotter/graphs/gdf.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace ch = plotter::charts;

// A tool run in the folder (false when it is not there or fails).
bool Runs(const fs::path& dir, const std::vector<std::string>& argv) {
  std::string screen;
  return fixture::Run_Program(dir, argv, screen) == 0;
}

// A pixel within two of (x, y) near the colour (each channel within 60).
bool Near(const QImage& image, double x, double y, int red, int green, int blue) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
      if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) continue;
      const QRgb p = image.pixel(px, py);
      if (std::abs(qRed(p) - red) <= 60 && std::abs(qGreen(p) - green) <= 60 &&
          std::abs(qBlue(p) - blue) <= 60)
        return true;
    }
  return false;
}

TEST(Generic_Export, RenderedExportsShowTheCurvesWhereTheWindowDoes) {
  const fs::path home = fs::temp_directory_path() / ("plotter_generic_export_" + std::to_string(getpid()));
  fs::create_directories(home);
  const fs::path was = fs::current_path();
  setenv("HOME", home.c_str(), 1);
  unsetenv("QUANDREL");
  kit::headless::Reset();
  sc::Start({});
  ASSERT_TRUE(plotter::window::Start_Up({}));
  fs::current_path(home);
  std::ofstream("a.gdf")
      << "TITLE  Lattice parameter\nN_PLOTS 2\nPLOT_TYPE polyline\n{/ heating\nN_POINTS 3\n"
         "  10.0  5.431\n  50.0  5.433\n 100.0  5.437\nlegend\n/}\n{/ cooling\nN_POINTS 2\n"
         " 100.0  5.436  0.002\n  10.0  5.430  0.002\nmarker\nerrbar\n/}\n";
  kit::Child_Options o;
  o.width = 1000;
  o.height = 600;
  plotter::graphs::Reset_Generic_Graphics();
  plotter::graphs::Graphs().graph_window = kit::WindowOpenChild("Generic Graphics on Spectrel", o);
  sc::Start({sc::Answer_File("a.gdf")});
  ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Open), 0);
  sc::Start({sc::Answer_File("chart")});
  const std::string ps = ch::Export_Generic_Graphics("ps");
  sc::Start({sc::Answer_File("chart")});
  const std::string svg = ch::Export_Generic_Graphics("emf");
  ASSERT_TRUE(fs::exists(ps) && fs::exists(svg)) << ps << " " << svg;
  // Where the plot area (0.15 ... 0.85 of 1000 x 600) maps the points at
  // x 77.5 of both curves (y 5.428 ... 5.439 with the error bars).
  const auto px = [](double x) { return 150 + 700 * (x - 10) / 90; };
  const auto py = [](double y) { return 600 - (90 + 420 * (y - 5.428) / 0.011); };
  const double x = px(77.5), red_y = py(5.433 + 0.004 * 27.5 / 50), blue_y = py(5.430 + 0.006 * 67.5 / 90);
  std::vector<std::string> shown;
  if (Runs(home, {"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-r72",
                  "-dDEVICEWIDTHPOINTS=1000", "-dDEVICEHEIGHTPOINTS=600", "-dFIXEDMEDIA",
                  "-sOutputFile=" + (home / "ps.png").string(), ps}))
    shown.push_back((home / "ps.png").string());
  if (Runs(home, {"rsvg-convert", "-w", "1000", "-h", "600", "-o", (home / "svg.png").string(), svg}))
    shown.push_back((home / "svg.png").string());
  for (const std::string& png : shown) {
    SCOPED_TRACE(png);
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), 1000);
    EXPECT_TRUE(Near(image, x, red_y, 255, 0, 0));
    EXPECT_TRUE(Near(image, x, blue_y, 0, 0, 255));
    EXPECT_FALSE(Near(image, px(30), py(5.437), 255, 0, 0));
  }
  ch::Ihand_Generic_Graphics(ch::Cmd_Exit);
  sc::Stop();
  fs::current_path(was);
  if (!HasFailure()) fs::remove_all(home);
}

}  // namespace
