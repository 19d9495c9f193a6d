/*
 * Checks the vector and small-matrix helpers, mostly on inputs whose results can be worked by
 * hand. Index searches return one-based positions, so an expected 2 means the element at C++ index
 * 1. Several cases pin down the replies to unusual input, such as NaN, empty lists, unequal sizes
 * and counts that differ from the extents. Output arguments are often preset to a value that
 * differs from the expected one, so that a missing write is noticed.
 */
#include "vdl/numerics/vectors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace vdl::numerics {
namespace {

using VR = std::vector<float>;
using VI = std::vector<int32_t>;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(Norm2Scaled, NoOverflowOrUnderflowOfSquares) {
  EXPECT_FLOAT_EQ(Norm2_Scaled(2, VR{3.0f, 4.0f}), 5.0f);
  // The squares, 9e40 and 1.6e41, exceed the float range of about 3.4e38, so a plain sum of
  // squares would give infinity.
  EXPECT_FLOAT_EQ(Norm2_Scaled(2, VR{3.0e20f, 4.0e20f}), 5.0e20f);
  // Here the squares, near 1e-49, lie below the smallest float and would all become zero.
  EXPECT_FLOAT_EQ(Norm2_Scaled(2, VR{3.0e-25f, 4.0e-25f}), 5.0e-25f);
  // Large, intermediate and small components together.
  EXPECT_FLOAT_EQ(Norm2_Scaled(3, VR{1.0e20f, 1.0f, 1.0e-25f}), 1.0e20f);
  EXPECT_FLOAT_EQ(Norm2_Scaled(3, VR{3.0e-25f, 2.0f, 4.0e-25f}), 2.0f);
  EXPECT_EQ(Norm2_Scaled(0, VR{3.0f}), 0.0f);
  EXPECT_EQ(Norm2_Scaled(3, VR{0.0f, 0.0f, 0.0f}), 0.0f);
  // Including the 4 would give 5, so the result 3 proves that the count is respected.
  EXPECT_FLOAT_EQ(Norm2_Scaled(1, VR{3.0f, 4.0f}), 3.0f);  // leading n only
}

TEST(IndexOfExtreme, FirstOfEqualsAndNaNNeverSelected) {
  EXPECT_EQ(Index_Of_Max_I(VI{1, 5, 5, 2}), 2);
  EXPECT_EQ(Index_Of_Min_I(VI{4, -1, 3, -1}), 2);
  EXPECT_EQ(Index_Of_Min_R(VR{3.0f, 1.0f, 1.0f}), 2);
  EXPECT_EQ(Index_Of_Max_R(VR{1.0f, 7.0f, 2.0f}), 2);
  // An empty list also yields 1, so this result alone does not show that an element exists.
  EXPECT_EQ(Index_Of_Max_I(VI{}), 1);
  EXPECT_EQ(Index_Of_Min_R(VR{}), 1);
  // A NaN in front must not become the starting candidate, as no later value would compare greater
  // than it.
  EXPECT_EQ(Index_Of_Max_R(VR{NaN, 2.0f, 3.0f}), 3);
  EXPECT_EQ(Index_Of_Min_R(VR{NaN, 2.0f, NaN, 1.0f}), 4);
  // With nothing comparable the result is the same 1 as for an empty list.
  EXPECT_EQ(Index_Of_Max_R(VR{NaN, NaN}), 1);
}

TEST(BisectIndex, PositionsAndTies) {
  const VR a{1.0f, 2.0f, 3.0f, 4.0f};
  struct Case {
    float x;
    int32_t j;
  };
  // Inside the table j satisfies a(j) < x <= a(j+1) in one-based terms, so a tie belongs to the
  // interval below: 3.0 gives 2. Values up to the first entry give 1, and values from the last
  // entry upwards give n, which is why 4.0 jumps to 4.
  const Case cases[] = {{0.5f, 1}, {1.0f, 1}, {1.5f, 1}, {2.0f, 1}, {2.5f, 2},
                        {3.0f, 2}, {3.7f, 3}, {4.0f, 4}, {9.0f, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(Bisect_Index_R(a, 4, c.x), c.j) << c.x;
    EXPECT_EQ(Bisect_Index_R_Full(a, c.x), c.j) << c.x;
  }
  const VI ai{10, 20, 30, 40, 50};
  EXPECT_EQ(Bisect_Index_I(ai, 5, 30), 2);
  EXPECT_EQ(Bisect_Index_I(ai, 5, 31), 3);
  // Only 10, 20 and 30 are searched, and 45 lies above the last of them.
  EXPECT_EQ(Bisect_Index_I(ai, 3, 45), 3);  // only the leading n entries
  EXPECT_EQ(Bisect_Index_I_Full(ai, 49), 4);
  // A descending table is decided by the end tests.
  EXPECT_EQ(Bisect_Index_R(VR{4.0f, 3.0f, 2.0f}, 3, 3.5f), 1);
  // 3.5 satisfies both end tests, being below 4 and above 2, and its result of 1 shows that the
  // low end is decided first. 4.5 fails that test and gets n from the high end.
  EXPECT_EQ(Bisect_Index_R(VR{4.0f, 3.0f, 2.0f}, 3, 4.5f), 3);
  // No table or no comparable value: no position.
  EXPECT_EQ(Bisect_Index_R(VR{}, 0, 1.0f), 0);
  EXPECT_EQ(Bisect_Index_R(a, 4, NaN), 0);
}

TEST(ReduceMod1, FractionalPartOfShiftedValue) {
  const VR y = Reduce_Mod1(VR{0.25f, -0.25f, 1.0f, -3.5f, -10.25f});
  // The fractional part keeps the sign of the shifted value, so the result is in [0, 1) only while
  // the shift makes the value non-negative: -3.5 gives 0.5, but -10.25 remains negative and gives
  // -0.25.
  const VR expected{0.25f, 0.75f, 0.0f, 0.5f, -0.25f};
  ASSERT_EQ(y.size(), expected.size());
  for (std::size_t i = 0; i < y.size(); ++i) EXPECT_FLOAT_EQ(y[i], expected[i]) << i;
}

TEST(Metric, NormsScalarsAndSizeMismatch) {
  const auto id2 = Array2_R::Identity(2);
  EXPECT_FLOAT_EQ(Metric_Norm_R(VR{3.0f, 4.0f}, id2), 5.0f);
  EXPECT_FLOAT_EQ(Metric_Norm_I(VI{3, 4}, id2), 5.0f);
  EXPECT_FLOAT_EQ(Metric_Scalar_I(VI{1, 2}, VI{3, 4}, id2), 11.0f);
  // A non-symmetric G shows which side is multiplied: h1.(G h2).
  const auto g = Array2_R::From_Rows({{1.0f, 2.0f}, {0.0f, 1.0f}});
  // G h2 is the second column (2, 1), whose product with (1, 0) is 2; multiplying from the other
  // side would give 0.
  EXPECT_FLOAT_EQ(Metric_Scalar_R(VR{1.0f, 0.0f}, VR{0.0f, 1.0f}, g), 2.0f);
  EXPECT_FLOAT_EQ(Metric_Scalar_R(VR{0.0f, 1.0f}, VR{1.0f, 0.0f}, g), 0.0f);
  // A square that happens to equal the mismatch value is still rooted.
  EXPECT_EQ(Metric_Norm_R(VR{0x1p-63f}, Array2_R::Identity(1)), 0x1p-63f);
  // This is 2^-126, the smallest normal float, returned when sizes do not fit. The norm of 0x1p-63
  // above has exactly this square, so a mismatch has to be told from the sizes and not from the
  // value.
  const float tiny = 1.1754944e-38f;
  EXPECT_EQ(Metric_Norm_R(VR{1.0f, 2.0f, 3.0f}, id2), tiny);
  EXPECT_EQ(Metric_Norm_I(VI{1, 2, 3}, id2), tiny);
  EXPECT_EQ(Metric_Scalar_I(VI{1, 2}, VI{1, 2, 3}, id2), tiny);
  EXPECT_EQ(Metric_Scalar_R(VR{1.0f, 2.0f}, VR{1.0f, 2.0f}, Array2_R(2, 3)), tiny);
}

TEST(Triangles, CopyOverCommonBlockOnly) {
  const auto a = Array2_R::From_Rows({{1.0f, 2.0f}, {3.0f, 4.0f}});
  // The requested size exceeds the source, so the third row and column have nothing to copy and
  // stay zero.
  const auto u = Upper_Triangle_R(a, 3);
  const auto expected_u = Array2_R::From_Rows({{1.0f, 2.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
  EXPECT_EQ(u.rows, 3);
  EXPECT_EQ(u.data, expected_u.data);
  const auto l = Lower_Triangle_R(a, 2);
  EXPECT_EQ(l.data, (Array2_R::From_Rows({{1.0f, 0.0f}, {3.0f, 4.0f}}).data));
  const auto ai = Array2_I::From_Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  EXPECT_EQ(Upper_Triangle_I(ai, 2).data, (Array2_I::From_Rows({{1, 2}, {0, 5}}).data));
  EXPECT_EQ(Lower_Triangle_I(ai, 3).data, (Array2_I::From_Rows({{1, 0, 0}, {4, 5, 0}, {7, 8, 9}}).data));
}

TEST(Traces, OverShorterDimension) {
  // Two rows limit the diagonal to 1 + 5.
  EXPECT_EQ(Trace_I(Array2_I::From_Rows({{1, 2, 3}, {4, 5, 6}})), 6);
  EXPECT_FLOAT_EQ(Trace_R(Array2_R::From_Rows({{1.5f, 9.0f}, {9.0f, 2.0f}, {9.0f, 9.0f}})), 3.5f);
  EXPECT_EQ(Trace_R(Array2_R()), 0.0f);
  const auto c = Array2_C::From_Rows({{{1.0f, 2.0f}, {5.0f, 5.0f}}, {{5.0f, 5.0f}, {3.0f, -1.0f}}});
  EXPECT_EQ(Trace_C(c), std::complex<float>(4.0f, 1.0f));
  EXPECT_EQ(Trace_I(Array2_I::From_Rows({{INT32_MAX, 0}, {0, 5}})), INT32_MAX);  // saturates
}

TEST(PolarAngle, QuadrantsThresholdsAndDegrees) {
  constexpr double pi = 3.141592653589793;
  double a = 1.0;
  // The first argument is the y component, as in atan2, so (0, -1) points along negative x.
  Polar_Angle_dp(0.0, -1.0, a);
  EXPECT_DOUBLE_EQ(a, pi);
  Polar_Angle_dp(-1.0, 0.0, a);
  EXPECT_DOUBLE_EQ(a, -pi / 2);
  Polar_Angle_dp(5.0e-6, 5.0e-6, a, true);
  // Both components fall below the threshold, so the direction counts as undefined and 0 is stored
  // instead of 45 degrees.
  EXPECT_EQ(a, 0.0);
  Polar_Angle_dp(1.0, 5.0e-6, a);
  // A small x alone is treated as zero, which gives exactly pi/2; atan2 would return about 5e-6
  // less.
  EXPECT_EQ(a, pi / 2);
  Polar_Angle_dp(-1.0, -std::sqrt(3.0), a, true);
  EXPECT_NEAR(a, -150.0, 1e-12);
  Polar_Angle_dp(2.0, 1.0, a);
  EXPECT_NEAR(a, std::atan2(2.0, 1.0), 1e-15);
  float s = 0.0f;
  Polar_Angle_sp(1.0f, 1.0f, s, true);
  EXPECT_FLOAT_EQ(s, 45.0f);
  Polar_Angle_sp(-1.0f, -1.0f, s);
  EXPECT_FLOAT_EQ(s, static_cast<float>(-3 * pi / 4));
  Polar_Angle_sp(0.0f, 0.0f, s, true);
  EXPECT_EQ(s, 0.0f);
}

TEST(MedianValue, OddEvenTiesAndSmallCounts) {
  struct Case {
    VR a;
    int32_t n;
    float median;
  };
  // An even count averages the two middle values: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. One value
  // is its own median, and a count of zero stores 0.
  const Case cases[] = {
      {{5, 1, 3}, 3, 3.0f},
      {{4, 1, 3, 2}, 4, 2.5f},
      {{2, 2, 2, 9}, 4, 2.0f},
      {{7, 3}, 2, 5.0f},
      {{7}, 1, 7.0f},
      {{7}, 0, 0.0f},
      {{9, 1, 8, 2, 7, 3, 6, 4, 5}, 9, 5.0f},
      {{9, 1, 8, 2, 7, 3, 6, 4, 5, 0}, 10, 4.5f},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 8, 4.5f},
      {{3, 3, 1, 1, 3, 1, 3}, 7, 3.0f},
      {{5, 4, 1, 100}, 3, 4.0f},  // only the leading n values
  };
  for (const auto& c : cases) {
    // The routine may reorder its argument, so it works on a copy of the table entry.
    VR a = c.a;
    float m = -1.0f;
    Median_Value(a, c.n, m);
    EXPECT_FLOAT_EQ(m, c.median) << "n=" << c.n;
  }
}

TEST(MedianValue, MatchesSortedMiddleOnPseudoRandomLists) {
  // The fixed start value makes every run test the same lists, and unsigned arithmetic wraps by
  // definition.
  uint32_t state = 12345u;
  for (int n = 3; n < 60; ++n) {
    VR a(static_cast<std::size_t>(n));
    for (auto& v : a) {
      state = state * 1664525u + 1013904223u;
      // The top four bits give 16 possible values, so lists longer than 16 are certain to contain
      // ties.
      v = static_cast<float>(state >> 28);  // many ties
    }
    VR sorted = a;
    std::sort(sorted.begin(), sorted.end());
    // The values are small whole numbers, so their halved sum is exact in float and the result can
    // be compared with EXPECT_EQ.
    const float expected = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) * 0.5f;
    float m = 0.0f;
    Median_Value(a, n, m);
    EXPECT_EQ(m, expected) << n;
    // The order left by the selection is unspecified, so both lists are sorted before checking
    // that they hold the same values.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, sorted) << "values lost in the reordering, n=" << n;
  }
}

TEST(Swaps, PlainAndMasked) {
  VR a{1, 2, 3}, b{4, 5, 6};
  const std::array<bool, 3> mask{true, false, true};
  Swap_Masked_Vector_R(a, b, mask);
  EXPECT_EQ(a, (VR{4, 2, 6}));
  EXPECT_EQ(b, (VR{1, 5, 3}));
  Swap_Vector_R(a, b);
  EXPECT_EQ(a, (VR{1, 5, 3}));
  VI ia{1, 2}, ib{3, 4, 5};
  Swap_Vector_I(ia, ib);  // unequal lengths: nothing moves
  EXPECT_EQ(ia, (VI{1, 2}));

  auto ma = Array2_R::From_Rows({{1, 2}, {3, 4}});
  auto mb = Array2_R::From_Rows({{5, 6}, {7, 8}});
  // The mask starts out all false, so only the two off-diagonal entries set below are exchanged.
  Logical_Matrix mm(2, 2);
  mm(0, 1) = 1;
  mm(1, 0) = 1;
  Swap_Masked_Matrix_R(ma, mb, mm);
  EXPECT_EQ(ma.data, (Array2_R::From_Rows({{1, 6}, {7, 4}}).data));
  EXPECT_EQ(mb.data, (Array2_R::From_Rows({{5, 2}, {3, 8}}).data));
  Swap_Matrix_R(ma, mb);
  EXPECT_EQ(ma.data, (Array2_R::From_Rows({{5, 2}, {3, 8}}).data));

  float x = 1, y = 2;
  Swap_Masked_R(x, y, false);
  EXPECT_EQ(x, 1.0f);
  Swap_Masked_R(x, y, true);
  EXPECT_EQ(x, 2.0f);
  std::complex<float> c1{1, 2}, c2{3, 4};
  Swap_C(c1, c2);
  EXPECT_EQ(c1, std::complex<float>(3, 4));
}

TEST(PointsOnLine2D, SegmentsOfEachKind) {
  struct Case {
    Point2 p1, p2;
    int32_t n;
    std::vector<Point2> expected;
  };
  // The n points include both ends, so the step is the difference over n - 1: from (-1, 2) to (2,
  // -4) with n = 4 it is (1, -2).
  const Case cases[] = {
      {{0, 0}, {3, 0}, 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{3, 1}, {0, 1}, 4, {{3, 1}, {2, 1}, {1, 1}, {0, 1}}},
      {{0, 0}, {0, -2}, 3, {{0, 0}, {0, -1}, {0, -2}}},
      {{0, 0}, {3, 4}, 3, {{0, 0}, {1.5f, 2}, {3, 4}}},
      {{3, 4}, {0, 0}, 3, {{3, 4}, {1.5f, 2}, {0, 0}}},
      {{-1, 2}, {2, -4}, 4, {{-1, 2}, {0, 0}, {1, -2}, {2, -4}}},
      {{1, 1}, {2, 2}, 2, {{1, 1}, {2, 2}}},
  };
  for (const auto& c : cases) {
    // The six columns start at 7, so those past n have to be set to zero by the routine.
    Array2_R pts(2, 6, 7.0f);
    Points_On_Line2D(c.p1, c.p2, c.n, pts);
    for (int32_t k = 0; k < pts.cols; ++k) {
      const Point2 e = k < c.n ? c.expected[static_cast<std::size_t>(k)] : Point2{};
      EXPECT_NEAR(pts(0, k), e.x, 2e-6) << "n=" << c.n << " k=" << k;
      EXPECT_NEAR(pts(1, k), e.y, 2e-6) << "n=" << c.n << " k=" << k;
    }
  }
  // Degenerate input leaves the whole array zero.
  for (int32_t n : {1, 3}) {
    Array2_R pts(2, 4, 7.0f);
    // One point leaves no interval to divide, and equal end points give no direction.
    Points_On_Line2D({1, 1}, n == 1 ? Point2{5, 5} : Point2{1, 1}, n, pts);
    for (float v : pts.data) EXPECT_EQ(v, 0.0f);
  }
}

}  // namespace
}  // namespace vdl::numerics
