/*
 * Runs the cubic-spline routines against reference results read from a fixture, then against small
 * tables that can be worked by hand. The second derivatives y2 have to be filled first, by
 * Spline_D2 or Spline_D2_Flat, because Spline_Value and First_Derivative take them as input. The
 * smoothing test covers both ways of calling Smooth_Data, in place and into a separate output.
 */
#include "vdl/numerics/splines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vdl/numerics/tests/fixture_tokens.hpp"

namespace vdl::numerics {
namespace {

using F = std::vector<float>;

F To_Float(const std::vector<double>& v) { return F(v.begin(), v.end()); }

// Natural, clamped and chord-end splines against an independent cubic-spline
// implementation, values inside and outside the table and the derivative curve.
TEST(Splines, MatchReferenceSplines) {
  testing::Tokens t("splines.txt");
  std::string word;
  int cases = 0;
  while (t.Next_Word(word)) {
    ASSERT_EQ(word, "spline");
    std::string kind;
    t.Next_Word(kind);
    const int n = t.Count();
    // Declarators in one declaration are initialised left to right, so the tokens are taken as s1,
    // then sn; x before y and yp before d1_ref rely on the same rule. The slopes are read for the
    // flat kind too, which keeps the token stream in step.
    const float s1 = static_cast<float>(t.Number()), sn = static_cast<float>(t.Number());
    const F x = To_Float(t.Numbers(n)), y = To_Float(t.Numbers(n));
    t.Next_Word(word);
    const int k = t.Count();
    const F xp = To_Float(t.Numbers(k));
    const std::vector<double> yp = t.Numbers(k), d1_ref = t.Numbers(n);

    // The filler makes an entry that the spline routine leaves unwritten show up in the
    // comparisons.
    F y2(static_cast<std::size_t>(n), -99.0f);
    if (kind == "flat")
      Spline_D2_Flat(x, y, n, y2);
    else
      Spline_D2(x, y, n, s1, sn, y2);
    for (int i = 0; i < k; ++i) {
      float v = 0.0f;
      Spline_Value(x, y, y2, n, xp[static_cast<std::size_t>(i)], v);
      // The margin is absolute near zero and relative for large values: a reference of 99 allows
      // 2e-5 * 100 = 0.002.
      EXPECT_NEAR(v, yp[static_cast<std::size_t>(i)],
                  2e-5 * (1.0 + std::fabs(yp[static_cast<std::size_t>(i)])))
          << kind << " n=" << n << " at " << xp[static_cast<std::size_t>(i)];
    }
    F d1(static_cast<std::size_t>(n));
    First_Derivative(x, y, n, y2, d1);
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(d1[static_cast<std::size_t>(i)], d1_ref[static_cast<std::size_t>(i)],
                  2e-4 * (1.0 + std::fabs(d1_ref[static_cast<std::size_t>(i)])))
          << kind << " n=" << n << " point " << i;
    ++cases;
  }
  // Without this count an empty fixture would pass, since the loop would compare nothing.
  EXPECT_EQ(cases, 5);
}

TEST(Splines, StraightLineAndEndConditions) {
  const F x{0.0f, 1.0f, 3.0f, 4.0f}, y{1.0f, 3.0f, 7.0f, 9.0f};  // y = 2x + 1
  F y2(4, -1.0f), y2f(4, -1.0f), d1(4);
  // Both end slopes exceed 1e30, which selects natural ends. Every chord has slope 2, so zero
  // second derivatives solve the system.
  Spline_D2(x, y, 4, 9.9e32f, 9.9e32f, y2);
  Spline_D2_Flat(x, y, 4, y2f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(y2[static_cast<std::size_t>(i)], 0.0f);
    EXPECT_FLOAT_EQ(y2f[static_cast<std::size_t>(i)], 0.0f);
  }
  First_Derivative(x, y, 4, y2, d1);
  for (float d : d1) EXPECT_FLOAT_EQ(d, 2.0f);

  // Knots are reproduced, the last one included; outside, the end cubics extend.
  const F xc{0.0f, 1.0f, 2.0f, 3.0f}, yc{0.0f, 1.0f, 0.0f, 2.0f};
  F y2c(4);
  Spline_D2(xc, yc, 4, 9.9e32f, 9.9e32f, y2c);
  for (int i = 0; i < 4; ++i) {
    float v = -1.0f;
    Spline_Value(xc, yc, y2c, 4, xc[static_cast<std::size_t>(i)], v);
    EXPECT_FLOAT_EQ(v, yc[static_cast<std::size_t>(i)]);
  }
  // Only a slope strictly above 1e30 is natural.
  F y2s(4);
  Spline_D2(xc, yc, 4, 1.0e30f, 9.9e32f, y2s);
  // 1e30 itself is taken as a prescribed slope and bends the first end, where the natural fit y2c
  // has zero.
  EXPECT_NE(y2s[0], 0.0f);
  EXPECT_FLOAT_EQ(y2c[0], 0.0f);

  // Two points, natural: linear interpolation.
  const F x2{1.0f, 3.0f}, yy2{2.0f, 6.0f};
  F z2(2, 5.0f);
  Spline_D2(x2, yy2, 2, 9.9e32f, 9.9e32f, z2);
  EXPECT_EQ(z2, F({0.0f, 0.0f}));
  float v = 0.0f;
  Spline_Value(x2, yy2, z2, 2, 2.5f, v);
  EXPECT_FLOAT_EQ(v, 5.0f);
}

TEST(Splines, EqualAbscissaeStayFinite) {
  // Repeated abscissae make intervals of zero width, at 1 with a jump in y and at 2 without, where
  // a plain divided difference would divide by zero.
  const F x{0.0f, 1.0f, 1.0f, 2.0f, 2.0f}, y{0.0f, 1.0f, 1.5f, 0.5f, 0.5f};
  F y2(5), d1(5);
  Spline_D2(x, y, 5, 0.0f, 0.0f, y2);
  for (float v : y2) EXPECT_TRUE(std::isfinite(v));
  Spline_D2_Flat(x, y, 5, y2);
  for (float v : y2) EXPECT_TRUE(std::isfinite(v));
  First_Derivative(x, y, 5, y2, d1);
  for (float v : d1) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(d1[4], 0.0f);  // the last step is zero
  for (float xp : {-1.0f, 0.5f, 1.0f, 2.0f, 3.0f}) {
    float v = 0.0f;
    Spline_Value(x, y, y2, 5, xp, v);
    EXPECT_TRUE(std::isfinite(v)) << xp;
  }
}

TEST(SmoothData, WeightsEndsAndPasses) {
  F y{1, 2, 3, 4, 5, 6, 7, 8};
  Smooth_Data(y, 8, 1);
  // Neighbours at distance 1, 2 and 3 weigh 10, 5 and 1, divided by the sum of the weights
  // present. The first point gives (10*2 + 5*3 + 4) / 16 = 39/16, the second (10*(1+3) + 5*4 + 5)
  // / 26 = 65/26.
  const F expected{39.0f / 16, 65.0f / 26, 96.0f / 31, 4, 5, 183.0f / 31, 169.0f / 26, 105.0f / 16};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(y[i], expected[i]) << i;

  F c(7, 3.5f);
  Smooth_Data(c, 7, 4);
  for (float v : c) EXPECT_FLOAT_EQ(v, 3.5f);

  // Into ys: y unchanged, one pass whatever the count; passes = 0 writes nothing.
  const F spike{0, 0, 0, 16, 0, 0, 0, 0, 0};
  F ys1(9), ys3(9), untouched(9, -1.0f);
  Smooth_Data(spike, 9, 1, ys1);
  Smooth_Data(spike, 9, 3, ys3);
  Smooth_Data(spike, 9, 0, untouched);
  EXPECT_EQ(ys1, ys3);
  EXPECT_EQ(untouched, F(9, -1.0f));
  EXPECT_FLOAT_EQ(ys1[3], 0.0f);  // the point itself has no weight
  EXPECT_FLOAT_EQ(ys1[4], 5.0f);  // 10 * 16 / 32 inside
  EXPECT_FLOAT_EQ(ys1[2], 160.0f / 31);
  EXPECT_FLOAT_EQ(ys1[0], 1.0f);  // 1 * 16 / 16

  // In place the passes compound.
  F twice = spike;
  Smooth_Data(twice, 9, 2);
  EXPECT_NE(twice, ys1);
  // The second pass reads the output of the first, so two passes in place equal one more pass over
  // ys1.
  F again = ys1;
  Smooth_Data(again, 9, 1);
  EXPECT_EQ(twice, again);

  // Six points: front formulas for the first three, mirrored ones for the rest.
  F six{1, 2, 3, 4, 5, 6};
  Smooth_Data(six, 6, 1);
  EXPECT_FLOAT_EQ(six[2], 96.0f / 31);
  EXPECT_FLOAT_EQ(six[3], 121.0f / 31);  // (10*(5+3) + 5*(6+2) + 1) / 31
  EXPECT_FLOAT_EQ(six[5], 73.0f / 16);   // (10*5 + 5*4 + 3) / 16
}

}  // namespace
}  // namespace vdl::numerics
