#include "vdl/density_maps/contours.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace {

using namespace vdl::density_maps;

Section_Grid One_Cell(float a, float b, float c, float d) { return Section_Grid{2, 2, {a, b, d, c}}; }

TEST(Contours, SingleCells) {
  const std::vector<float> xy{0, 1}, level{1};
  std::vector<Contour_Point> pts(8);
  int32_t n = 0;
  Calc_Contour_Lines(One_Cell(0, 2, 2, 0), xy, xy, level, n, pts);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(pts[0], (Contour_Point{0.5f, 0.5f, 1}));
  EXPECT_EQ(pts[1], (Contour_Point{0.5f, 0.0f, 1}));
  EXPECT_EQ(pts[2], (Contour_Point{0.5f, 0.5f, 1}));
  EXPECT_EQ(pts[3], (Contour_Point{0.5f, 1.0f, 1}));
  n = 0;
  Calc_Contour_Lines(One_Cell(1, 1, 1, 1), xy, xy, level, n, pts);
  // A flat cell on the level: by the case table, the four sides of the cell.
  ASSERT_EQ(n, 8);
  EXPECT_EQ(pts[0], (Contour_Point{1, 0, 1}));
  EXPECT_EQ(pts[1], (Contour_Point{0, 0, 1}));
  EXPECT_EQ(pts[6], (Contour_Point{0, 0, 1}));
  EXPECT_EQ(pts[7], (Contour_Point{0, 1, 1}));
  n = 0;
  for (float z : {-1.0f, 3.0f})
    Calc_Contour_Lines(One_Cell(0, 2, 2, 0), xy, xy, std::vector<float>{z}, n, pts);
  EXPECT_EQ(n, 0);
}

TEST(Contours, FullArraySetsTheError) {
  const std::vector<float> xy{0, 1}, level{1};
  std::vector<Contour_Point> pts(12);
  int32_t n = 10;
  Init_Err_Maps();
  Calc_Contour_Lines(One_Cell(0, 2, 2, 0), xy, xy, level, n, pts);
  EXPECT_EQ(n, 12);  // the first segment into points 11 and 12, the second left out
  EXPECT_TRUE(Err_Maps);
}

// A Gaussian section: the segments join into closed loops, their ends lie on
// the level of the bilinear interpolant's centre triangles, and the area of
// the loop is that of the circle.
TEST(Contours, GaussianSectionClosesIntoACircle) {
  constexpr int32_t n = 64;
  constexpr double r = 0.3, w = 0.15;
  Section_Grid d{n + 1, n + 1, std::vector<float>(static_cast<std::size_t>((n + 1) * (n + 1)))};
  std::vector<float> x(n + 1);
  for (int32_t i = 0; i <= n; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i) / n;
  auto f = [&](double u, double v) {
    return std::exp(-((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) / (2 * w * w));
  };
  for (int32_t j = 0; j <= n; ++j)
    for (int32_t i = 0; i <= n; ++i)
      d.Values[static_cast<std::size_t>(i + (n + 1) * j)] = static_cast<float>(
          f(x[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(j)]));
  const std::vector<float> level{static_cast<float>(std::exp(-r * r / (2 * w * w)))};
  std::vector<Contour_Point> pts(100000);
  int32_t count = 0;
  Calc_Contour_Lines(d, x, x, level, count, pts);
  ASSERT_GT(count, 100);
  std::map<std::pair<int64_t, int64_t>, int32_t> ends;
  double area = 0;
  for (int32_t p = 0; p < count; p += 2) {
    const auto& s = pts[static_cast<std::size_t>(p)];
    const auto& e = pts[static_cast<std::size_t>(p + 1)];
    for (const auto* q : {&s, &e}) ++ends[{std::llround((*q)[0] * 1e5), std::llround((*q)[1] * 1e5)}];
    // Twice the signed area of the triangle to the centre, taken unsigned
    // (the segments have no common orientation).
    area += std::fabs((s[0] - 0.5) * (e[1] - 0.5) - (s[1] - 0.5) * (e[0] - 0.5)) / 2;
  }
  for (const auto& [pt, k] : ends) EXPECT_EQ(k, 2);  // every end meets one other end
  EXPECT_NEAR(area / (std::numbers::pi * r * r), 1.0, 0.01);
}

TEST(Contours, ZeroCrossing) {
  const std::vector<float> h{-1, 3}, c{0, 4};
  EXPECT_FLOAT_EQ(Get_Zero_Crossing(0, 1, h, c), 1.0f);
}

}  // namespace
