/*
 * Resamples boxes and plane sections from a ramp map and compares them with grid values or with an
 * independent interpolation in double precision. The ramp gives every node a different value, so a
 * swapped axis, a wrong layer or a missed wrap shows as a large difference. Limits outside the
 * cell are used on purpose, since both routines must treat the map as periodic.
 */
#include "vdl/density_maps/sections.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vdl::density_maps;

// The value spells out the indices: g(3, 2, 1) is 3 + 200 + 10000 = 10203.
Density_Grid Ramp(int32_t n1, int32_t n2, int32_t n3) {
  Density_Grid g = Make_Density_Grid(n1, n2, n3);
  for (int32_t k = 0; k < n3; ++k)
    for (int32_t j = 0; j < n2; ++j)
      for (int32_t i = 0; i < n1; ++i) g(i, j, k) = static_cast<float>(i + 100 * j + 10000 * k);
  return g;
}

// The periodic trilinear interpolant, in double. The ramp reaches 50000, so
// single-precision coordinates allow an error of a few tenths.
double Periodic(const Density_Grid& g, double x, double y, double z) {
  const int32_t n[3] = {g.N1, g.N2, g.N3};
  double p[3] = {x, y, z};
  int32_t lo[3];
  double t[3];
  for (int a = 0; a < 3; ++a) {
    // Brings the coordinate into the cell and counts it in grid steps. With 16 steps, -2.3 becomes
    // 0.7 and then 11.2, so the lower node is 11 and the weight of the upper one 0.2.
    double u = (p[a] - std::floor(p[a])) * n[a];
    lo[a] = static_cast<int32_t>(std::floor(u)) % n[a];
    t[a] = u - std::floor(u);
  }
  double s = 0;
  // The bits of c choose the corner, with the highest for x and the lowest for z. Corner 5 is
  // upper in x and z and lower in y. Upper nodes past the end wrap to 0.
  for (int c = 0; c < 8; ++c) {
    const int32_t i = (lo[0] + (c >> 2)) % n[0], j = (lo[1] + ((c >> 1) & 1)) % n[1],
                  k = (lo[2] + (c & 1)) % n[2];
    s += g(i, j, k) * ((c >> 2) ? t[0] : 1 - t[0]) * (((c >> 1) & 1) ? t[1] : 1 - t[1]) *
         ((c & 1) ? t[2] : 1 - t[2]);
  }
  return s;
}

TEST(DensityBox, WholeCellShiftedAndInterpolated) {
  const Density_Grid g = Ramp(16, 4, 6);
  Density_Grid box;
  // A start only 0.000005 off the grid must still give the exact node values; plain interpolation
  // would miss them slightly.
  for (float first : {0.0f, 0.000005f}) {
    Resample_Density_Box(g, {16, 4, 6}, {first, 1, 0, 1, 0, 1}, box);
    // Both ends of the box are included, so 16 intervals give 17 points and the last repeats the
    // first.
    ASSERT_EQ(box.N1, 17);
    EXPECT_EQ(box(16, 2, 3), box(0, 2, 3));
    EXPECT_EQ(box(5, 4, 6), g(5, 0, 0));
  }
  Resample_Density_Box(g, {16, 4, 6}, {0.5f, 1.5f, 0, 1, 0, 1}, box);
  // Half a cell is 8 of the 16 steps, hence the shift of the index by 8.
  for (int32_t i = 0; i <= 16; ++i) EXPECT_EQ(box(i, 1, 2), g((i + 8) % 16, 1, 2)) << i;
  // Off-grid limits, outside the cell too: the periodic interpolant.
  const std::array<float, 6> lim{-2.3f, -1.9f, 0.13f, 0.77f, 2.2f, 2.9f};
  Resample_Density_Box(g, {16, 4, 6}, lim, box);
  for (int32_t k = 0; k <= 6; k += 3)
    for (int32_t j = 0; j <= 4; ++j)
      for (int32_t i = 0; i <= 16; i += 5) {
        const double x = lim[0] + i * (0.4 / 16), y = lim[2] + j * (0.64 / 4), z = lim[4] + k * (0.7 / 6);
        EXPECT_NEAR(box(i, j, k), Periodic(g, x, y, z), 0.3) << i << " " << j << " " << k;
      }
}

TEST(MapSection, PlanesAxesAndRefusals) {
  const Density_Grid g = Ramp(4, 5, 6);
  Section_Grid s;
  // The four limits are the start in u and v, then the end in u and v. Layers count from 1, so on
  // this axis layer 7 of 6 wraps to index 0.
  Calc_Map_Section(g, {4, 5, 6}, 1, 7, {0, 0, 1, 1}, 5, 6, s);  // layer N3+1 is plane 1
  ASSERT_EQ(s.Ni, 5);
  for (int32_t j = 0; j < 6; ++j)
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(s(i, j), g(i % 4, j % 5, 0), 0.01);
  // Axis 2: u along b, v along c, plane along a; points between grid lines.
  Calc_Map_Section(g, {4, 5, 6}, 2, 3, {0.1f, 0.05f, 0.9f, 0.95f}, 7, 9, s);
  for (int32_t j = 0; j < 9; ++j)
    for (int32_t i = 0; i < 7; ++i) {
      const double u = 0.1 + i * 0.8 / 6, v = 0.05 + j * 0.9 / 8;
      EXPECT_NEAR(s(i, j), Periodic(g, 2.0 / 4, u, v), 0.3) << i << " " << j;
    }
  // Axis 3: u along c, v along a, downwards.
  Calc_Map_Section(g, {4, 5, 6}, 3, 2, {0.9f, 0.6f, -0.3f, 0.1f}, 4, 3, s);
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t i = 0; i < 4; ++i)
      EXPECT_NEAR(s(i, j), Periodic(g, 0.6 - j * 0.25, 1.0 / 5, 0.9 - i * 0.4), 0.3) << i << " " << j;
  const struct {
    int32_t axis, nu, nv;
    std::array<int32_t, 3> ngrid;
  } bad[] = {{0, 3, 3, {4, 5, 6}},
             {4, 3, 3, {4, 5, 6}},
             {1, 1, 3, {4, 5, 6}},
             {1, 3, 1, {4, 5, 6}},
             {1, 3, 3, {4, 0, 6}}};
  // The refused calls are an axis outside 1 to 3, fewer than two points in a direction, and an
  // extent of zero. The section still holds the previous result at first, so a refused call has to
  // empty it.
  for (const auto& b : bad) {
    Init_Err_Maps();
    Calc_Map_Section(g, b.ngrid, b.axis, 1, {0, 0, 1, 1}, b.nu, b.nv, s);
    EXPECT_TRUE(Err_Maps) << b.axis << " " << b.nu << " " << b.nv;
    EXPECT_TRUE(s.Values.empty());
  }
}

}  // namespace
