/*
 * Checks contour lines, band areas, band fills and scattered-data gridding, partly against
 * reference results read from text fixtures and partly against small inputs whose answer can be
 * worked out by hand. Read_Contours turns fixture lines into Grid_Case records, and Unique_Points
 * makes two sets of polylines comparable whatever their order or starting point. The test that
 * draws works on the library's shared state, so it resets that state before and after.
 */
#include "platform/graphics/contour.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/graphics/testing/pixels.hpp"

namespace {

using namespace graphics;
using graphics::testing::Pixel;

std::vector<std::string> Fixture_Lines(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  return lines;
}

// One grid with its expected results. lines runs parallel to levels, and bands has one area for
// each pair of neighbouring levels, so it is one shorter than levels.
struct Grid_Case {
  std::string name;
  int nx = 0, ny = 0;
  std::vector<double> z, levels;
  std::vector<std::vector<std::vector<Point>>> lines;  // per level
  std::vector<double> bands;
};

std::vector<Grid_Case> Read_Contours() {
  std::vector<Grid_Case> cases;
  for (const auto& l : Fixture_Lines("contours.txt")) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "grid") {
      cases.emplace_back();
      s >> cases.back().name >> cases.back().nx >> cases.back().ny;
      continue;
    }
    // The other records belong to the latest grid, so a grid record must come first: back() on an
    // empty vector is undefined.
    Grid_Case& c = cases.back();
    if (key == "z") {
      for (double v; s >> v;) c.z.push_back(v);
    } else if (key == "levels") {
      int n;
      s >> n;
      c.levels.resize(static_cast<size_t>(n));
      for (auto& v : c.levels) s >> v;
      // Sized here, so the levels record must precede the line records, which index into it
      // counting from 0.
      c.lines.resize(c.levels.size());
    } else if (key == "line") {
      int k, n;
      s >> k >> n;
      std::vector<Point> line(static_cast<size_t>(n));
      for (auto& p : line) s >> p.x >> p.y;
      c.lines[static_cast<size_t>(k)].push_back(line);
    } else if (key == "band") {
      int k;
      double a;
      // k is read only to get past it; areas are kept in file order, which must therefore be level
      // order.
      s >> k >> a;
      c.bands.push_back(a);
    }
  }
  return cases;
}

// Sorts the vertices by x, then y, and drops one within 1e-9 of the last kept. A closed line
// repeats its starting point at the end, so lines that share a point or start elsewhere would
// otherwise give different vertex lists for the same contour.
std::vector<Point> Unique_Points(const std::vector<std::vector<Point>>& lines) {
  std::vector<Point> all;
  for (const auto& l : lines) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end(),
            [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::vector<Point> unique;
  for (const Point& p : all)
    if (unique.empty() || std::hypot(p.x - unique.back().x, p.y - unique.back().y) > 1e-9)
      unique.push_back(p);
  return unique;
}

TEST(Contours, LinesAndBandsEqualMatplotlib) {
  const auto cases = Read_Contours();
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.z.size(), static_cast<size_t>(c.nx * c.ny));
    for (size_t k = 0; k < c.levels.size(); ++k) {
      SCOPED_TRACE(k);
      const auto ours = Contour_Lines(c.z, c.nx, c.ny, c.levels[k]);
      EXPECT_EQ(ours.size(), c.lines[k].size());
      const auto a = Unique_Points(ours), b = Unique_Points(c.lines[k]);
      ASSERT_EQ(a.size(), b.size());
      for (const Point& p : a) {
        // Rounding may sort nearly equal points differently in a and b, so each point is matched
        // with its nearest partner, not with the one at its own index.
        double best = 1e300;
        for (const Point& q : b) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
        EXPECT_LT(best, 1e-6) << p.x << " " << p.y;
      }
      // each line is closed or runs edge to edge, as matplotlib's are
      for (const auto& line : ours) {
        const bool closed = std::hypot(line.front().x - line.back().x, line.front().y - line.back().y) <
                            1e-12;
        // Points are in grid index units: with nx = 5 the edges are x = 0 and x = 4.
        auto on_edge = [&](const Point& p) {
          return p.x < 1e-12 || p.y < 1e-12 || p.x > c.nx - 1 - 1e-12 || p.y > c.ny - 1 - 1e-12;
        };
        EXPECT_TRUE(closed || (on_edge(line.front()) && on_edge(line.back())));
      }
    }
    ASSERT_EQ(c.bands.size(), c.levels.size() - 1);
    for (size_t k = 0; k + 1 < c.levels.size(); ++k)
      EXPECT_NEAR(Band_Area(c.z, c.nx, c.ny, c.levels[k], c.levels[k + 1]), c.bands[k], 1e-6) << k;
  }
}

TEST(Contours, BandsFillTheirColoursOnThePlot) {
  Reset_All();
  ASSERT_TRUE(Window_Surface(1, 200, 200));
  IGrSelect(Target_Window, 1);
  IPgArea(0, 0, 1, 1);
  // Four units over 200 pixels make 50 pixels a unit, so pixel 25 has height 0.5, 75 has 1.5, 110
  // has 2.2 and 175 has 3.5. The third colour is thus expected above the last level, 3.
  IPgUnits(0, 0, 4, 4);
  // a plane rising along x: 0 ... 4 over five columns
  std::vector<double> z;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) z.push_back(i);
  const double levels[] = {1, 2, 3};
  IPgConLevels(levels);
  const int colours[] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
  for (int k = 0; k < 3; ++k) IPgConFillColours(k + 1, colours[k], colours[k]);
  IPgConFillSetting(10);
  IPgConFill2(z, 5, 5);
  IPgConStyle(2, 0, 0);
  IGrLineWidth(2);
  IPgContour(z, 5, 5);
  const Image_View v = Window_Image(1);
  EXPECT_EQ(Pixel(v, 25, 100), Rgb(255, 255, 255));  // below the first level
  EXPECT_EQ(Pixel(v, 75, 100), colours[0]);
  EXPECT_EQ(Pixel(v, 110, 100), colours[1]);
  EXPECT_EQ(Pixel(v, 175, 100), colours[2]);
  EXPECT_EQ(Pixel(v, 100, 100), 0);  // the black line of level 2 at x = 2
  EXPECT_EQ(Pixel(v, 99, 100), 0);
  const std::vector<double> too_many(21, 1.0);
  IPgConLevels(too_many);
  EXPECT_EQ(InfoError(1), Err_Bad_Grid);
  IPgConFill2(z, 1, 5);
  EXPECT_EQ(InfoError(1), Err_Bad_Grid);
  Reset_All();
}

TEST(Gridding, EqualsScipyInsideTheHull) {
  const auto lines = Fixture_Lines("gridding.txt");
  ASSERT_EQ(lines.size(), 3u);
  std::istringstream p(lines[0]), b(lines[1]), g(lines[2]);
  std::string key;
  int n;
  p >> key >> n;
  std::vector<double> x(static_cast<size_t>(n)), y(x), z(x);
  for (int i = 0; i < n; ++i) p >> x[i] >> y[i] >> z[i];
  double box[4];
  b >> key >> box[0] >> box[1] >> box[2] >> box[3];
  g >> key;
  std::vector<double> expected;
  for (double v; g >> v;) expected.push_back(v);
  ASSERT_EQ(expected.size(), 2500u);
  const auto grid = IPgGridScattered(x, y, z, box[0], box[1], box[2], box[3]);
  int inside = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    if (expected[i] == Missing_Value) {
      EXPECT_EQ(grid[i], Missing_Value) << i;
    } else {
      EXPECT_NEAR(grid[i], expected[i], 1e-9) << i;
      ++inside;
    }
  }
  // Without this count a grid and fixture that were almost all missing would pass.
  EXPECT_GT(inside, 1000);
}

TEST(Gridding, ReproducesALinearFunctionAndRefusesDegeneratePoints) {
  const std::vector<double> x = {0.3, 5.1, 9.7, 2.2, 7.9, 4.4, 8.8, 1.0},
                            y = {0.2, 0.9, 0.4, 6.1, 7.7, 3.3, 5.0, 9.1};
  std::vector<double> z;
  // Linear interpolation over triangles gives a plane back whichever way the points are
  // triangulated, so this formula also serves as the expected value at the grid nodes.
  for (size_t i = 0; i < x.size(); ++i) z.push_back(2.5 * x[i] - 1.25 * y[i] + 3);
  const auto grid = IPgGridScattered(x, y, z, 0, 10, 0, 10);
  int inside = 0;
  for (int j = 0; j < Grid_Points; ++j)
    for (int i = 0; i < Grid_Points; ++i) {
      const double v = grid[static_cast<size_t>(i + Grid_Points * j)];
      if (v == Missing_Value) continue;
      ++inside;
      EXPECT_NEAR(v, 2.5 * (10.0 * i / 49) - 1.25 * (10.0 * j / 49) + 3, 1e-9);
    }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(grid[0], Missing_Value);  // (0, 0) lies outside the hull
  auto all_missing = [](const std::vector<double>& g) {
    return std::all_of(g.begin(), g.end(), [](double v) { return v == Missing_Value; });
  };
  const std::vector<double> two = {1, 2};
  EXPECT_TRUE(all_missing(IPgGridScattered(two, two, two, 0, 3, 0, 3)));
  // Here y = 2x + 1, so the hull has no area and no node can lie inside it.
  const std::vector<double> lx = {0, 1, 2, 3}, ly = {1, 3, 5, 7};  // on one line
  EXPECT_TRUE(all_missing(IPgGridScattered(lx, ly, lx, 0, 3, 0, 7)));
}

}  // namespace
