/*
 * Compares the discrete deviates with exact moments, with each other and with their documented
 * limits. Reseeding with the same pair lets two ways of drawing be compared count by count, which
 * shows that they use the same uniforms in the same manner. The moment tests take N draws from
 * fixed seeds and allow about five standard errors for the mean. Binomial cases pass first as true
 * on their opening draw, since the constants kept from the preceding case belong to other
 * parameters.
 */
#include "vdl/random/discrete.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "vdl/random/state.hpp"
#include "vdl/random/tests/sample_stats.hpp"
#include "vdl/random/uniform.hpp"

namespace {

using namespace vdl::random;
using random_test::Sample;

constexpr int N = 40000;

TEST(PoissonDeviates, MeansAndVariancesOnEveryBranch) {
  // The means lie on both sides of the limits 30 and 87 and include 500, where the last branch
  // starts.
  for (float mean : {0.5f, 5.0f, 29.9f, 30.0f, 86.0f, 87.0f, 300.0f, 500.0f, 2000.0f}) {
    SCOPED_TRACE(mean);
    Set_Random_Seeds(77, 88);
    const auto m = Sample(N, [mean] {
      const int32_t c = Random_Poisson(mean);
      EXPECT_GE(c, 0);
      return double(c);
    });
    // The extra 0.1 leaves room for the bias of the rounded normal approximations.
    EXPECT_NEAR(m.mean, mean, 5 * std::sqrt(mean / N) + 0.1);
    EXPECT_NEAR(m.variance, mean, 0.06 * mean);
  }
}

// Equal counts from equal seeds show which branch was taken; moments alone could not tell two good
// methods apart. The means 30, 87 and 500 fix the side on which each limit falls.
TEST(PoissonDeviates, EachMeanTakesItsBranch) {
  struct Case {
    float mean;
    std::function<int32_t()> branch;
  };
  for (const Case& c : {Case{29.99f, [] { return Poisson_Product_Deviate(29.99f); }},
                        Case{30, [] { return Poisson_Normal_Deviate(30, 2, 1); }},
                        Case{86.9f, [] { return Poisson_Normal_Deviate(86.9f, 2, 1); }},
                        Case{87, [] { return Poisson_Normal_Deviate(87, 3, 1); }},
                        Case{500, [] { return Poisson_Normal_Deviate(500, 2, 0); }}}) {
    SCOPED_TRACE(c.mean);
    Set_Random_Seeds(3, 4);
    std::vector<int32_t> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random_Poisson(c.mean));
    Set_Random_Seeds(3, 4);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(c.branch(), a[i]);
  }
  EXPECT_EQ(Random_Poisson(-2.7f), -2);
  EXPECT_EQ(Random_Poisson(0.0f), 0);
  // Far below the 32-bit range, so the truncation saturates.
  EXPECT_EQ(Random_Poisson(-1e30f), INT32_MIN);
}

TEST(PoissonDeviates, NormalApproximationsAndTheirLimits) {
  // No normal deviate for other methods: the count is nint(mean).
  EXPECT_EQ(Poisson_Normal_Deviate(2.5f, 7, 0), 3);
  EXPECT_EQ(Poisson_Normal_Deviate(2.5f, 7, 1), 2);  // nint(2.5 - 0.33)
  // Variant 5 matches neither formula and leaves the count at 0.
  EXPECT_EQ(Poisson_Normal_Deviate(2.5f, 2, 5), 0);
  EXPECT_EQ(Poisson_Normal_Deviate(3e9f, 7, 0), INT32_MAX);
  Set_Random_Seeds(1, 2);
  // At mean 0.5 a z below about -1.41 rounds to -1 or less before the cut at zero, so 2000 draws
  // exercise that cut.
  for (int i = 0; i < 2000; ++i) ASSERT_GE(Poisson_Normal_Deviate(0.5f, 2, 0), 0);
  float x = 42;
  Normal_Deviate_By_Method(1, x);
  EXPECT_EQ(x, 42);
  for (int method : {2, 3}) {
    SCOPED_TRACE(method);
    const auto m = Sample(N, [method] {
      float z = 0;
      Normal_Deviate_By_Method(method, z);
      return z;
    });
    EXPECT_NEAR(m.mean, 0, 0.025);
    EXPECT_NEAR(m.variance, 1, 0.05);
  }
  // The product method would never end at large means; it hands them on.
  Set_Random_Seeds(1, 2);
  const auto m = Sample(2000, [] { return Poisson_Product_Deviate(200); });
  EXPECT_NEAR(m.mean, 200, 2);
}

TEST(BinomialDeviates, MeansVariancesAndRange) {
  struct Case {
    bool btpe;
    int32_t n;
    float p;
  };
  // With BTPE, 100 at 0.5 and 1000 at 0.3 have n*min(p, 1-p) above 30 and use rejection; 20 at
  // 0.2, 100 at 0.9 and 400 at 0.04 give 4, 10 and 16 and use inversion.
  for (const Case& c :
       {Case{true, 100, 0.5f}, Case{true, 1000, 0.3f}, Case{true, 20, 0.2f}, Case{true, 100, 0.9f},
        Case{true, 400, 0.04f}, Case{false, 30, 0.3f}, Case{false, 1, 0.5f}, Case{false, 200, 0.95f}}) {
    SCOPED_TRACE(testing::Message() << (c.btpe ? "btpe " : "search ") << c.n << " " << c.p);
    Set_Random_Seeds(11, 12);
    bool first = true;
    const auto m = Sample(N, [&] {
      const int32_t k = c.btpe ? Binomial_Deviate_BTPE(c.n, c.p, first)
                               : Binomial_Deviate_Search(c.n, c.p, first);
      first = false;
      EXPECT_TRUE(k >= 0 && k <= c.n) << k;
      return double(k);
    });
    const double mean = c.n * double(c.p), var = mean * (1 - c.p);
    EXPECT_NEAR(m.mean, mean, 5 * std::sqrt(var / N));
    EXPECT_NEAR(m.variance, var, 0.06 * var);
  }
}

// BTPE works with the smaller of p and 1 - p, so from equal seeds the counts for 0.9 and 0.1 must
// add up to n.
TEST(BinomialDeviates, MirroredProbabilityAndDegenerateTrials) {
  for (int32_t n : {500, 50}) {  // the BTPE and the inversion branch
    SCOPED_TRACE(n);
    Set_Random_Seeds(8, 9);
    std::vector<int32_t> a;
    for (int i = 0; i < 200; ++i) a.push_back(Binomial_Deviate_BTPE(n, 0.9f, i == 0));
    Set_Random_Seeds(8, 9);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(a[i], n - Binomial_Deviate_BTPE(n, 0.1f, i == 0));
  }
  EXPECT_EQ(Binomial_Deviate_Search(10, 0.0f, true), 0);
  EXPECT_EQ(Binomial_Deviate_Search(10, 1.0f, true), 10);
  EXPECT_EQ(Binomial_Deviate_Search(0, 0.5f, true), 0);
  // Unlike the search, BTPE has no early return for these: p = 0 makes the chance of no success 1,
  // and p = 1 mirrors that count of 0 to n.
  EXPECT_EQ(Binomial_Deviate_BTPE(10, 0.0f, true), 0);
  EXPECT_EQ(Binomial_Deviate_BTPE(10, 1.0f, true), 10);
}

TEST(NegativeBinomial, MomentsAndErrors) {
  struct Case {
    float sk, p;
  };
  // 0.8 and 0.75 exceed 0.7 and go through the geometric sum, with 200 leaving no fraction and
  // 2.25 leaving 0.25; 0.4 uses the search alone.
  for (const Case& c : {Case{200, 0.8f}, Case{3.5f, 0.4f}, Case{2.25f, 0.75f}}) {
    SCOPED_TRACE(testing::Message() << c.sk << " " << c.p);
    Set_Random_Seeds(21, 22);
    const auto m = Sample(N, [&] {
      int32_t k = -1;
      Neg_Binomial_Deviate(c.sk, c.p, k);
      EXPECT_FALSE(Err_Random);
      return double(k);
    });
    const double mean = c.sk * c.p / (1 - c.p), var = mean / (1 - c.p);
    EXPECT_NEAR(m.mean, mean, 5 * std::sqrt(var / N));
    EXPECT_NEAR(m.variance, var, 0.08 * var);
  }
  struct Bad {
    float sk, p;
    const char* message;
  };
  for (const Bad& b : {Bad{0, 0.5f, "impermissible distribution parameter values"},
                       Bad{1, 0, "impermissible distribution parameter values"},
                       Bad{1, 1, "impermissible distribution parameter values"},
                       Bad{200, 0.5f, " P Is Too Large For This Value Of Sk"}}) {
    SCOPED_TRACE(b.message);
    // No valid count is negative, so -5 shows that a refused call wrote nothing.
    int32_t k = -5;
    Neg_Binomial_Deviate(b.sk, b.p, k);
    EXPECT_TRUE(Err_Random);
    EXPECT_EQ(Err_Random_Mess, b.message);
    EXPECT_EQ(k, -5);
  }
}

TEST(RandomPermutation, HoldsEveryIndexOnce) {
  // The long one reaches the lengths where u*i rounds up to i in single
  // precision.
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{10}, std::size_t{1} << 25}) {
    SCOPED_TRACE(n);
    Set_Random_Seeds(13, 14);
    std::vector<int32_t> order(n, 0);
    Random_Permutation(order);
    // n values, each within 1..n and none seen twice, must be a permutation. The extra element
    // lets the values index directly.
    std::vector<bool> seen(n + 1, false);
    for (int32_t v : order) {
      ASSERT_TRUE(v >= 1 && v <= static_cast<int32_t>(n));
      ASSERT_FALSE(seen[v]);
      seen[v] = true;
    }
  }
}

TEST(LogGamma, ValuesAndBinomialProbability) {
  struct Case {
    double x, expected;
  };
  // Gamma(0.5) is sqrt(pi), and Gamma(-0.5) is -2 sqrt(pi), which tests the absolute value; 10
  // gives ln 9!. The entries 0 and -1 are poles, where the function returns 0 by convention.
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{0.5, 0.5723649429247001}, Case{-1, 0}, Case{0, 0},
                        Case{10, 12.801827480081469}, Case{-0.5, 1.2655121234846454},
                        Case{100, 359.13420536957540}, Case{3.7, 1.4280723266653}}) {
    EXPECT_NEAR(Log_Gamma_dp(c.x), c.expected, 1e-11) << c.x;
  }
  // C(10, 5)/2^10 = 252/1024 = 0.24609375. With r = 0 only the factor 0.7^20 remains.
  EXPECT_NEAR(Binomial_Probability(10, 0.5f, 5), 0.2460938f, 1e-7);
  EXPECT_NEAR(Binomial_Probability(20, 0.3f, 0), std::pow(0.7, 20), 1e-8);
}

}  // namespace
