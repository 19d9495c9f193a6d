#include "vdl/cell/twofold_axes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace {

using namespace vdl::cell;

TEST(TwofoldAxes, ConventionalCellsOfTheLatticeSystems) {
  struct Case {
    Vec3R l, a;
    int32_t n_axes;
    const char* message;
    int32_t det;
    bool ok;
  };
  const float t = 109.47122f;
  const std::vector<Case> cases = {
      {{4, 4, 4}, {90, 90, 90}, 9, "Cubic, Primitive cell", 1, true},
      {{4, 4, 4}, {60, 60, 60}, 9, "Cubic, F-centred cell", 4, true},
      {{4, 4, 4}, {t, t, t}, 9, "Cubic, I-centred cell", 2, true},
      {{3, 3, 5}, {90, 90, 120}, 7, "Hexagonal, Primitive cell", 1, true},
      {{3, 3, 5}, {90, 90, 90}, 5, "Tetragonal, Primitive cell", 1, true},
      {{3, 4, 5}, {90, 90, 90}, 3, "Orthorhombic, Primitive cell", 1, true},
      {{4, 5, 6}, {90, 100, 90}, 1, "Monoclinic, primitive cell", 1, true},
      {{5, 5, 5}, {75, 75, 75}, 3, "", 3, true},
      {{4.1f, 5.3f, 6.7f}, {71, 83, 97}, 0, "Wrong number of two-fold axes!   0", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.l[0]) + " " + std::to_string(c.a[0]));
    Cell_Type cell, conv;
    Set_Crystal_Cell(c.l, c.a, cell);
    Twofold_Axes_List axes;
    Get_Twofold_Axes(cell, 3.0f, axes);
    EXPECT_EQ(axes.N_Axes, c.n_axes);
    for (int32_t i = 1; i < axes.N_Axes; ++i)
      EXPECT_LE(axes.Axis_Length[static_cast<std::size_t>(i - 1)],
                axes.Axis_Length[static_cast<std::size_t>(i)]);
    Mat3I tr{};
    std::string message;
    bool ok = false;
    Get_Conventional_Cell(axes, conv, tr, message, ok);
    EXPECT_EQ(ok, c.ok);
    if (std::string(c.message).empty()) {
      EXPECT_EQ(message.substr(0, 13), "Rhombohedral,");
    } else {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(vdl::math3d::Determinant_I3(tr), c.det);
    if (!ok) continue;
    // The conventional cell is the given lattice in the basis tr, with
    // right angles where the system has them.
    EXPECT_NEAR(conv.Direct_Volume, cell.Direct_Volume * static_cast<float>(c.det),
                1e-2f * cell.Direct_Volume);
    if (c.n_axes == 9) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(conv.Cell_Angles[i], 90.0f, 1e-2f);
    }
  }
}

TEST(TwofoldAxes, ToleranceDecidesTheNumberOfAxes) {
  Cell_Type cell;
  Set_Crystal_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.5f}, cell);
  Twofold_Axes_List axes;
  Get_Twofold_Axes(cell, 3.0f, axes);
  EXPECT_EQ(axes.N_Axes, 9);
  EXPECT_EQ(axes.Angle_Tol, 3.0f);
  Get_Twofold_Axes(cell, 0.0f, axes);
  EXPECT_LT(axes.N_Axes, 9);
  EXPECT_EQ(axes.Angle_Tol, 0.0f);
}

}  // namespace
