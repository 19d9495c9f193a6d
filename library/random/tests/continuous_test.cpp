/*
 * Compares the continuous deviates with known moments, probabilities and error messages.
 * Statistical tests fix the seeds before drawing, so a sample repeats from run to run; a deviate
 * that takes its uniforms in another order or number gives another sample and may cross a
 * tolerance. The error state and the constants kept by the deviates are global, so tests clear the
 * former where it matters and pass first as true when parameters change.
 */
#include "vdl/random/continuous.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "vdl/random/state.hpp"
#include "vdl/random/tests/sample_stats.hpp"
#include "vdl/random/uniform.hpp"

namespace {

using namespace vdl::random;
using random_test::Bessel_I;
using random_test::Sample;

// The tolerances below depend on this size: the standard error of a mean with unit variance is
// 1/sqrt(40000) = 0.005.
constexpr int N = 40000;

TEST(UniformSource, SeededSequencesRepeatAndStayInsideTheOpenInterval) {
  Set_Random_Seeds(123, -456);
  std::vector<float> a;
  for (int i = 0; i < 1000; ++i) a.push_back(Random_Uniform());
  Set_Random_Seeds(123, -456);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random_Uniform(), a[i]);
  // Changing one seed by 1 must give a different sequence; a few equal values out of 1000 may
  // occur by chance.
  Set_Random_Seeds(124, -456);
  int same = 0;
  for (int i = 0; i < 1000; ++i) same += Random_Uniform() == a[i];
  EXPECT_LT(same, 5);

  // Zero seeds must also give a usable sequence, with the uniform's mean 1/2 and variance 1/12.
  Set_Random_Seeds(0, 0);
  const auto m = Sample(N, [] {
    const float u = Random_Uniform();
    EXPECT_TRUE(u > 0.0f && u < 1.0f);
    return u;
  });
  EXPECT_NEAR(m.mean, 0.5, 0.005);
  EXPECT_NEAR(m.variance, 1.0 / 12, 0.002);
}

// Result of a checked deviate, failing the test if it reports an error.
float Checked(const std::function<void(float&)>& call) {
  float x = 0;
  call(x);
  EXPECT_FALSE(Err_Random) << Err_Random_Mess;
  return x;
}

TEST(ContinuousDeviates, MeansAndVariancesAtAFixedSeed) {
  const double pi = std::acos(-1.0);
  // For an angle with density proportional to exp(k cos x), the mean of cos x is I1(k)/I0(k) and
  // the mean of its square is (1 + I2(k)/I0(k))/2. The cosine is tested because these moments have
  // closed forms.
  const double vm2 = Bessel_I(1, 2) / Bessel_I(0, 2);
  const double vm2c2 = (1 + Bessel_I(2, 2) / Bessel_I(0, 2)) / 2;
  const double vm99 = Bessel_I(1, 9.9) / Bessel_I(0, 9.9);
  const double vm99c2 = (1 + Bessel_I(2, 9.9) / Bessel_I(0, 9.9)) / 2;
  struct Case {
    const char* name;
    std::function<double(bool)> draw;  // argument: first draw
    double mean, variance;
  };
  // Expected values follow the textbook formulas: a gamma of shape s has mean and variance s,
  // chi-squared with m degrees has m and 2m, and Student t has variance m/(m-2), so 12 degrees
  // give 1.2. A beta(a, b) has mean a/(a+b) and variance ab/((a+b)^2 (a+b+1)), which for 2 and 5
  // is 10/(49*8).
  const std::vector<Case> cases{
      {"normal", [](bool) { return Normal_Deviate(); }, 0, 1},
      {"exponential", [](bool) { return Exponential_Deviate(); }, 1, 1},
      {"weibull 2", [](bool) { return Weibull_Deviate(2); }, std::sqrt(pi) / 2, 1 - pi / 4},
      {"gamma 3.5", [](bool f) { return Checked([f](float& x) { Gamma_Deviate(3.5f, f, x); }); }, 3.5, 3.5},
      {"gamma 0.4", [](bool f) { return Checked([f](float& x) { Gamma_Deviate(0.4f, f, x); }); }, 0.4, 0.4},
      {"gamma 1", [](bool f) { return Checked([f](float& x) { Gamma_Deviate(1.0f, f, x); }); }, 1, 1},
      {"large 2.5", [](bool f) { return Checked([f](float& x) { Gamma_Deviate_Large(2.5f, f, x); }); }, 2.5,
       2.5},
      {"small 0.8", [](bool f) { return Checked([f](float& x) { Gamma_Deviate_Small(0.8f, f, x); }); }, 0.8,
       0.8},
      {"chi2 5", [](bool f) { return Checked([f](float& x) { Chi2_Deviate(5, f, x); }); }, 5, 10},
      {"chi2 1", [](bool f) { return Checked([f](float& x) { Chi2_Deviate(1, f, x); }); }, 1, 2},
      {"beta 2 5", [](bool f) { return Checked([f](float& x) { Beta_Deviate(2, 5, f, x); }); }, 2.0 / 7,
       10.0 / (49 * 8)},
      {"beta 5 2", [](bool f) { return Checked([f](float& x) { Beta_Deviate(5, 2, f, x); }); }, 5.0 / 7,
       10.0 / (49 * 8)},
      {"beta .5 .7", [](bool f) { return Checked([f](float& x) { Beta_Deviate(0.5f, 0.7f, f, x); }); },
       0.5 / 1.2, 0.35 / (1.44 * 2.2)},
      {"student 5", [](bool) { return Checked([](float& x) { Student_T_Deviate(5, x); }); }, 0, 5.0 / 3},
      {"student 12", [](bool) { return Checked([](float& x) { Student_T_Deviate(12, x); }); }, 0, 1.2},
      // Density x^(h-1) exp(-(b/2)(x + 1/x)): moments from the half-integer
      // Bessel functions K.
      {"gig 1.5 2", [](bool f) { return Checked([f](float& x) { Inverse_Gauss_Deviate(1.5f, 2, f, x); }); },
       3.25 / 1.5, 9.625 / 1.5 - (3.25 / 1.5) * (3.25 / 1.5)},
      {"von mises 0 (angle)", [](bool f) { return Checked([f](float& x) { random_von_Mises(0, f, x); }); }, 0,
       pi * pi / 3},
      {"von mises 2 (cos)",
       [](bool f) { return std::cos(Checked([f](float& x) { random_von_Mises(2, f, x); })); }, vm2,
       vm2c2 - vm2 * vm2},
      {"von mises 9.9 (cos)",
       [](bool f) { return std::cos(Checked([f](float& x) { random_von_Mises(9.9f, f, x); })); }, vm99,
       vm99c2 - vm99 * vm99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding inside the loop keeps each case independent of its place in the table.
    Set_Random_Seeds(20240611, 7);
    bool first = true;
    const auto m = Sample(N, [&] {
      const double x = c.draw(first);
      // Only the first draw sets up constants; the other N - 1 test that the kept ones are reused
      // correctly.
      first = false;
      return x;
    });
    // Five standard errors: for chi2 5 this is 5 * sqrt(10/40000), about 0.079. The variance may
    // be off by 8 percent.
    EXPECT_NEAR(m.mean, c.mean, 5 * std::sqrt(c.variance / N));
    EXPECT_NEAR(m.variance, c.variance, 0.08 * c.variance);
  }
}

// From equal seeds, a gamma of shape 1 must equal the next exponential exactly, and chi-squared
// with 2 degrees must be twice the one after. Pass i therefore uses e[2i] and e[2i+1], and ten
// passes use up the twenty values.
TEST(ContinuousDeviates, ShapeOneDrawsTheExponential) {
  Set_Random_Seeds(17, 18);
  std::vector<float> e;
  for (int i = 0; i < 20; ++i) e.push_back(Exponential_Deviate());
  Set_Random_Seeds(17, 18);
  for (int i = 0; i < 10; ++i) {
    float g = 0, c = 0;
    Gamma_Deviate(1.0f, true, g);
    EXPECT_EQ(g, e[2 * i]);
    Chi2_Deviate(2, true, c);
    EXPECT_EQ(c, 2 * e[2 * i + 1]);
  }
}

// None of these distributions has a finite variance, so a sample variance would not settle; the
// share of draws inside (-1, 1) does.
TEST(ContinuousDeviates, HeavyTailsHaveTheirCentralProbability) {
  // P(|x| < 1): 1/2 for Cauchy and Student t with one degree of freedom,
  // 1/sqrt(3) for two.
  struct Case {
    int m;  // 0: Cauchy_Deviate
    double inside;
  };
  for (const Case& c : {Case{0, 0.5}, Case{1, 0.5}, Case{2, 1 / std::sqrt(3.0)}}) {
    SCOPED_TRACE(c.m);
    Set_Random_Seeds(99, 1);
    int inside = 0;
    for (int i = 0; i < N; ++i) {
      float x = 0;
      if (c.m == 0)
        x = Cauchy_Deviate();
      else
        Student_T_Deviate(c.m, x);
      inside += std::fabs(x) < 1;
    }
    // A share near 1/2 has standard error sqrt(0.25/40000) = 0.0025, so the limit is five of them.
    EXPECT_NEAR(inside / double(N), c.inside, 0.0125);
  }
}

TEST(ContinuousDeviates, VonMisesAnglesStayInRange) {
  Set_Random_Seeds(5, 5);
  const double pi = std::acos(-1.0);
  // Runs from the uniform case k = 0 up to 9.9; the parameter error test shows that 10 is refused.
  for (float k : {0.0f, 0.3f, 0.5f, 3.7f, 9.9f}) {
    float x = 0;
    // This draw sets up the constants for k; the 2000 below rely on them.
    random_von_Mises(k, true, x);
    for (int i = 0; i < 2000; ++i) {
      random_von_Mises(k, false, x);
      // Pi rounded to single lies slightly above the double value, hence the small margin.
      ASSERT_LE(std::fabs(x), pi + 1e-6) << k;
    }
  }
}

TEST(ContinuousDeviates, ParameterErrorsLeaveTheResult) {
  struct Case {
    const char* message;
    std::function<void(float&)> call;
  };
  // NaN must be caught by the sign test although it is not negative. 1e-39f is positive but below
  // the smallest normal single, so it must get the message for small shapes instead.
  const std::vector<Case> cases{
      {"Shape Parameter Value Must Be Positive", [](float& x) { Chi2_Deviate(0, true, x); }},
      {"Shape Parameter Value Must Be Positive", [](float& x) { Gamma_Deviate(-1, true, x); }},
      {"Shape Parameter Value Must Be Positive", [](float& x) { Gamma_Deviate(NAN, true, x); }},
      {"Shape Parameter Value Too Small", [](float& x) { Gamma_Deviate(1e-39f, true, x); }},
      {"Shape Parameter Value Too Small", [](float& x) { Gamma_Deviate_Small(1e-39f, true, x); }},
      {"Impermissible Shape Parameter Value", [](float& x) { Gamma_Deviate_Large(1, true, x); }},
      {"Shape Parameter Value Outside Permitted Range", [](float& x) { Gamma_Deviate_Small(1, true, x); }},
      {"Shape Parameter Value Outside Permitted Range", [](float& x) { Gamma_Deviate_Small(0, false, x); }},
      {"Impermissible Shape Parameter Value(s)", [](float& x) { Beta_Deviate(0, 2, true, x); }},
      {"Impermissible Degrees Of Freedom", [](float& x) { Student_T_Deviate(0, x); }},
      {"Impermissible Distribution Parameter Values",
       [](float& x) { Inverse_Gauss_Deviate(-1, 1, true, x); }},
      {"Impermissible Distribution Parameter Values", [](float& x) { Inverse_Gauss_Deviate(1, 0, true, x); }},
      {"The Ratio H:B Is Too Small", [](float& x) { Inverse_Gauss_Deviate(1e19f, 1, true, x); }},
      {"The Value Of B Is Too Small", [](float& x) { Inverse_Gauss_Deviate(1, 1e-10f, true, x); }},
      {"Error in argument k for random_von_Mises", [](float& x) { random_von_Mises(10, true, x); }},
      {"Error in argument k for random_von_Mises", [](float& x) { random_von_Mises(-0.1f, true, x); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared first, so that the flag and text checked below can only come from this call.
    Init_Err_Random();
    // A preset value that no valid gamma, beta or chi-squared draw could give shows whether the
    // result was written.
    float x = -7.0f;
    c.call(x);
    EXPECT_TRUE(Err_Random);
    EXPECT_EQ(Err_Random_Mess, c.message);
    EXPECT_EQ(x, -7.0f);
  }
  // A good call clears the state left by a bad one.
  float x = 0;
  Gamma_Deviate(2, true, x);
  EXPECT_FALSE(Err_Random);
  EXPECT_EQ(Err_Random_Mess, "");
}

TEST(ContinuousDeviates, GammaWithoutFirstCallStillEnds) {
  // Fresh process: no constants have been kept yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the test program anew for this statement, so earlier tests have
  // left no constants in the child. An endless loop would never reach std::exit; code 0 also
  // requires acceptable values.
  EXPECT_EXIT(
      {
        float x = -1;
        float y = -1;
        Gamma_Deviate_Small(0.5f, false, x);
        Gamma_Deviate(3.0f, false, y);
        std::exit(x >= 0 && y > 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(MultivariateNormal, FactorMomentsAndFailures) {
  const std::vector<float> h{1.0f, -2.0f};
  const std::vector<float> d{4.0f, 1.2f, 1.0f};  // rows of the lower triangle
  std::vector<float> f(3), x(2);
  int32_t ier = -1;
  Set_Random_Seeds(31, 41);
  MV_Normal_Deviate(2, h, d, f, true, x, ier);
  ASSERT_EQ(ier, 0);
  // The lower factor of the covariance 4, 1.2, 1: sqrt(4) = 2, then 1.2/2 = 0.6, then sqrt(1 -
  // 0.36) = 0.8.
  EXPECT_NEAR(f[0], 2.0f, 1e-6);
  EXPECT_NEAR(f[1], 0.6f, 1e-6);
  EXPECT_NEAR(f[2], 0.8f, 1e-6);
  double s0 = 0, s1 = 0, s00 = 0, s01 = 0, s11 = 0;
  for (int i = 0; i < N; ++i) {
    // With first false the factor in f is reused, so f must stay as the first call left it.
    MV_Normal_Deviate(2, h, d, f, false, x, ier);
    s0 += x[0];
    s1 += x[1];
    s00 += x[0] * x[0];
    s01 += x[0] * x[1];
    s11 += x[1] * x[1];
  }
  const double m0 = s0 / N, m1 = s1 / N;
  // Five standard errors again: the deviations 2 and 1 divided by 200 give 0.01 and 0.005.
  EXPECT_NEAR(m0, 1.0, 0.05);
  EXPECT_NEAR(m1, -2.0, 0.025);
  EXPECT_NEAR(s00 / N - m0 * m0, 4.0, 0.2);
  EXPECT_NEAR(s01 / N - m0 * m1, 1.2, 0.08);
  EXPECT_NEAR(s11 / N - m1 * m1, 1.0, 0.05);

  // Not positive: a negative first term, a negative or a zero inner pivot.
  for (const std::vector<float>& bad :
       {std::vector<float>{-1, 0, 1}, std::vector<float>{1, 2, 1}, std::vector<float>{0, 0, 1}}) {
    // The preset 9s show that a refused covariance writes no deviate. In {1, 2, 1} the second
    // pivot is 1 - 2*2 = -3.
    std::vector<float> y{9, 9};
    MV_Normal_Deviate(2, h, bad, f, true, y, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(y, (std::vector<float>{9, 9}));
  }
  // A zero last pivot divides nothing: a degenerate but usable covariance.
  MV_Normal_Deviate(2, h, std::vector<float>{1, 1, 1}, f, true, x, ier);
  EXPECT_EQ(ier, 0);
  // With all covariances 1 both components move by the same normal amount, so their difference is
  // that of the means, -2 - 1 = -3, whatever is drawn.
  EXPECT_NEAR(x[1] - x[0], -3.0f, 1e-5);

  MV_Normal_Deviate(0, h, d, f, true, x, ier);
  EXPECT_TRUE(Err_Random);
  EXPECT_EQ(Err_Random_Mess, "Size Of Vector Is Non Positive");
  // Size 3 does not fit the two-element h and x.
  MV_Normal_Deviate(3, h, d, f, true, x, ier);
  EXPECT_TRUE(Err_Random);
}

TEST(ExpCosIntegral, GaussLegendreValues) {
  float r = 0;
  Exp_Cos_Integral(0.25f, 1.75f, r, 0.0);
  EXPECT_FLOAT_EQ(r, 1.5f);
  Exp_Cos_Integral(0.0f, 3.1415927f, r, 1.0);
  EXPECT_NEAR(r, std::acos(-1.0) * Bessel_I(0, 1.0), 2e-4);
}

}  // namespace
