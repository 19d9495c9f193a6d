/*
 * Builds rotation matrices, reads angles, axes and frames back from them and compares both
 * directions. Functions that take a unit letter work in degrees for "D". Output variables often
 * start at 7 or 9, so that a written 0 can be told from an argument left alone, as happens in the
 * failing calls checked here. Err_Geometry outlasts a call, so Init_Err_Geometry has to run before
 * a test that expects it to be false.
 */
#include "vdl/geometry/rotations.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "vdl/cell/transformations.hpp"

namespace {

using namespace vdl::geometry;

const Mat3R Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

void Expect_Matrix(const Mat3R& a, const Mat3R& b, float tol = 1e-6f) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

Mat3R Om(float w) {  // rotation about z by -w (degrees)
  const float c = std::cos(w * 0.017453292f), s = std::sin(w * 0.017453292f);
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

TEST(Rotations, SingleAxisAndEulerMatrices) {
  const Vec3R y = vdl::math3d::Mat_Vec(Get_Rotation_Z(90.0f, "D"), Vec3R{1, 0, 0});
  EXPECT_NEAR(y[0], 0.0f, 1e-6f);
  EXPECT_NEAR(y[1], 1.0f, 1e-6f);
  Expect_Matrix(Get_Rotation_Z(90.0f, "X"), Get_Rotation_Z(90.0f));  // radians
  Expect_Matrix(Get_Euler_Matrix(0, 0, 0), Identity);
  const Mat3R e = Get_Euler_Matrix(30, 40, 50, "d");
  // Fixes the order of the Euler product: Rz(30) Ry(40) Rz(50), so the last angle acts on a vector
  // first.
  Expect_Matrix(e,
                vdl::math3d::Mat_Mul(vdl::math3d::Mat_Mul(Get_Rotation_Z(30, "D"), Get_Rotation_Y(40, "D")),
                                     Get_Rotation_Z(50, "D")));
  Expect_Matrix(Get_Rotation_X(90, "D"), vdl::cell::Get_Rotation_Axis({1, 0, 0}, 90.0f));
}

TEST(Rotations, EulerAndGoniometerAnglesReadBack) {
  float p = 7, t = 7, c = 7;
  Init_Err_Geometry();
  Get_PhiTheChi(Get_Euler_Matrix(30, 40, 50, "D"), p, t, c, "D");
  EXPECT_NEAR(p, 30.0f, 1e-3f);
  EXPECT_NEAR(t, 40.0f, 1e-3f);
  EXPECT_NEAR(c, 50.0f, 1e-3f);
  // With theta at 0, phi and chi turn about the same axis and cannot be separated, so phi is set
  // to 0 and chi holds the whole turn.
  Get_PhiTheChi(Get_Rotation_Z(-30, "D"), p, t, c, "D");
  EXPECT_EQ(p, 0.0f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_NEAR(c, 30.0f, 1e-3f);  // the sign of a pure z rotation is lost
  EXPECT_FALSE(Err_Geometry);
  Mat3R twice = Identity;
  // Twice the identity is not orthogonal, so no angles describe it and the arguments keep their 7.
  for (int i = 0; i < 3; ++i) twice[i][i] = 2.0f;
  p = t = c = 7;
  Get_PhiTheChi(twice, p, t, c);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, PhiTheChi_Message);
  EXPECT_EQ(p, 7.0f);

  Init_Err_Geometry();
  float o = 7;
  Get_OmegaChiPhi(Identity, o, c, p);
  EXPECT_EQ(o, 0.0f);
  EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(p, 0.0f);
  // Om turns the opposite way to Get_Rotation_Z, so Get_OmegaChiPhi reads back Om(omega) Ry(chi)
  // Om(phi), whereas Get_PhiTheChi belongs to Rz Ry Rz.
  const Mat3R m = vdl::math3d::Mat_Mul(vdl::math3d::Mat_Mul(Om(20), Get_Rotation_Y(50, "D")), Om(70));
  Get_OmegaChiPhi(m, o, c, p, "D");
  EXPECT_NEAR(o, 20.0f, 1e-3f);
  EXPECT_NEAR(c, 50.0f, 1e-3f);
  EXPECT_NEAR(p, 70.0f, 1e-3f);
  Get_OmegaChiPhi(twice, o, c, p);
  EXPECT_EQ(Err_Geometry_Mess, OmegaChiPhi_Message);
}

TEST(Rotations, AngleAndAxis) {
  Vec3R axis{9, 9, 9};
  float angle = 9;
  Get_Angle_Axis(Identity, axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (Vec3R{0, 0, 0}));
  Get_Angle_Axis(Get_Rotation_Z(90, "D"), axis, angle);
  EXPECT_NEAR(angle, 90.0f, 1e-4f);
  EXPECT_NEAR(axis[2], -2.0f, 1e-6f);  // -2 sin(w) n
  // At 180 degrees sin(w) is 0 and -2 sin(w) n would vanish, so the axis comes in another form,
  // here of length sqrt(2). Callers that need a unit axis have to normalise it.
  Get_Angle_Axis({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_NEAR(angle, 180.0f, 1e-4f);
  EXPECT_NEAR(axis[2], 1.4142135f, 1e-6f);
  // No rotation: a diagonal element of -3 at "180 degrees" is reported
  // instead of giving an axis that is not a number.
  Init_Err_Geometry();
  axis = {9, 9, 9};
  Get_Angle_Axis({{{-3, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, axis, angle);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, Angle_Axis_Message);
  EXPECT_EQ(axis[0], 9.0f);
}

TEST(Rotations, VectorOntoVector) {
  Mat3R r{};
  Vec3R axis{};
  float angle = 5;
  Get_Rotation_V_To_U({1, 0, 0}, {2, 0, 0}, r, &axis, &angle);
  Expect_Matrix(r, Identity);
  EXPECT_EQ(angle, 0.0f);
  // For opposite vectors the result is minus the identity with determinant -1, so callers cannot
  // count on a proper rotation.
  Get_Rotation_V_To_U({1, 0, 0}, {-3, 0, 0}, r);
  Expect_Matrix(r, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});  // an inversion
  Get_Rotation_V_To_U({1, 0, 0}, {0, 1, 0}, r, &axis, &angle);
  Expect_Matrix(r, Get_Rotation_Z(90, "D"));
  EXPECT_EQ(axis, (Vec3R{0, 0, 1}));
  EXPECT_NEAR(angle, 90.0f, 1e-4f);
}

TEST(Rotations, OrientationOfThreePoints) {
  Init_Err_Geometry();
  float p = 7, t = 7, c = 7;
  Mat3R frame{};
  // Seen from the third point, the first lies along z and the second along x, so the frame is the
  // identity and the angles are 0.
  Get_Orientation_Angles({0, 0, 1}, {1, 0, 0}, {0, 0, 0}, Identity, p, t, c, &frame);
  Expect_Matrix(frame, Identity);
  EXPECT_EQ(p, 0.0f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_NEAR(c, 0.0f, 1e-6f);
  EXPECT_FALSE(Err_Geometry);
  // Coincident and collinear points are reported; nothing is written.
  p = 7;
  Get_Orientation_Angles({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, Identity, p, t, c, &frame);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, Orientation_Message);
  EXPECT_EQ(p, 7.0f);
  Init_Err_Geometry();
  // All three points lie on z and span no plane; frame still holds the identity from the first
  // call.
  Get_Orientation_Angles({0, 0, 1}, {0, 0, 2}, {0, 0, 0}, Identity, p, t, c, &frame);
  EXPECT_TRUE(Err_Geometry);
  Expect_Matrix(frame, Identity);
}

}  // namespace

namespace {

TEST(RotationXYZ, AxesAndOrthogonality) {
  using vdl::geometry::Get_Rotation_XYZ;
  auto near = [](const vdl::geometry::Mat3R& r, const vdl::geometry::Mat3R& want) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], want[i][j], 1e-6) << i << j;
  };
  near(Get_Rotation_XYZ({0, 0, 0}), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  near(Get_Rotation_XYZ({0, 0, 90}), {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  near(Get_Rotation_XYZ({90, 0, 0}), {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
  // Rz first: (30, 40, 50) is Rx(30) Ry(40) Rz(50), orthogonal, det +1.
  const auto r = Get_Rotation_XYZ({30, 40, 50});
  // Closed forms for four elements of Rx Ry Rz, with c1, c2, c3 the cosines of 30, 40 and 50
  // degrees. Another order of the factors would change them: r[0][2] is sin(40) alone only in this
  // one.
  const double c1 = std::cos(30 * M_PI / 180), s1 = std::sin(30 * M_PI / 180), c2 = std::cos(40 * M_PI / 180),
               s2 = std::sin(40 * M_PI / 180), c3 = std::cos(50 * M_PI / 180), s3 = std::sin(50 * M_PI / 180);
  EXPECT_NEAR(r[0][0], c2 * c3, 1e-6);
  EXPECT_NEAR(r[0][2], s2, 1e-6);
  EXPECT_NEAR(r[1][0], c1 * s3 + s1 * s2 * c3, 1e-6);
  EXPECT_NEAR(r[2][1], s1 * c3 + c1 * s2 * s3, 1e-6);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Multiplies columns i and j: 1 on the diagonal and 0 elsewhere means that the transpose is
      // the inverse.
      double d = 0;
      for (int k = 0; k < 3; ++k) d += static_cast<double>(r[k][i]) * r[k][j];
      EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-6);
    }
}

}  // namespace
