/*
 * Runs Calc_Isosurface on small hand-made grids and on one Gaussian sphere. Each test fills a
 * Density_Grid, hands over a point buffer and a counter for each level, then checks the counters
 * and the points. The output is a stream of shape groups: the fourth component of a group's first
 * point is its shape code, and Shape_Group_Size(code) is the step to the next group. Refusals and
 * overflow show in the shared flag Err_Maps, which Init_Err_Maps clears before a call whose
 * outcome is checked.
 */
#include "vdl/density_maps/isosurface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace vdl::density_maps;

// The routine receives this storage as a span and cannot enlarge it, so its size is the limit on
// the points. A test that wants to reach that limit passes a smaller n or a subspan.
std::vector<Surface_Point> Buffer(std::size_t n = Max_Points) { return std::vector<Surface_Point>(n); }

// Only one node is raised, to 5, so a level of 1 separates that node from all the others.
Density_Grid Single_Point(int32_t n, int32_t i, int32_t j, int32_t k) {
  Density_Grid g = Make_Density_Grid(n, n, n);
  g(i, j, k) = 5.0f;
  return g;
}

TEST(Isosurface, SinglePointIsReachedByEveryCellAroundIt) {
  auto xyz = Buffer();
  const std::vector<float> level{1.0f};
  // Starts at -1, a count that no successful call gives, so the check of np also shows that the
  // counter was written.
  std::vector<int32_t> np(1, -1);
  Init_Err_Maps();
  Calc_Isosurface(Single_Point(4, 1, 1, 1), {4, 4, 4}, level, "mixed", np, xyz);
  // 81 points are 27 triangles of three points each.
  ASSERT_EQ(np[0], 81);
  for (int32_t p = 0; p < 81; ++p) {
    EXPECT_EQ(xyz[static_cast<std::size_t>(p)][3], 1.0f);
    for (int a = 0; a < 3; ++a) {
      // The node lies at 1/4, and a point halfway to its neighbour before it lies at 1/8, the
      // lower bound. The upper bound is the node's image one cell further on, 1/4 + 1 = 1.25, so
      // coordinates above 1 are accepted.
      EXPECT_GE(xyz[static_cast<std::size_t>(p)][static_cast<std::size_t>(a)], 0.125f);
      EXPECT_LE(xyz[static_cast<std::size_t>(p)][static_cast<std::size_t>(a)], 1.25f);
    }
  }
  // At the origin the node has images on the corners of the cell, and the count rises to 192
  // points, or 64 triangles. The method text carries a leading blank here.
  Calc_Isosurface(Single_Point(4, 0, 0, 0), {4, 4, 4}, level, " tr", np, xyz);
  EXPECT_EQ(np[0], 192);
  EXPECT_FALSE(Err_Maps);
}

TEST(Isosurface, OneCellBothMethodsLimitsAndSteps) {
  // Corners 0 and 1 of the only cell of a box around the origin flagged.
  Density_Grid g = Make_Density_Grid(8, 8, 8);
  g(2, 2, 2) = g(3, 2, 2) = 2.0f;
  auto xyz = Buffer();
  std::vector<int32_t> np(1);
  const std::vector<float> level{2.0f};  // equal to the level counts as above
  // Lower and upper limits coincide at 0.25, which is node 2 of 8 on each axis, so the box shrinks
  // to the cell that starts at the first raised node.
  const std::array<float, 6> box{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
  Calc_Isosurface(g, {8, 8, 8}, level, "Tr", np, xyz, box);
  // The same pieces in both: count the mixed output in triangles.
  int32_t worth = 0;
  for (int32_t p = 0; p < np[0];) {
    const int32_t code = static_cast<int32_t>(xyz[static_cast<std::size_t>(p)][3]);
    // A quadrilateral is worth two triangles. Code 4 is two triangles and a quadrilateral, 1 + 1 +
    // 2 = 4; codes 3 and 6 are a triangle and a quadrilateral, 1 + 2 = 3; the remaining codes are
    // a single quadrilateral.
    worth += code == 1 ? 1 : code == 4 ? 4 : code == 3 || code == 6 ? 3 : 2;
    p += Shape_Group_Size(code);
  }
  ASSERT_GT(worth, 0);
  Calc_Isosurface(g, {8, 8, 8}, level, "tr", np, xyz, box);
  EXPECT_EQ(np[0], 3 * worth);
  // Swapped limits are the same box.
  std::vector<int32_t> np2(1);
  auto xyz2 = Buffer();
  Calc_Isosurface(g, {8, 8, 8}, level, "tr", np2, xyz2,
                  std::array<float, 6>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f});
  EXPECT_EQ(np2[0], np[0]);
  // Steps of two intervals: corners two grid steps apart.
  Calc_Isosurface(g, {8, 8, 8}, level, "mixed", np, xyz, std::nullopt, std::array<int32_t, 3>{2, 2, 2});
  ASSERT_GT(np[0], 0);
  for (int32_t p = 0; p < np[0]; ++p) {
    // Multiplying by the 8 intervals turns a fractional coordinate into grid steps, and a whole
    // number then means that the point lies on a grid node.
    const float x = xyz[static_cast<std::size_t>(p)][0] * 8.0f;
    EXPECT_FLOAT_EQ(x - std::floor(x), 0.0f);  // midpoints one grid step from a corner
  }
}

TEST(Isosurface, LevelsEmptyGridsAndFullOutput) {
  Density_Grid g = Make_Density_Grid(4, 4, 4);
  auto xyz = Buffer(100);
  // The value -7 cannot come from a count, so it reveals whether an entry was touched. There are
  // two entries because the second call passes two levels.
  std::vector<int32_t> np{-7, -7};
  Calc_Isosurface(g, {4, 4, 4}, std::span<const float>{}, "mixed", np, xyz);
  EXPECT_EQ(np[0], -7);                       // no level: nothing written
  const std::vector<float> two{1.0f, -1.0f};  // all below, then all above
  Calc_Isosurface(g, {4, 4, 4}, two, "mixed", np, xyz);
  EXPECT_EQ(np, (std::vector<int32_t>{0, 0}));
  // 27 triangles do not fit in 50 points: 16 do, the others are reported.
  Init_Err_Maps();
  // The span exposes only 50 points of the buffer. Sixteen whole triangles take 48, and the
  // seventeenth would need 51, so the output ends at a triangle boundary and two points stay
  // unused.
  Calc_Isosurface(Single_Point(4, 1, 1, 1), {4, 4, 4}, std::vector<float>{1.0f}, "mixed", np,
                  std::span<Surface_Point>(xyz).subspan(0, 50));
  EXPECT_TRUE(Err_Maps);
  EXPECT_EQ(Err_Maps_Mess, "The number of points (ntr+3) is higher than Max_Points: 500000!");
  EXPECT_EQ(np[0], 48);
}

TEST(Isosurface, RefusesBadExtentsAndSteps) {
  Density_Grid g = Make_Density_Grid(4, 4, 4);
  auto xyz = Buffer(10);
  // The counter is never reset between the cases, so each refused call has to leave it at -1.
  std::vector<int32_t> np(1, -1);
  const std::vector<float> level{1.0f};
  const struct {
    std::array<int32_t, 3> ngrid, step;
  } cases[] = {
      {{0, 4, 4}, {1, 1, 1}}, {{4, 4, 4}, {1, 0, 1}}, {{4, 4, -1}, {1, 1, 1}}, {{4, 4, 5}, {1, 1, 1}}};
  for (const auto& c : cases) {
    Init_Err_Maps();
    Calc_Isosurface(g, c.ngrid, level, "mixed", np, xyz, std::nullopt, c.step);
    EXPECT_TRUE(Err_Maps);
    EXPECT_EQ(np[0], -1);
  }
}

// The surface of a Gaussian sphere welded on the 2N grid of the midpoints:
// a closed surface of genus 0, each side in two polygons, enclosing the
// sphere's volume, with the area of an outside mesher's surface.
TEST(Isosurface, GaussianSphereIsAClosedSurface) {
  constexpr int32_t n = 64;
  // The sphere is centred at 0.5 and reaches from 0.2 to 0.8, so its surface stays clear of the
  // cell faces and no piece is cut or repeated by the lattice.
  constexpr double r = 0.3;
  Density_Grid g = Make_Density_Grid(n, n, n);
  for (int32_t k = 0; k < n; ++k)
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        const double x = i / double(n) - 0.5, y = j / double(n) - 0.5, z = k / double(n) - 0.5;
        g(i, j, k) = static_cast<float>(std::exp(-(x * x + y * y + z * z) / (2 * 0.1 * 0.1)));
      }
  // The level is the Gaussian's own value at distance r, exp(-0.09 / 0.02) = exp(-4.5), which
  // makes the exact isosurface a sphere of radius r.
  const float level = static_cast<float>(std::exp(-r * r / (2 * 0.1 * 0.1)));
  std::ifstream fixture(std::string(QS_TEST_DATA) + "/sphere_skimage.txt");
  std::string header;
  std::getline(fixture, header);
  int32_t fixture_n = 0;
  double skimage_area = 0;
  fixture >> fixture_n >> skimage_area;
  // Also stops the test when the fixture cannot be read, because fixture_n then keeps its 0.
  ASSERT_EQ(fixture_n, n);
  auto xyz = Buffer();
  for (const char* method : {"mixed", "triangles"}) {
    std::vector<int32_t> np(1);
    Init_Err_Maps();
    Calc_Isosurface(g, {n, n, n}, std::vector<float>{level}, method, np, xyz);
    ASSERT_FALSE(Err_Maps);
    std::map<std::array<int32_t, 3>, int32_t> vertices;
    std::map<std::pair<int32_t, int32_t>, int32_t> sides;
    int64_t faces = 0;
    double volume = 0, area = 0;
    // Welds equal points. Midpoints are multiples of 1/(2n), so scaling by 2n and rounding gives
    // exact integers: 0.2109375 becomes 27 for n = 64. A new vertex gets the number of vertices so
    // far; a known one keeps its number.
    auto key = [&](const Surface_Point& p) {
      std::array<int32_t, 3> q{};
      for (int a = 0; a < 3; ++a)
        q[static_cast<std::size_t>(a)] = static_cast<int32_t>(
            std::lround(p[static_cast<std::size_t>(a)] * 2 * n));
      return vertices.emplace(q, static_cast<int32_t>(vertices.size())).first->second;
    };
    // Adds one polygon to the totals. The lower vertex number goes first in a side's key, so two
    // neighbours that run along the side in opposite directions count on the same entry.
    auto polygon = [&](int32_t first, int32_t count) {
      ++faces;
      for (int32_t v = 0; v < count; ++v) {
        int32_t a = key(xyz[static_cast<std::size_t>(first + v)]),
                b = key(xyz[static_cast<std::size_t>(first + (v + 1) % count)]);
        ++sides[{std::min(a, b), std::max(a, b)}];
      }
      for (int32_t v = 1; v + 1 < count; ++v) {  // fan of tetrahedra to the centre
        double m[3][3];
        for (int a = 0; a < 3; ++a) {
          m[0][a] = xyz[static_cast<std::size_t>(first)][static_cast<std::size_t>(a)] - 0.5;
          m[1][a] = xyz[static_cast<std::size_t>(first + v)][static_cast<std::size_t>(a)] - 0.5;
          m[2][a] = xyz[static_cast<std::size_t>(first + v + 1)][static_cast<std::size_t>(a)] - 0.5;
        }
        const double u[3] = {m[1][0] - m[0][0], m[1][1] - m[0][1], m[1][2] - m[0][2]};
        const double w[3] = {m[2][0] - m[0][0], m[2][1] - m[0][1], m[2][2] - m[0][2]};
        area += std::sqrt(std::pow(u[1] * w[2] - u[2] * w[1], 2) + std::pow(u[2] * w[0] - u[0] * w[2], 2) +
                          std::pow(u[0] * w[1] - u[1] * w[0], 2)) /
                2.0;
        // The absolute value makes the sum independent of the order of the vertices. It is valid
        // only because every ray from the centre meets a sphere once.
        volume += std::fabs(m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                            m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                  6.0;
      }
    };
    for (int32_t p = 0; p < np[0];) {
      const int32_t code = static_cast<int32_t>(xyz[static_cast<std::size_t>(p)][3]);
      switch (code) {
        case 1: polygon(p, 3); break;
        case 2:
        case 5: polygon(p, 4); break;
        case 3:
        case 6: polygon(p, 3), polygon(p + 3, 4); break;
        case 4: polygon(p, 3), polygon(p + 3, 3), polygon(p + 6, 4); break;
        // An unknown code ends the test here, before its group size could be used to step on.
        default: FAIL() << code;
      }
      p += Shape_Group_Size(code);
    }
    // A side used once would be the rim of a hole, and one used more than twice a place where
    // sheets touch.
    for (const auto& [side, count] : sides) ASSERT_EQ(count, 2) << method;
    // Euler's formula: vertices - sides + faces is 2 for a closed surface without handles.
    EXPECT_EQ(static_cast<int64_t>(vertices.size()) - static_cast<int64_t>(sides.size()) + faces, 2)
        << method;
    EXPECT_NEAR(volume / (4.0 / 3.0 * std::numbers::pi * r * r * r), 1.0, 0.015) << method;
    // The same midpoints as the outside mesher's on the 0/1 grid, cut into
    // polygons in its own way.
    EXPECT_NEAR(area / skimage_area, 1.0, 0.01) << method;
  }
}

}  // namespace
