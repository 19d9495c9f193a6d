// The views of a temperature series (tools/plotter/make_series_fixture.py)
// grabbed from a real X server: the custom filled contour shows each band's
// colour between the levels numpy computes, the waterfall's lines carry
// their style colours and the surface its end colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grab.hpp"
#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;

using spectrel_test::Grab;

// Whether a pixel within two of (x, y) is near the colour (red + 256 green
// + 65536 blue), each channel within 60: the edges of lines are blended.
bool Near(const QImage& image, double x, double y, int colour) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
      if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) continue;
      const QRgb p = image.pixel(px, py);
      if (std::abs(qRed(p) - (colour & 255)) <= 60 && std::abs(qGreen(p) - ((colour >> 8) & 255)) <= 60 &&
          std::abs(qBlue(p) - ((colour >> 16) & 255)) <= 60)
        return true;
    }
  return false;
}

int Colour_Of(QRgb p) { return graphics::Rgb(qRed(p), qGreen(p), qBlue(p)); }

std::vector<std::string> Expected(const std::string& key) {
  std::ifstream in(std::string(QS_SERIES_DATA) + "/series_expected.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (l.rfind(key + " ", 0) == 0) lines.push_back(l.substr(key.size() + 1));
  return lines;
}

bool Command(int id) {
  return plotter::window::Handle_Root(kit::Message{kit::Menu_Select, id, 0, 0, 0, 0, 0});
}

TEST(Plotter_Series_Screen_Test, ContourWaterfallAndSurfaceShowTheirColours) {
  const fs::path home = fs::temp_directory_path() / ("plotter_series_screen_" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  unsetenv("QUANDREL");
  kit::headless::Reset();
  kit::qt::Start({});
  ASSERT_TRUE(plotter::window::Start_Up({"", "800", "500"}));
  // The series as one selection, read from its last name: coldest last.
  std::string selection = std::string(QS_SERIES_DATA) + "/series";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(selection)) names.push_back(e.path().filename().string());
  std::sort(names.rbegin(), names.rend());
  for (const std::string& n : names) selection += std::string(1, '\0') + n;
  plotter::files::gui::Open_Pattern_Files(selection);
  en::Plot_ReMake();
  ASSERT_EQ(plotter::profiles::List().nperfiles, 8);
  QWidget* drawing = kit::qt::Drawing_Widget(kit::Main_Window);
  ASSERT_NE(drawing, nullptr);

  // The custom filled contour of eight bands over 11 < x < 20.
  en::Plot_Preferences& pref = en::Preferences();
  pref.contour.type = 5;
  pref.contour.bands = 8;
  const int bands[] = {graphics::Rgb(230, 0, 0),   graphics::Rgb(0, 150, 0),   graphics::Rgb(0, 0, 230),
                       graphics::Rgb(230, 150, 0), graphics::Rgb(150, 0, 150), graphics::Rgb(0, 150, 150),
                       graphics::Rgb(120, 60, 0),  graphics::Rgb(250, 250, 0)};
  for (int k = 0; k < 8; ++k) pref.contour.custom_colours[static_cast<std::size_t>(k)] = bands[k];
  en::Plot_State& s = en::State();
  s.plot_xmin = 11, s.plot_xmax = 20;
  ASSERT_TRUE(Command(40031));
  ASSERT_TRUE(en::In_Mode(en::Mode_Contour));
  QImage image = Grab(drawing);
  ASSERT_FALSE(image.isNull());
  if (const char* keep = std::getenv("QS_KEEP_CONTOUR_GRAB")) image.save(QString::fromUtf8(keep));
  const double W = image.width(), H = image.height();
  int nodes = 0, right = 0;
  for (const std::string& line : Expected("node")) {
    std::istringstream in(line);
    double fx = 0, fy = 0;
    int band = 0;
    in >> fx >> fy >> band;
    const int px = static_cast<int>((0.15 + 0.7 * fx) * W),
              py = static_cast<int>((1 - (0.15 + 0.7 * fy)) * H);
    ++nodes;
    right += Colour_Of(image.pixel(px, py)) == bands[band - 1];
  }
  ASSERT_GT(nodes, 50);
  EXPECT_GE(right, nodes * 9 / 10);
  // The x scale's ticks and numbers stand just under the map (not where the
  // 2D plot drawn before put its axis).
  int dark = 0;
  for (int y = static_cast<int>(0.855 * H); y < static_cast<int>(0.93 * H); ++y)
    for (int x = static_cast<int>(0.16 * W); x < static_cast<int>(0.84 * W); ++x) {
      const QRgb p = image.pixel(x, y);
      dark += qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90;
    }
  EXPECT_GT(dark, 40);

  // The waterfall: each pattern's peak top in its curve style's colour.
  ASSERT_TRUE(Command(40028));
  ASSERT_TRUE(en::In_Mode(en::Mode_3D));
  image = Grab(drawing);
  if (const char* keep = std::getenv("QS_KEEP_WATERFALL_GRAB")) image.save(QString::fromUtf8(keep));
  int peaks = 0, coloured = 0;
  for (const std::string& line : Expected("peak")) {
    std::istringstream in(line);
    int j = 0;
    double x = 0, y = 0;
    in >> j >> x >> y;
    double px = 0, py = 0;
    graphics::Surface_To_Pixels(x, j - 1, y, &px, &py);
    ++peaks;
    coloured += Near(image, px, py, pref.profile_style[static_cast<std::size_t>((j - 1) % 12)].line_colour);
  }
  EXPECT_EQ(peaks, 8);
  EXPECT_GE(coloured, 7);

  // The surface: its lowest and highest bands in the end colours.
  pref.surface3d.min_z_colour = graphics::Rgb(0, 0, 200);
  pref.surface3d.max_z_colour = graphics::Rgb(250, 0, 0);
  ASSERT_TRUE(Command(40125));
  ASSERT_TRUE(en::In_Mode(en::Mode_3D_Surface));
  image = Grab(drawing);
  if (const char* keep = std::getenv("QS_KEEP_SURFACE_GRAB")) image.save(QString::fromUtf8(keep));
  int low = 0, high = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int c = Colour_Of(image.pixel(x, y));
      low += c == pref.surface3d.min_z_colour;
      high += c == pref.surface3d.max_z_colour;
    }
  EXPECT_GT(low, 200);
  EXPECT_GT(high, 10);
  kit::qt::Stop();
  fs::remove_all(home);
}

}  // namespace
