/*
 * Checks the 3D plotting calls in two ways: by the numbers of the projection and by the colours
 * left in a window's pixels. Units, area, elevation and rotation are shared plotting state, so
 * each test resets it and sets it up before it draws or projects, and resets it again at the end.
 * The first test compares Surface_View with reference values from a data file; the others paint
 * window 1 and look up the pixels where Surface_To_Pixels places a point.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/graphics/testing/pixels.hpp"

namespace {

using namespace graphics;

TEST(Surface, ViewOfTheBoxCornersEqualsNumpy) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/surface_view.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  // One line of units and five views; any other count ends the test before lines[0] is read.
  ASSERT_EQ(lines.size(), 6u);
  Reset_All();
  std::istringstream u(lines[0]);
  std::string key;
  double units[6];
  u >> key;
  for (double& v : units) u >> v;
  // The file gives the two ends of each axis side by side, while IPgUnits takes both first ends
  // before both second ones, hence 0, 2, 1, 3.
  IPgUnits(units[0], units[2], units[1], units[3]);
  IPgUnitsZ(units[4], units[5]);
  for (size_t k = 1; k < lines.size(); ++k) {
    std::istringstream s(lines[k]);
    double elevation, rotation;
    s >> key >> elevation >> rotation;
    IPgElevation(elevation);
    IPgRotation(rotation);
    EXPECT_LE(Surface_Elevation(), 45.0);
    for (int c = 0; c < 8; ++c) {
      double x, y, z, eu, ev, ed;
      s >> x >> y >> z >> eu >> ev >> ed;
      const View_Point w = Surface_View(x, y, z);
      EXPECT_NEAR(w.u, eu, 1e-12) << elevation << " " << rotation << " corner " << c;
      EXPECT_NEAR(w.v, ev, 1e-12);
      EXPECT_NEAR(w.depth, ed, 1e-12);
    }
  }
  Reset_All();
}

TEST(Surface, SevenBandsRunFromTheLowToTheHighColour) {
  const int low = Rgb(128, 0, 0), high = Rgb(255, 255, 0);
  EXPECT_EQ(Band_Colour(0, low, high), low);
  EXPECT_EQ(Band_Colour(6, low, high), high);
  // Band 3 is half way along the six steps: red is (128 + 255) / 2 = 191.5, so 192, and green
  // 127.5, so 128.
  EXPECT_EQ(Band_Colour(3, low, high), Rgb(192, 128, 0));  // halves round away from zero
  EXPECT_EQ(Band_Colour(9, low, high), high);

  Reset_All();
  ASSERT_TRUE(Window_Surface(1, 300, 200));
  IGrSelect(Target_Window, 1);
  IPgArea(0.05, 0.05, 0.95, 0.95);
  IPgUnits(0, 0, 1, 1);
  IPgUnitsZ(0, 1);
  IPgElevation(30);
  IPgRotation(20);
  std::vector<double> z;
  const int n = 29;
  // The heights rise with i alone, from 0 to 28 / 28 = 1, so the surface passes through the whole
  // z range and each band gets a strip.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) z.push_back(static_cast<double>(i) / (n - 1));
  IPg3DSurface7(z, n, n, low, high);
  std::set<int> bands;
  const Image_View v = Window_Image(1);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x)
      for (int b = 0; b < 7; ++b)
        if (graphics::testing::Pixel(v, x, y) == Band_Colour(b, low, high)) bands.insert(b);
  EXPECT_EQ(bands.size(), 7u);
  // the axes along the box: x on the front edge of the ground, z up the
  // front left corner
  IGrColour(0);
  IGrLineWidth(2);
  IPgXScale("TN");
  IPgZScale("TN");
  double dx, dy;
  auto dark = [&](double x, double y) {
    const int p = graphics::testing::Pixel(v, static_cast<int>(x), static_cast<int>(y));
    // A packed colour has red in its lowest byte, then green, then blue; each must be below 32, so
    // nearly black passes too.
    return (p & 255) < 32 && ((p >> 8) & 255) < 32 && (p >> 16) < 32;
  };
  Surface_To_Pixels(0.5, 0, 0, &dx, &dy);
  EXPECT_TRUE(dark(dx, dy));
  Surface_To_Pixels(0, 0, 0.5, &dx, &dy);
  EXPECT_TRUE(dark(dx, dy));
  Surface_To_Pixels(1, 1, 0, &dx, &dy);  // the back corners lie inside the plot area
  EXPECT_GT(dx, 15);
  EXPECT_LT(dx, 285);
  EXPECT_GT(dy, 10);

  // the contour surface: the cells take the colours of their level bands
  Window_Surface(1, 300, 200);
  const double levels[] = {0.3, 0.6};
  IPgConLevels(levels);
  IPgConFillColours(1, Rgb(0, 0, 255), 0);
  IPgConFillColours(2, Rgb(0, 200, 0), 0);
  IPg3DContour(z, n, n);
  int blue = 0, green = 0;
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      // The window was made anew above, so its image is asked for again; v gives just the size
      // here.
      blue += graphics::testing::Pixel(Window_Image(1), x, y) == Rgb(0, 0, 255);
      green += graphics::testing::Pixel(Window_Image(1), x, y) == Rgb(0, 200, 0);
    }
  EXPECT_GT(blue, 100);
  EXPECT_GT(green, 100);
  Reset_All();
}

TEST(Surface, LinesOfA3DGraphStandAtTheirDepthInTheBox) {
  Reset_All();
  ASSERT_TRUE(Window_Surface(1, 300, 200));
  IGrSelect(Target_Window, 1);
  IPgArea(0.05, 0.05, 0.95, 0.95);
  IPgUnits(0, 0, 10, 3);
  IPgUnitsZ(0, 1);
  IPgElevation(22);
  IPgRotation(0);
  IGrLineWidth(2);
  // Each segment joins 0.2 and 0.8, so every midpoint lies at z = 0.5 and the two lines differ
  // there in y alone.
  const std::vector<double> x = {0, 2, 4, 6, 8, 10}, z = {0.2, 0.8, 0.2, 0.8, 0.2, 0.8};
  const int colours[] = {Rgb(255, 0, 0), Rgb(0, 0, 255)};
  IPg3DLine(x, 0, z, colours[0]);
  IPg3DLine(x, 3, z, colours[1]);
  const Image_View v = Window_Image(1);
  // Midway along each segment, the pixel carries its line's colour; the
  // back line stands higher on the picture than the front one.
  double front_y = 0, back_y = 0;
  for (int line = 0; line < 2; ++line)
    for (size_t k = 0; k + 1 < x.size(); ++k) {
      double dx, dy;
      Surface_To_Pixels((x[k] + x[k + 1]) / 2, 3.0 * line, (z[k] + z[k + 1]) / 2, &dx, &dy);
      EXPECT_TRUE(graphics::testing::Colour_Near(v, dx, dy, colours[line]))
          << "line " << line << " segment " << k;
      (line == 0 ? front_y : back_y) = dy;
    }
  // Pixel rows count downwards, so the higher line has the smaller y.
  EXPECT_LT(back_y, front_y);
  Reset_All();
}

}  // namespace
