/*
 * Checks the tolerance-based comparisons, the limit test and the integer factor routines, as well
 * as the prime table the last group searches. The tolerance is shared state: tests that depend on
 * its default reset it first, and the test that changes it resets it before leaving. Integer
 * proportionality depends on it too, because its ratio is a float.
 */
#include "vdl/numerics/tolerance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vdl/numerics/primes.hpp"
#include "vdl/numerics/state.hpp"

namespace vdl::numerics {
namespace {

using V = std::vector<int32_t>;

TEST(PrimeTable, AscendingFirstThousandPrimes) {
  EXPECT_EQ(Prime_Table[0], 2);
  EXPECT_EQ(Prime_Table[999], 7919);
  EXPECT_EQ(Prime_Table[998], 7907);
  // Ascending distinct primes that reach 7919, the thousandth prime, at index 999 cannot skip one.
  // Trial divisors stop at the square root, so the largest tried is 88, as 89 * 89 = 7921.
  for (std::size_t i = 1; i < Prime_Table.size(); ++i) {
    const int32_t p = Prime_Table[i];
    ASSERT_GT(p, Prime_Table[i - 1]);
    for (int32_t d = 2; d * d <= p; ++d) ASSERT_NE(p % d, 0) << p;
  }
}

TEST(SameVectorMatrix, ToleranceBoundaryPassesAndCountsCut) {
  Reset_Numerics_Tolerance();
  // 0.25 and 0.5 are exact, so the deviation is exactly the tolerance.
  Set_Numerics_Tolerance(0.25f);
  std::vector<float> a{1.0f, 2.0f}, b{1.25f, 2.0f}, c{1.5f, 2.0f};
  EXPECT_TRUE(Same_Vector_R(a, b, 2));
  EXPECT_FALSE(Same_Vector_R(a, c, 2));
  // A count of zero compares nothing and therefore reports equality.
  EXPECT_TRUE(Same_Vector_R(a, c, 0));
  Array2_R ma = Array2_R::From_Rows({{1, 2}, {3, 4}});
  Array2_R mb = Array2_R::From_Rows({{1, 2}, {3, 4.25f}});
  Array2_R mc = Array2_R::From_Rows({{1, 2}, {3, 4.5f}});
  EXPECT_TRUE(Same_Matrix_R(ma, mb, 2));
  EXPECT_FALSE(Same_Matrix_R(ma, mc, 2));
  // Only the leading 1x1 block is compared, and the differing entry lies outside it.
  EXPECT_TRUE(Same_Matrix_R(ma, mc, 1));
  Reset_Numerics_Tolerance();

  EXPECT_TRUE(Same_Vector_I(V{1, 2, 3}, V{1, 2, 4}, 2));
  EXPECT_FALSE(Same_Vector_I(V{1, 2, 3}, V{1, 2, 4}, 3));
  EXPECT_TRUE(Same_Vector_I(V{1, 2}, V{1, 2}, 99));  // cut to the extents
  Array2_I ia = Array2_I::From_Rows({{1, 2}, {3, 4}});
  Array2_I ib = Array2_I::From_Rows({{1, 0}, {3, 4}});
  EXPECT_FALSE(Same_Matrix_I(ia, ib, 2));
  EXPECT_TRUE(Same_Matrix_I(ia, ib, 0));
}

TEST(AreProportional, FirstSignificantIndexAndRatio) {
  Reset_Numerics_Tolerance();
  EXPECT_TRUE(Are_Proportional_I(V{0, 2, 4}, V{0, 1, 2}, 3));
  // The first nonzero entries stand at positions 2 and 1, which rules out a common ratio before
  // one is formed.
  EXPECT_FALSE(Are_Proportional_I(V{0, 2, 4}, V{1, 1, 2}, 3));
  EXPECT_TRUE(Are_Proportional_I(V{3, 6, 9}, V{2, 4, 6}, 3));  // ratio 1.5
  // The first pair sets the ratio 3/2, and the last entry misses it by 10 - 6 * 1.5 = 1.
  EXPECT_FALSE(Are_Proportional_I(V{3, 6, 10}, V{2, 4, 6}, 3));
  EXPECT_TRUE(Are_Proportional_I(V{0, 0}, V{0, 0}, 2));
  EXPECT_FALSE(Are_Proportional_I(V{0, 0}, V{0, 1}, 2));

  // The leading 1e-6 has to count as insignificant under the default tolerance, or u and v would
  // start at different positions. Against w the last entry is off by 4 - 2.1 * 2 = -0.2.
  std::vector<float> u{1.0e-6f, 2.0f, 4.0f}, v{0.0f, 1.0f, 2.0f}, w{0.0f, 1.0f, 2.1f};
  EXPECT_TRUE(Are_Proportional_R(u, v, 3));
  EXPECT_FALSE(Are_Proportional_R(u, w, 3));
  std::vector<float> tiny{1.0e-7f, 0.0f}, zero{0.0f, 0.0f};
  EXPECT_TRUE(Are_Proportional_R(tiny, zero, 2));

  using C = std::complex<float>;
  std::vector<C> cu{{0, 0}, {1, 1}, {0, -2}}, cv{{0, 0}, {0, 1}, {1, -1}};  // cu = (1 - i) cv
  EXPECT_TRUE(Are_Proportional_C(cu, cv, 3));
  // The extra 0.1 in the real part is the whole deviation from the ratio 1 - i.
  cu[2] = C(0.1f, -2);
  EXPECT_FALSE(Are_Proportional_C(cu, cv, 3));
}

TEST(WithinLimits, InclusiveBoundsAndNaN) {
  Array2_R lim = Array2_R::From_Rows({{0, -1}, {1, 1}});  // column i holds (low, high)
  EXPECT_TRUE(Within_Limits_R(2, lim, std::vector<float>{0.0f, 1.0f}));
  EXPECT_TRUE(Within_Limits_R(2, lim, std::vector<float>{1.0f, -1.0f}));
  EXPECT_FALSE(Within_Limits_R(2, lim, std::vector<float>{1.0f, 1.5f}));
  EXPECT_FALSE(Within_Limits_R(1, lim, std::vector<float>{std::numeric_limits<float>::quiet_NaN()}));
  // With a count of zero neither the limits nor the values are examined.
  EXPECT_TRUE(Within_Limits_R(0, lim, std::vector<float>{}));
  Array2_D dlim = Array2_D::From_Rows({{-2.0}, {2.0}});
  EXPECT_FALSE(Within_Limits_dp(1, dlim, std::vector<double>{2.0000001}));
  Array2_I ilim = Array2_I::From_Rows({{1, 5}, {3, 5}});
  // Column 1 has equal bounds, so 5 is the one value it accepts; 3 sits on the upper bound of
  // column 0.
  EXPECT_TRUE(Within_Limits_I(2, ilim, V{3, 5}));
  EXPECT_FALSE(Within_Limits_I(2, ilim, V{0, 5}));
}

TEST(AreCoprime, Table) {
  struct Case {
    V v;
    std::optional<int32_t> limit;
    bool expected;
  };
  // Zeros are divisible by every prime, so {0, 0, 5} shares the factor 5, whereas {1, 0} is
  // settled by its largest magnitude of 1. The int32_t minimum is a power of two in magnitude, so
  // it shares a factor with 2 but not with 3.
  const Case cases[] = {
      {{2, 4, 6}, {}, false},
      {{2, 3}, {}, true},
      {{0, 0, 5}, {}, false},
      {{1, 0}, {}, true},
      {{0, 0}, {}, false},
      {{7, 14}, 3, true},  // 7 is not tried
      {{7, 14}, {}, false},
      {{-9, 6}, {}, false},
      {{7919, 2 * 7919}, {}, false},
      {{8009, 2 * 8009}, {}, true},  // factor beyond the table
      {{std::numeric_limits<int32_t>::min(), 2}, {}, false},
      {{std::numeric_limits<int32_t>::min(), 3}, {}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Are_Coprime(c.v, c.limit), c.expected) << c.v[0] << "," << c.v[1];
}

TEST(RemoveCommonFactor, Table) {
  struct Case {
    V v, w;
    int32_t factor;
  };
  // The factor stays positive for negative entries, and repeated primes are taken out in full:
  // {49, 98} loses 7 twice. Entries whose largest magnitude reaches the last prime of the table
  // are copied unreduced.
  const Case cases[] = {
      {{4, 8, 12}, {1, 2, 3}, 4},
      {{0, 6, 9}, {0, 2, 3}, 3},
      {{-6, 4}, {-3, 2}, 2},
      {{1, 5}, {1, 5}, 1},
      {{7919, 0}, {7919, 0}, 1},
      {{2 * 7907, 7907}, {2 * 7907, 7907}, 1},  // largest magnitude above the table
      {{49, 98}, {1, 2}, 49},
      {{std::numeric_limits<int32_t>::min(), 0}, {std::numeric_limits<int32_t>::min(), 0}, 1},
      {{}, {}, 1},
  };
  for (const Case& c : cases) {
    // The filler shows that w is written even when the factor is 1.
    V w(c.v.size(), -77);
    int32_t factor = -1;
    Remove_Common_Factor(c.v, w, &factor);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(factor, c.factor);
  }
}

}  // namespace
}  // namespace vdl::numerics
