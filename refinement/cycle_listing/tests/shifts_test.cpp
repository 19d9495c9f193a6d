// Shifts within limits and the shift rule: the box tests, the out-of-limits
// list and its listing, two quantities of one boxed parameter, the records
// of the final listing, and shift and sigma against a least-squares fit
// whose derivative is taken by finite differences through the multiplier.
#include <gtest/gtest.h>

#include "qd/agreement/testing/units.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "qd/cycle_listing/limits.hpp"
#include "qd/cycle_listing/shift_rule.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace cl = qd::cycle_listing;

namespace {

class Shifts_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::Small_Run(1200);
    qd::Pcr.NREFPAR = 1100;
    qd::Pcr.NRELL = 1;
    cl::Start_Limits_Cycle();
  }
  void TearDown() override { qd::Deallocate_Refinement_Arrays(); }
  static void Box(int32_t k, float low, float high) {
    qd::Arr.NUMPAR(k) = 1;
    qd::Arr.VLIM1(k) = low;
    qd::Arr.VLIM2(k) = high;
  }
};

TEST_F(Shifts_Test, OneQuantityIsClippedAtItsBoxAndListedOnce) {
  struct Case {
    const char* what;
    bool boxed;
    float low, high, value, shift;
    float expected, shf;
    int32_t entry;  // 0 not listed, -1 at the lower limit, +1 at the upper
  };
  const Case cases[] = {
      {"free", false, 0.0f, 1.0f, 0.5f, 0.75f, 1.25f, 0.0f, 0},
      {"inside", true, 0.0f, 1.0f, 0.5f, 0.25f, 0.75f, 0.25f, 0},
      {"clipped low", true, 0.0f, 1.0f, 0.25f, -0.5f, 0.0f, -0.25f, -1},
      {"clipped high", true, 0.0f, 1.0f, 0.75f, 0.5f, 1.0f, 0.25f, 1},
      {"exactly at the upper limit", true, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0},
      {"exactly at the lower limit", true, 0.0f, 1.0f, 0.5f, -0.5f, 0.0f, -0.5f, 0},
      {"below and still below", true, 0.0f, 1.0f, -0.5f, 0.25f, 0.0f, 0.5f, -1},
      {"inverted box", true, 2.0f, 1.0f, 1.5f, 0.0f, 2.0f, 0.5f, -1},
  };
  int32_t k = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.boxed) Box(k, c.low, c.high);
    float v = c.value;
    int32_t n_out = 0;
    cl::Apply_Shift_With_Limits(v, c.shift, 1.0f, k, n_out);
    EXPECT_EQ(v, c.expected);
    EXPECT_EQ(n_out, c.entry == 0 ? 0 : 1);
    if (c.entry != 0) {
      EXPECT_EQ(qd::Arr.JPOUT(1), c.entry * k);
    }
    if (c.boxed) {
      EXPECT_EQ(qd::Arr.IANA(k), 1);
      EXPECT_FLOAT_EQ(qd::Arr.SHF(k), c.shf);
    } else {
      EXPECT_EQ(qd::Arr.IANA(k), 0);
    }
    ++k;
  }
}

// Both quantities of a parameter must show the same change of the
// parameter, (q - q0) / c, whatever the sign and size of the first
// coefficient; the first one is clipped in every case.
TEST_F(Shifts_Test, ASecondQuantityFollowsTheFirstThroughTheRatioOfCoefficients) {
  struct Case {
    float c1, c2;
  };
  const Case cases[] = {{1.0f, -1.0f},  {-1.0f, 1.0f}, {0.5f, 1.0f},
                        {-0.5f, -1.0f}, {1.0f, 0.5f},  {-1.0f, -0.5f}};
  int32_t k = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "c1 " << c.c1 << " c2 " << c.c2);
    Box(k, 0.0f, 1.0f);
    const float dp = c.c1 > 0.0f ? 0.5f : -0.5f;  // the step of the parameter: shifts are c dp
    float q1 = 0.875f, q2 = 0.25f;
    int32_t n_out = 0;
    cl::Apply_Shift_With_Limits(q1, c.c1 * dp, c.c1, k, n_out);
    cl::Apply_Shift_With_Limits(q2, c.c2 * dp, c.c2, k, n_out);
    EXPECT_EQ(q1, 1.0f);
    EXPECT_EQ(n_out, 1);
    EXPECT_FLOAT_EQ((q2 - 0.25f) / c.c2, (q1 - 0.875f) / c.c1);
    ++k;
  }
}

TEST_F(Shifts_Test, TheLimitsBlockListsEveryClippedParameter) {
  Box(3, 0.0f, 1.0f);
  Box(1000, -2.0f, 2.5f);
  float a = 0.5f, b = 2.0f;
  int32_t n_out = 0;
  cl::Apply_Shift_With_Limits(a, -1.0f, 1.0f, 3, n_out);
  cl::Apply_Shift_With_Limits(b, 1.0f, 1.0f, 1000, n_out);
  fixture::Scratch_Units units{7, 8};
  cl::Check_Param_Limits(true, n_out);
  const std::vector<std::string> want = {"",
                                         " => WARNING!! the following parameters have gone out of limits!",
                                         "",
                                         "  -> Parameter no.:   3 Fixed to:     0.0000",
                                         "  -> Parameter no.:  1000 Fixed to:     2.5000",
                                         " "};
  EXPECT_EQ(units.Lines(7), want);
  EXPECT_EQ(units.Lines(8), want);
  cl::Check_Param_Limits(false, 0);
  cl::Check_Param_Limits(false, n_out);
  EXPECT_EQ(units.Lines(7).size(), 2 * want.size());
  EXPECT_EQ(units.Lines(8).size(), want.size());
}

TEST_F(Shifts_Test, TheRuleRecordsTheFirstPositiveCarrierAndCapsOnlyTheListedSigma) {
  qd::Arr.VX(4) = 0.5f;
  qd::Arr.RJAC(4, 4) = 4.0f;
  Box(4, -10.0f, 10.0f);
  auto marks = cl::New_Stored_Marks();
  int32_t n_out = 0;
  const cl::Shift_Options at{0.5f, true, true};
  float q1 = 1.0f, q2 = 2.0f, q3 = 3.0f;
  // A negative carrier first: recorded until a positive one comes.
  cl::Shift_Sigma r1 = cl::Apply_Shift_Rule(q1, 4, -1.0f, at, n_out, marks);
  EXPECT_FLOAT_EQ(r1.Shift, -0.25f);
  EXPECT_FLOAT_EQ(qd::Arr.VALX(4), 0.75f);
  cl::Shift_Sigma r2 = cl::Apply_Shift_Rule(q2, 4, 0.25f, at, n_out, marks);
  EXPECT_FLOAT_EQ(q2, 2.0625f);
  EXPECT_FLOAT_EQ(r2.Sigma, 0.5f);
  EXPECT_FLOAT_EQ(qd::Arr.VALX(4), 2.0625f);
  EXPECT_FLOAT_EQ(qd::Arr.SVALX(4), 0.5f);
  EXPECT_FLOAT_EQ(qd::Arr.DVX(4), 0.0625f);
  cl::Apply_Shift_Rule(q3, 4, 1.0f, at, n_out, marks);
  EXPECT_FLOAT_EQ(q3, 3.25f);
  EXPECT_FLOAT_EQ(qd::Arr.VALX(4), 2.0625f);  // the first positive carrier stays
  // A sigma of 1 or more is listed capped but recorded in full.
  qd::Arr.VX(5) = 0.0f;
  qd::Arr.RJAC(5, 5) = 9.0f;
  float q = 0.0f;
  EXPECT_FLOAT_EQ(cl::Apply_Shift_Rule(q, 5, 1.0f, at, n_out, marks).Sigma, 0.999999f);
  EXPECT_FLOAT_EQ(qd::Arr.SVALX(5), 3.0f);
  EXPECT_FLOAT_EQ(cl::Apply_Shift_Rule(q, 5, 1.0f, {1.0f, false, true}, n_out, marks).Sigma, 3.0f);
  EXPECT_FLOAT_EQ(cl::Apply_Shift_Rule(q, 5, -0.5f, {1.0f, false, false}, n_out, marks).Sigma, 3.0f);
  // Not refined: nothing moves and nothing is listed.
  float fixed = 7.0f;
  cl::Shift_Sigma none = cl::Apply_Shift_Rule(fixed, 0, 1.0f, at, n_out, marks);
  EXPECT_EQ(fixed, 7.0f);
  EXPECT_EQ(none.Shift, 0.0f);
  EXPECT_EQ(none.Sigma, 0.0f);
  // A parameter number beyond 1800 is recorded too.
  qd::Arr.VX(1150) = 1.0f;
  float far = 0.0f;
  cl::Apply_Shift_Rule(far, 1150, 1.0f, at, n_out, marks);
  EXPECT_FLOAT_EQ(qd::Arr.VALX(1150), 0.5f);
}

// y_i = x_i q with q = q0 + c p: the normal equations in p, built from the
// finite-difference derivative dy/dp, give through the shift rule the
// direct least-squares q and its standard deviation.
TEST_F(Shifts_Test, ShiftAndSigmaOfAHalfMultiplierMatchTheDirectFit) {
  const double x[] = {1.0, 2.0, 3.0, 4.0, 5.0};
  const double y[] = {2.1, 3.9, 6.2, 7.8, 10.1};
  const double q0 = 1.5, c = 0.5, h = 1e-4;
  double a = 0.0, b = 0.0, sxx = 0.0, sxy = 0.0;
  for (int i = 0; i < 5; ++i) {
    const double deriv = (x[i] * (q0 + c * h) - x[i] * (q0 - c * h)) / (2.0 * h);
    a += deriv * deriv;
    b += deriv * (y[i] - x[i] * q0);
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  qd::Pcr.NRELL = 0;
  qd::Arr.VX(1) = static_cast<float>(b / a);
  qd::Arr.RJAC(1, 1) = static_cast<float>(1.0 / a);
  auto marks = cl::New_Stored_Marks();
  int32_t n_out = 0;
  float q = static_cast<float>(q0);
  const cl::Shift_Sigma r = cl::Apply_Shift_Rule(q, 1, static_cast<float>(c), {1.0f, false, true}, n_out,
                                                 marks);
  EXPECT_NEAR(q, sxy / sxx, 1e-5);
  EXPECT_NEAR(r.Sigma, std::sqrt(1.0 / sxx), 1e-6);
  EXPECT_NEAR(r.Shift, sxy / sxx - q0, 1e-5);
}

}  // namespace
