/*
 * Runs the math3d routines on literal inputs whose results can be worked out by hand, calling them
 * directly with no fixture. Integer and small whole-number results are compared exactly, while
 * results that pass through roots or trigonometry get a tolerance. The conversions are driven by
 * tables of cases that feed the float and the double routine with the same point. They depend on
 * the shared Math3D_Tolerance, so the test that changes it also resets it before going on.
 */
#include "vdl/math3d/vectors3d.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "vdl/math3d/internal.hpp"

namespace {

using namespace vdl::math3d;

constexpr double Pi = 3.141592653589793;

// The tolerance is absolute, so it suits matrices with elements near 1. EXPECT_NEAR does not stop
// the test, so one call reports every element that differs, numbered from 1.
template <typename T>
void Expect_Matrix_Near(const Mat3<T>& got, const Mat3<T>& want, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(got[i][j], want[i][j], tol) << "element " << i + 1 << "," << j + 1;
}

TEST(Products, CrossProductsOfEveryType) {
  EXPECT_EQ(Cross_Product_I({1, 0, 0}, {0, 1, 0}), (Vec3<int32_t>{0, 0, 1}));
  // Worked through: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
  EXPECT_EQ(Cross_Product_I({1, 2, 3}, {4, 5, 6}), (Vec3<int32_t>{-3, 6, -3}));
  EXPECT_EQ(Cross_Product_sp({1.5f, -2, 3}, {1.5f, -2, 3}), (Vec3<float>{0, 0, 0}));
  EXPECT_EQ(Cross_Product_dp({0, 1, 0}, {0, 0, 1}), (Vec3<double>{1, 0, 0}));
  // Complex factors are not conjugated: (i,0,0) x (0,i,0) = (0, 0, i*i).
  const Complex_sp i1(0, 1);
  EXPECT_EQ(Cross_Product_C({i1, 0, 0}, {0, i1, 0})[2], Complex_sp(-1, 0));
  const Complex_dp i2(0, 1);
  // (1+i)*i = i + i*i = -1 + i; conjugating either factor would give a different value.
  const auto w = Cross_Product_Cdp({Complex_dp(1, 1), 0, 0}, {0, i2, 0});
  EXPECT_EQ(w[2], Complex_dp(-1, 1));
  EXPECT_EQ(w[0], Complex_dp(0, 0));
}

TEST(Products, CrossProductMatrixActsOnBothSides) {
  const Vec3<float> v = {1, 2, 3}, w = {4, 5, 6};
  const Mat3<float> m = Cross_Product_Matrix_sp(v);
  EXPECT_EQ(m, (Mat3<float>{{{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}}}));
  // Both sums start from zero because the loops below only add to them.
  Vec3<float> row{}, col{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Row vector times matrix: row[0] = 4*0 + 5*(-3) + 6*2 = -3, the first component of v x w.
      // The product on the other side, in col, has the opposite sign.
      row[j] += w[i] * m[i][j];
      col[i] += m[i][j] * w[j];
    }
  EXPECT_EQ(row, Cross_Product_sp(v, w));
  EXPECT_EQ(col, Cross_Product_sp(w, v));
  EXPECT_EQ(Cross_Product_Matrix_I({1, 2, 3}), (Mat3<int32_t>{{{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}}}));
  EXPECT_EQ(Cross_Product_Matrix_dp({1, 2, 3})[2][1], -1.0);
  // With only the third component set, the two nonzero elements are v[2] at [0][1] and -v[2] at
  // [1][0], so a swapped sign or index shows up at once.
  const auto mc = Cross_Product_Matrix_C({0, 0, Complex_sp(1, -2)});
  EXPECT_EQ(mc[1][0], Complex_sp(-1, 2));
  EXPECT_EQ(mc[0][1], Complex_sp(1, -2));
  EXPECT_EQ(Cross_Product_Matrix_Cdp({0, Complex_dp(3, 4), 0})[0][2], Complex_dp(-3, -4));
}

TEST(Products, TensorProducts) {
  EXPECT_EQ(Tensor_Product_I({1, 2, 3}, {1, 0, -1}), (Mat3<int32_t>{{{1, 0, -1}, {2, 0, -2}, {3, 0, -3}}}));
  EXPECT_EQ(Tensor_Product_sp({1, 2, 3}, {1, 0, -1})[2][0], 3.0f);
  EXPECT_EQ(Tensor_Product_dp({0.5, 1, 1}, {4, 1, 1})[0][0], 2.0);
  // No conjugation: i times i.
  EXPECT_EQ(Tensor_Product_C({Complex_sp(0, 1), 0, 0}, {Complex_sp(0, 1), 0, 0})[0][0], Complex_sp(-1, 0));
  EXPECT_EQ(Tensor_Product_Cdp({0, Complex_dp(0, 1), 0}, {0, 0, Complex_dp(2, 0)})[1][2], Complex_dp(0, 2));
}

TEST(Products, DeterminantsAndTripleProducts) {
  const Mat3<int32_t> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(Determinant_I3(identity), 1);
  // The first two columns are equal, so the determinant is 0.
  EXPECT_EQ(Determinant_I3({{{1, 1, 3}, {2, 2, 5}, {7, 7, 1}}}), 0);
  // Expanded along the first column: 2*(3*(-2) - 5*4) + 1*(5*0 - (-1)*(-2)) + 0 = -52 - 2 = -54.
  EXPECT_EQ(Determinant_I3({{{2, -1, 0}, {1, 3, 4}, {0, 5, -2}}}), -54);
  EXPECT_FLOAT_EQ(Determinant_R3({{{2, -1, 0}, {1, 3, 4}, {0, 5, -2}}}), -54.0f);
  EXPECT_FLOAT_EQ(Determinant_R3({{{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 8}}}), 1.0f);
  EXPECT_EQ(Triple_Product_I({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
  // Exchanging the first two vectors of the right-handed set above flips the sign.
  EXPECT_EQ(Triple_Product_I({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1);
  EXPECT_FLOAT_EQ(Triple_Product_R({2, -1, 0}, {1, 3, 4}, {0, 5, -2}), -54.0f);
}

TEST(Products, IntegerResultsSaturateInsteadOfOverflowing) {
  // 65536 * 65536 is 2^32, twice the first value past INT32_MAX, so the result is clamped; the
  // exact variant below returns 2^32 itself.
  EXPECT_EQ(Determinant_I3({{{65536, 0, 0}, {0, 65536, 0}, {0, 0, 1}}}), INT32_MAX);
  EXPECT_EQ(Determinant_I3({{{65536, 0, 0}, {0, -65536, 0}, {0, 0, 1}}}), INT32_MIN);
  EXPECT_EQ(Determinant_I3_Exact({{{65536, 0, 0}, {0, 65536, 0}, {0, 0, 1}}}), __int128{1} << 32);
  EXPECT_EQ(Cross_Product_I({INT32_MAX, 0, 0}, {0, INT32_MAX, 0})[2], INT32_MAX);
  // Negating INT32_MIN gives 2^31, one more than INT32_MAX, so even this matrix, which multiplies
  // nothing, needs saturation.
  EXPECT_EQ(Cross_Product_Matrix_I({0, 0, INT32_MIN})[1][0], INT32_MAX);
  EXPECT_EQ(Tensor_Product_I({-70000, 0, 0}, {70000, 0, 0})[0][0], INT32_MIN);
  EXPECT_EQ(Triple_Product_I({INT32_MAX, 0, 0}, {0, 2, 0}, {0, 0, 2}), INT32_MAX);
}

TEST(Inverses, AdjugateOverDeterminantOrZero) {
  EXPECT_EQ(Inverse_3x3_sp({{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}}),
            (Mat3<float>{{{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}}}));
  vdl::math3d::Init_Err_Math3D();
  // The zero row makes the determinant 0. The zero matrix is the sole sign of that, since the
  // error flag is expected to stay false.
  EXPECT_EQ(Inverse_3x3_sp({{{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}}), Mat3<float>{});
  EXPECT_FALSE(Err_Math3D);
  // A full matrix times its inverse is the identity.
  const Mat3<double> m = {{{2, -1, 0}, {1, 3, 4}, {0, 5, -2}}};
  const Mat3<double> inv = Inverse_3x3_dp(m);
  Mat3<double> product{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) product[i][j] += m[i][k] * inv[k][j];
  Expect_Matrix_Near(product, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-15);
  // The cofactor is 3*(-2) - 4*5 = -26 and the determinant -54, so the signs cancel.
  EXPECT_DOUBLE_EQ(inv[0][0], 26.0 / 54);
  // Tiny but normal determinants are still inverted.
  EXPECT_EQ(Inverse_3x3_dp({{{1e-100, 0, 0}, {0, 1e-100, 0}, {0, 0, 1e-100}}})[0][0], 1e100);
  // The determinant would be 1e-330, which underflows to 0 in double, so the zero matrix comes
  // back although no diagonal element is zero.
  EXPECT_EQ(Inverse_3x3_dp({{{1e-110, 0, 0}, {0, 1e-110, 0}, {0, 0, 1e-110}}}), Mat3<double>{});
}

TEST(CartesianLength, LengthOfFractionalVector) {
  // Hexagonal cell a = b = 3, c = 5: |a + b| = 3 and |c| = 5.
  const float s = 3 * std::sqrt(3.0f) / 2;
  // The columns are the cell vectors: a = (3, 0, 0), b = (-1.5, s, 0), c = (0, 0, 5).
  const Mat3<float> m = {{{3, -1.5f, 0}, {0, s, 0}, {0, 0, 5}}};
  EXPECT_NEAR(Cartesian_Length(m, {1, 1, 0}), 3.0f, 1e-6);
  EXPECT_NEAR(Cartesian_Length(m, {0, 0, -1}), 5.0f, 1e-6);
  // a - b = (4.5, -s, 0), whose squared length is 20.25 + 6.75 = 27.
  EXPECT_NEAR(Cartesian_Length(m, {1, -1, 0}), 3 * std::sqrt(3.0f), 1e-5);
}

TEST(Conversions, CartesianToCylindrical) {
  struct Case {
    Vec3<float> xo;
    const char* mode;
    float r, phi, z;
  };
  // "Deg" and "d" select degrees by their first character, while "" and "x" fall back to radians.
  // In the last case both x and y are below the default tolerance of 1e-5, so phi is 0, yet r
  // still gets its true value sqrt(2 * 0.25e-10).
  const std::vector<Case> cases = {
      {{0, 0, 5}, "", 0, 0, 5},
      {{0, -2, 0}, "d", 2, -90, 0},
      {{-1, 0, 0}, "", 1, float(Pi), 0},
      {{-1, 0, 0}, "Deg", 1, 180, 0},
      {{1, 1, -2}, "x", std::sqrt(2.0f), float(Pi / 4), -2},
      {{0.5e-5f, -0.5e-5f, 1}, "D", std::sqrt(0.5e-10f), 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xo[0] << "," << c.xo[1] << "," << c.xo[2] << " mode " << c.mode);
    // No case expects -1 in these outputs, so a value that was not written fails the comparison.
    float r = -1, phi = -1, z = -1;
    Cartesian_To_Cylindrical_sp(c.xo, r, phi, z, c.mode);
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_FLOAT_EQ(phi, c.phi);
    EXPECT_FLOAT_EQ(z, c.z);
    double rd = -1, phid = -1, zd = -1;
    Cartesian_To_Cylindrical_dp({c.xo[0], c.xo[1], c.xo[2]}, rd, phid, zd, c.mode);
    // The expected values are floats, so the double results can match them no closer than float
    // rounding allows.
    EXPECT_NEAR(rd, c.r, 1e-6);
    EXPECT_NEAR(phid, c.phi, 1e-5);
  }
  float r, phi, z;
  // Both components, 0.05, now lie under the tolerance, so phi collapses to 0; after the reset the
  // same point gives pi/4. Leaving 0.1 in place would affect conversions run later in the same
  // process.
  Set_Math3D_Tolerance(0.1f);
  Cartesian_To_Cylindrical_sp({0.05f, 0.05f, 1}, r, phi, z);
  EXPECT_EQ(phi, 0.0f);
  Reset_Math3D_Tolerance();
  EXPECT_EQ(Math3D_Tolerance, 1.0e-5f);
  Cartesian_To_Cylindrical_sp({0.05f, 0.05f, 1}, r, phi, z);
  EXPECT_FLOAT_EQ(phi, float(Pi / 4));
}

TEST(Conversions, CartesianToSpherical) {
  struct Case {
    Vec3<float> xo;
    const char* mode;
    float r, theta, phi;
  };
  // "radians" contains a d, but not in first place, so it means radians. For (0, -1, -1) the
  // cosine is -1/sqrt(2), giving theta = 135 degrees, and atan2(-1, 0) gives phi = -90.
  const std::vector<Case> cases = {
      {{0, 0, 0}, "D", 0, 0, 0},
      {{0, 0, -3}, "", 3, float(Pi), 0},
      {{1, 1, 0}, "D", std::sqrt(2.0f), 90, 45},
      {{1.0e-7f, 0, 1}, "", 1, 1.0e-7f, 0},  // theta within the tolerance of 0: phi = 0
      {{0, -1, -1}, "deg", std::sqrt(2.0f), 135, -90},
      {{-1, 0, 1}, "radians", std::sqrt(2.0f), float(Pi / 4), float(Pi)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xo[0] << "," << c.xo[1] << "," << c.xo[2] << " mode " << c.mode);
    float r = -1, theta = -1, phi = -1;
    Cartesian_To_Spherical_sp(c.xo, r, theta, phi, c.mode);
    EXPECT_FLOAT_EQ(r, c.r);
    // An absolute bound is needed here: for x = 1e-7 and z = 1 the float cosine rounds to 1 and
    // theta comes out as 0 instead of 1e-7.
    EXPECT_NEAR(theta, c.theta, 1e-5);
    EXPECT_FLOAT_EQ(phi, c.phi);
    double rd = -1, thetad = -1, phid = -1;
    Cartesian_To_Spherical_dp({c.xo[0], c.xo[1], c.xo[2]}, rd, thetad, phid, c.mode);
    EXPECT_NEAR(rd, c.r, 1e-6);
    EXPECT_NEAR(thetad, c.theta, 1e-5);
    EXPECT_NEAR(phid, c.phi, 1e-5);
  }
}

TEST(Conversions, ToCartesianAndBack) {
  Vec3<float> xo{};
  Spherical_To_Cartesian_sp(2, 90, 90, xo, "D");
  EXPECT_NEAR(xo[0], 0, 1e-6);
  EXPECT_NEAR(xo[1], 2, 1e-6);
  EXPECT_NEAR(xo[2], 0, 1e-6);
  // z is passed through without arithmetic, which is why it can be compared exactly while x and y
  // cannot.
  Cylindrical_To_Cartesian_sp(2, 180, -1, xo, "d");
  EXPECT_NEAR(xo[0], -2, 1e-6);
  EXPECT_NEAR(xo[1], 0, 1e-6);
  EXPECT_EQ(xo[2], -1.0f);
  Cylindrical_To_Cartesian_sp(2, float(Pi / 2), 0, xo);
  EXPECT_NEAR(xo[1], 2, 1e-6);

  const Vec3<double> p = {0.3, -1.2, 2.5};
  double r, theta, phi, z;
  Vec3<double> back{};
  // The way there and the way back must use the same mode. The spherical round trip runs in
  // degrees and the cylindrical one in radians, so both paths are covered.
  Cartesian_To_Spherical_dp(p, r, theta, phi, "D");
  Spherical_To_Cartesian_dp(r, theta, phi, back, "D");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-14);
  Cartesian_To_Cylindrical_dp(p, r, phi, z);
  Cylindrical_To_Cartesian_dp(r, phi, z, back);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-14);
}

}  // namespace

namespace {

using namespace vdl::math3d;

TEST(Rotations, QuarterTurnsAboutEachAxis) {
  struct Case {
    // A function pointer lets one table cover the three axes, which share a signature.
    Vec3<float> (*rotate)(const Vec3<float>&, float);
    Vec3<float> v;
    float angle;
    Vec3<float> want;
  };
  // A positive quarter turn takes x to y about z, y to z about x, and z to x about y. Hence 30
  // degrees about y sends (1, 7, 0) to (cos 30, 7, -sin 30).
  const Case cases[] = {
      {Rotate_About_Z, {1, 0, 0}, 90, {0, 1, 0}},    {Rotate_About_X, {0, 1, 0}, 90, {0, 0, 1}},
      {Rotate_About_Y, {0, 0, 1}, 90, {1, 0, 0}},    {Rotate_About_Z, {1, 2, 3}, -90, {2, -1, 3}},
      {Rotate_About_X, {5, 1, 1}, 180, {5, -1, -1}}, {Rotate_About_Y, {1, 7, 0}, 30, {0.8660254f, 7, -0.5f}},
  };
  for (const auto& c : cases) {
    const Vec3<float> got = c.rotate(c.v, c.angle);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[k], c.want[k], 1e-6) << "angle " << c.angle << " component " << k + 1;
  }
  // The component along the axis is copied unchanged.
  EXPECT_EQ(Rotate_About_Z({0.1f, 0.2f, 0.3f}, 33)[2], 0.3f);
}

}  // namespace
