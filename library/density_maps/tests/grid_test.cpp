/*
 * Checks the map statistics and the interpolation helpers on values small enough to work out by
 * hand. The statistics tests also follow the module's shared error state from a refused call to
 * the next good one. The interpolation tests fix the order in which corner values are passed,
 * which differs between the trilinear and the edge-crossing helper.
 */
#include "vdl/density_maps/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vdl::density_maps;

TEST(MapStatistics, SmallGrids) {
  float mx = -1, mn = -1, ave = -1, sig = -1;
  Density_Grid g = Make_Density_Grid(2, 2, 2);
  for (float& v : g.Values) v = 2.0f;
  Calc_Map_Statistics(g, mx, mn, ave, sig);
  EXPECT_FALSE(Err_Maps);
  EXPECT_EQ(mx, 2.0f);
  EXPECT_EQ(mn, 2.0f);
  EXPECT_EQ(ave, 2.0f);
  EXPECT_EQ(sig, 0.0f);

  g = Make_Density_Grid(2, 1, 1);
  // Sigma divides by the number of points: (1 + 1) / 2 = 1. Dividing by one less would give 1.414.
  g.Values = {0.0f, 2.0f};
  Calc_Map_Statistics(g, mx, mn, ave, sig);
  EXPECT_EQ(mx, 2.0f);
  EXPECT_EQ(mn, 0.0f);
  EXPECT_EQ(ave, 1.0f);
  EXPECT_EQ(sig, 1.0f);

  g.Values = {1.0f, 1.01f};  // variance 0.000025: sigma 0
  Calc_Map_Statistics(g, mx, mn, ave, sig);
  EXPECT_EQ(sig, 0.0f);
}

TEST(MapStatistics, EmptyGridIsRefusedAndNextCallClears) {
  float mx = 7, mn = 7, ave = 7, sig = 7;
  Calc_Map_Statistics(Make_Density_Grid(3, 0, 2), mx, mn, ave, sig);
  EXPECT_TRUE(Err_Maps);
  EXPECT_EQ(Err_Maps_Mess, "Some dimension on Rho is zero");
  // Four times the preset 7: a refused call leaves its outputs alone.
  EXPECT_EQ(mx + mn + ave + sig, 28.0f);
  Density_Grid g = Make_Density_Grid(1, 1, 1);
  Calc_Map_Statistics(g, mx, mn, ave, sig);
  EXPECT_FALSE(Err_Maps);
  EXPECT_EQ(mx, 0.0f);
}

// Half a million points of mean 1000 and sigma 1: a float sum gives a sigma
// near 93.
TEST(MapStatistics, LargeMapSumsInDouble) {
  Density_Grid g = Make_Density_Grid(100, 100, 50);
  // Squares near 1e6 add up to about 5e11, where neighbouring floats lie 32768 apart, far coarser
  // than the variance of 1.
  for (std::size_t p = 0; p < g.Values.size(); ++p) g.Values[p] = p % 2 ? 1001.0f : 999.0f;
  float mx, mn, ave, sig;
  Calc_Map_Statistics(g, mx, mn, ave, sig);
  EXPECT_FLOAT_EQ(ave, 1000.0f);
  EXPECT_NEAR(sig, 1.0f, 1e-5);
}

TEST(Interpolation, Helpers) {
  EXPECT_FLOAT_EQ(Linear_Interpolation(0.25f, 1.0f, 5.0f), 2.0f);
  EXPECT_FLOAT_EQ(Bilinear_Interpolation(0.5f, 0.5f, 1, 2, 3, 6), 3.0f);
  EXPECT_FLOAT_EQ(Bilinear_Interpolation(0, 1, 1, 2, 3, 6), 2.0f);  // V01
  EXPECT_FLOAT_EQ(Bilinear_Interpolation(2, 0, 1, 2, 3, 6), 5.0f);  // extrapolates
  const std::array<float, 8> c{0, 1, 2, 3, 4, 5, 6, 7};             // value = 4u + 2v + w
  EXPECT_FLOAT_EQ(Trilinear_Interpolation(1, 0, 1, c), 5.0f);
  // 4 * 0.5 + 2 * 0.25 + 0.75 = 3.25.
  EXPECT_FLOAT_EQ(Trilinear_Interpolation(0.5f, 0.25f, 0.75f, c), 3.25f);
  EXPECT_FLOAT_EQ(Trilinear_Interpolation(-1, 0, 0, c), -4.0f);
}

TEST(Interpolation, EdgeCrossing) {
  std::array<float, 8> c{};
  // Here values follow the cube's corner numbering, not the trilinear order: edge 12 runs from
  // corner 2 at (1, 1, 0) to corner 6 at (1, 1, 1). Going from 0 to 2, level 0.5 is met at a
  // quarter.
  c[2] = 0;
  c[6] = 2;
  EXPECT_EQ(Get_Edge_Crossing_Point(12, 0.5f, c), (Vec3R{1, 1, 0.25f}));
  // The lower value at the far corner: t runs from it, so the point is
  // still where the interpolant meets the level.
  c = {2, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Get_Edge_Crossing_Point(1, 0.5f, c), (Vec3R{0.75f, 0, 0}));
  c = {0, 0, 0, 4, 0, 0, 0, 0};
  EXPECT_EQ(Get_Edge_Crossing_Point(3, 1.0f, c), (Vec3R{0.75f, 1, 0}));  // from corner (1,1,0)
  // Equal end values leave no slope to divide by, and the midpoint is expected.
  c.fill(1.0f);
  EXPECT_EQ(Get_Edge_Crossing_Point(7, 1.0f, c), (Vec3R{0.5f, 1, 1}));
  EXPECT_EQ(Get_Edge_Crossing_Point(0, 1.0f, c), (Vec3R{0, 0, 0}));
  EXPECT_EQ(Get_Edge_Crossing_Point(13, 1.0f, c), (Vec3R{0, 0, 0}));
}

}  // namespace
