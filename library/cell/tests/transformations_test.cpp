#include "vdl/cell/transformations.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vdl::cell;

Cell_Type Make(const Vec3R& l, const Vec3R& a, std::optional<std::string_view> frame = std::nullopt) {
  Cell_Type c;
  Set_Crystal_Cell(l, a, c, frame, Vec3R{0.01f, 0.01f, 0.01f}, Vec3R{0.1f, 0.1f, 0.1f});
  return c;
}

void Expect_Parameters(const Cell_Type& c, const Vec3R& l, const Vec3R& a) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c.Cell_Lengths[i], l[i], 1e-4f);
    EXPECT_NEAR(c.Cell_Angles[i], a[i], 2e-3f);
  }
}

TEST(TransformCell, BasisChangesAndConventions) {
  const Cell_Type cell = Make({5.0f, 6.0f, 7.0f}, {80.0f, 95.0f, 100.0f}, "A");
  const Mat3R identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3R cycle = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  Cell_Type t;
  Transform_Cell(cell, identity, t);
  Expect_Parameters(t, {5, 6, 7}, {80, 95, 100});
  EXPECT_EQ(t.Cart_Frame, 'C');
  EXPECT_EQ(t.Lengths_Sigma[0], 0.0f);
  Transform_Cell(cell, cycle, t);
  Expect_Parameters(t, {6, 7, 5}, {95, 100, 80});
  Transform_Cell(cell, cycle, t, "IT");
  Expect_Parameters(t, {7, 5, 6}, {100, 80, 95});
  Transform_Cell(cell, cycle, t, "It");  // only "it" or "IT" mean columns
  Expect_Parameters(t, {6, 7, 5}, {95, 100, 80});

  // The I-centred cell of a cubic F lattice from its conventional cell.
  const Cell_Type f = Make({4.0f, 4.0f, 4.0f}, {90, 90, 90});
  const Mat3R to_primitive = {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}};
  Transform_Cell(f, to_primitive, t);
  Expect_Parameters(t, {2.828427f, 2.828427f, 2.828427f}, {60, 60, 60});
  EXPECT_NEAR(t.Direct_Volume, 16.0f, 1e-3f);
}

TEST(RotationAxis, RightHandedAboutCartesianAndCrystalAxes) {
  Mat3R r = Get_Rotation_Axis({0, 0, 1}, 90.0f);
  EXPECT_NEAR(r[1][0], 1.0f, 1e-7f);
  EXPECT_NEAR(r[0][1], -1.0f, 1e-7f);
  EXPECT_NEAR(r[2][2], 1.0f, 1e-7f);
  const Mat3R z = Get_Rotation_Axis({0, 0, 0}, 90.0f);  // a null axis means z
  EXPECT_EQ(z, r);
  // About [111] by 120 degrees the axes are permuted x -> y -> z.
  r = Get_Rotation_Axis({1, 1, 1}, 120.0f);
  EXPECT_NEAR(r[1][0], 1.0f, 1e-6f);
  EXPECT_NEAR(r[2][1], 1.0f, 1e-6f);
  EXPECT_NEAR(r[0][2], 1.0f, 1e-6f);
  // Crystal axis c of a hexagonal cell lies along Cartesian z in frame C.
  const Cell_Type hex = Make({3.0f, 3.0f, 5.0f}, {90, 90, 120});
  const Mat3R rc = Get_Rotation_Axis({0, 0, 1}, 60.0f, &hex);
  const Mat3R rz = Get_Rotation_Axis({0, 0, 1}, 60.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(rc[i][j], rz[i][j], 1e-6f);
}

TEST(BasisFromUvw, ShortestPerpendicularVectors) {
  const Cell_Type cubic = Make({4.0f, 4.0f, 4.0f}, {90, 90, 90});
  Mat3I basis{};
  bool ok = false;
  Get_Basis_From_Uvw(1.0f, {0, 0, 1}, cubic, basis, ok);
  EXPECT_TRUE(ok);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(basis[i][0], (Vec3I{0, 0, 1})[i]);
  const Vec3I b1{basis[0][1], basis[1][1], basis[2][1]}, b2{basis[0][2], basis[1][2], basis[2][2]};
  EXPECT_EQ(b1[2], 0);
  EXPECT_EQ(b2[2], 0);
  EXPECT_EQ(std::abs(b1[0]) + std::abs(b1[1]), 1);
  EXPECT_EQ(std::abs(b2[0]) + std::abs(b2[1]), 1);
  EXPECT_GE(b1[0], 0);
  EXPECT_GE(b1[1], 0);
  EXPECT_GE(b2[0], 0);
  EXPECT_GE(b2[1], 0);

  // Direct rows perpendicular to the reciprocal vector (1 1 1), at most 6 A.
  Get_Basis_From_Uvw(6.0f, {1, 1, 1}, cubic, basis, ok, true);
  EXPECT_TRUE(ok);
  for (int j = 1; j < 3; ++j) EXPECT_EQ(basis[0][j] + basis[1][j] + basis[2][j], 0);

  // Nothing within the limit: the start vectors stay.
  Get_Basis_From_Uvw(1.0f, {0, 0, 1}, cubic, basis, ok, true);
  EXPECT_FALSE(ok);
  EXPECT_EQ(basis[0][1], 71);
  EXPECT_EQ(basis[2][2], -111);
  // A null row has no plane: nothing is searched.
  Get_Basis_From_Uvw(1.0f, {0, 0, 0}, cubic, basis, ok);
  EXPECT_FALSE(ok);
}

}  // namespace
