/*
 * Searches synthetic maps whose peaks are known beforehand and compares positions, order and count
 * with them. The maps are sums of periodic Gaussians, so a centre can be put between grid points,
 * next to a cell face or on a symmetry copy. The count np passes in the number of peaks wanted and
 * comes back with the number found, so it must be set anew before each search. Adding a single
 * peak and refining a single grid point are also tested directly.
 */
#include "vdl/density_maps/peaks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::density_maps;
using symmetry_testing::Group;

vdl::cell::Cell_Type Cell(float a, float b, float c) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({a, b, c}, {90, 90, 90}, cell);
  return cell;
}

// Gaussian blobs (fractional centres, heights) on an n^3 grid, periodic.
Density_Grid Blobs(int32_t n, const std::vector<std::array<float, 4>>& blobs, float width = 0.04f) {
  Density_Grid g = Make_Density_Grid(n, n, n);
  for (int32_t k = 0; k < n; ++k)
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        const float x[3] = {static_cast<float>(i) / static_cast<float>(n),
                            static_cast<float>(j) / static_cast<float>(n),
                            static_cast<float>(k) / static_cast<float>(n)};
        double v = 0;
        for (const auto& b : blobs) {
          double r2 = 0;
          for (int a = 0; a < 3; ++a) {
            double d = x[a] - b[static_cast<std::size_t>(a)];
            // Takes the nearest periodic image: grid point 31/32 and a centre at 0.1 differ by
            // 0.869, which becomes -0.131. Further images are left out, since at half a cell the
            // default width gives exp(-78).
            d -= std::round(d);
            r2 += d * d;
          }
          v += b[3] * std::exp(-r2 / (2.0 * width * width));
        }
        g(i, j, k) = static_cast<float>(v);
      }
  return g;
}

TEST(PeakSearch, GaussianPeaksRefinedBetweenGridPoints) {
  const auto p1 = Group("P 1");
  const auto cell = Cell(10, 10, 10);
  // Off-grid centres; the heights order the list.
  const Density_Grid g = Blobs(
      32, {{0.3f, 0.41f, 0.52f, 10.0f}, {0.71f, 0.2f, 0.83f, 6.0f}, {0.1f, 0.9f, 0.15f, 3.0f}});
  std::vector<Density_Peak> peaks(5);
  // More peaks are asked for than the map has, so that the two unused entries can be checked for
  // zeros.
  int32_t np = 5;
  Search_Density_Peaks(g, p1, cell, np, peaks);
  EXPECT_FALSE(Err_Maps);
  ASSERT_EQ(np, 3);
  // The grid step is 1/32 = 0.031. The grid point nearest to 0.3 is 10/32 = 0.3125, off by 0.0125,
  // so the tolerance of 0.002 is met only by a refined position.
  const float expect[3][3] = {{0.3f, 0.41f, 0.52f}, {0.71f, 0.2f, 0.83f}, {0.1f, 0.9f, 0.15f}};
  for (int p = 0; p < 3; ++p)
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(peaks[static_cast<std::size_t>(p)][static_cast<std::size_t>(a)], expect[p][a], 0.002) << p;
  EXPECT_GT(peaks[0][3], peaks[1][3]);
  EXPECT_EQ(peaks[3], (Density_Peak{0, 0, 0, 0}));
  EXPECT_EQ(peaks[4], (Density_Peak{0, 0, 0, 0}));
}

TEST(PeakSearch, AbsoluteSwitchFindsHoles) {
  const auto p1 = Group("P 1");
  const auto cell = Cell(8, 8, 8);
  const Density_Grid g = Blobs(24, {{0.5f, 0.5f, 0.5f, -5.0f}, {0.25f, 0.25f, 0.25f, 2.0f}});
  std::vector<Density_Peak> peaks(2);
  int32_t np = 2;
  Search_Density_Peaks(g, p1, cell, np, peaks);
  ASSERT_EQ(np, 1);  // the hole is no maximum without the switch
  EXPECT_NEAR(peaks[0][0], 0.25f, 1e-3);
  // The previous search has overwritten np with 1, so the request is restored.
  np = 2;
  Search_Density_Peaks(g, p1, cell, np, peaks, true);
  ASSERT_EQ(np, 2);
  // With the switch the order follows the size without the sign, 5 before 2, while the stored
  // height remains negative.
  EXPECT_NEAR(peaks[0][0], 0.5f, 1e-3);
  EXPECT_LT(peaks[0][3], -4.9f);
}

TEST(PeakSearch, SymmetryCopiesAndLatticeNeighboursAreOnePeak) {
  const auto pm1 = Group("P -1");
  const auto cell = Cell(6, 6, 6);
  // The second centre is the first one inverted through the origin and moved back into the cell: 1
  // - 0.2 = 0.8, 1 - 0.3 = 0.7, 1 - 0.4 = 0.6.
  const Density_Grid g = Blobs(30, {{0.2f, 0.3f, 0.4f, 5.0f}, {0.8f, 0.7f, 0.6f, 5.0f}});
  std::vector<Density_Peak> peaks(3);
  int32_t np = 3;
  Search_Density_Peaks(g, pm1, cell, np, peaks);
  EXPECT_EQ(np, 1);

  // Two positions on either side of a face are 0.024 angstrom apart.
  const auto p1 = Group("P 1");
  // For Add_Density_Peak np is the number of peaks kept so far, so zero starts a new list in the
  // same storage.
  np = 0;
  Add_Density_Peak({0.002f, 0.5f, 0.5f, 1.0f}, p1, Cell(6, 6, 6), np, peaks);
  Add_Density_Peak({0.998f, 0.5f, 0.5f, 1.0f}, p1, Cell(6, 6, 6), np, peaks);
  EXPECT_EQ(np, 1);
  // This position is at least 0.098 x 6 = 0.588 angstrom from the earlier ones, far enough to
  // count as a separate peak.
  Add_Density_Peak({0.9f, 0.5f, 0.5f, 1.0f}, p1, Cell(6, 6, 6), np, peaks);
  EXPECT_EQ(np, 2);
}

TEST(PeakSearch, RefusedRequestsAndEmptyGrids) {
  const auto p1 = Group("P 1");
  const auto cell = Cell(5, 5, 5);
  // Filled with nines so that the zeros expected at the end must have been written by the search.
  std::vector<Density_Peak> peaks(2, Density_Peak{9, 9, 9, 9});
  const Density_Grid zero = Make_Density_Grid(8, 8, 8);
  // Zero and negative requests are refused, and so is 3, which exceeds the two entries of the
  // storage.
  for (int32_t asked : {0, -3, 3}) {
    int32_t np = asked;
    Search_Density_Peaks(zero, p1, cell, np, peaks);
    EXPECT_TRUE(Err_Maps) << asked;
    EXPECT_EQ(np, 0);
  }
  int32_t np = 2;
  Search_Density_Peaks(zero, p1, cell, np, peaks);
  // The flag is still set from the refusals above, so the search has to clear it itself. A flat
  // map is a valid request that finds nothing.
  EXPECT_FALSE(Err_Maps);
  EXPECT_EQ(np, 0);
  EXPECT_EQ(peaks[0], (Density_Peak{0, 0, 0, 0}));
}

TEST(PeakSearch, RefinementOfAGridPoint) {
  // A symmetric neighbourhood: exactly the grid point; 0.9995 is taken as 0.
  std::vector<int32_t> g(8 * 8 * 8, 10);
  // The first index runs fastest: i + 8 * (j + 8 * k). The expected coordinate is 3/8 = 0.375 on
  // each axis.
  g[3 + 8 * (3 + 8 * 3)] = 1000;
  EXPECT_EQ(Refine_Peak_Position(g, {8, 8, 8}, 3, 3, 3), (Vec3R{0.375f, 0.375f, 0.375f}));
  // With 2000 points a step is 0.0005, fine enough to place a peak within 0.001 of the upper face.
  std::vector<int32_t> h(2000 * 2 * 2, 1);
  h[1999] = 1000;  // (1999/2000 = 0.9995, 0, 0)
  h[1998] = 999;   // pulls the maximum back a little, inside 0.001 of 1
  const Vec3R x = Refine_Peak_Position(h, {2000, 2, 2}, 1999, 0, 0);
  EXPECT_EQ(x[0], 0.0f);
}

}  // namespace
