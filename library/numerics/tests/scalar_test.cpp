/*
 * Checks the scalar helpers of the numerics library: trigonometry in degrees, Bessel and error
 * functions, factorial, greatest common divisor and least common multiple, and the tolerance
 * tests. Exact comparison is used where a result is forced, as at clamps, symmetries and
 * saturation, while approximated values are held to an absolute error against tables from the
 * reference header. The tolerance is state shared between calls, so the tests that depend on it
 * reset it first, and the one that changes it puts the default back.
 */
#include "vdl/numerics/scalar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/numerics/tests/scalar_reference.hpp"

namespace vdl::numerics {
namespace {

TEST(DegreeTrig, ArcFunctionsClampOutsideUnitRangeAndHitExactEnds) {
  // The argument is one float step above 1, where std::acos would return NaN; rounding noise of
  // this kind must give the end value.
  EXPECT_EQ(Acosd_sp(1.0000001f), 0.0f);
  EXPECT_EQ(Acosd_sp(-1.5f), 180.0f);
  EXPECT_EQ(Acosd_sp(-1.0f), 180.0f);
  EXPECT_EQ(Acosd_dp(1.0), 0.0);
  EXPECT_EQ(Asind_sp(2.0f), 90.0f);
  EXPECT_EQ(Asind_sp(-2.0f), -90.0f);
  EXPECT_EQ(Asind_sp(1.0f), 90.0f);
  EXPECT_EQ(Asind_dp(-1.0), -90.0);
  EXPECT_EQ(Atan2d_sp(1.0f, 0.0f), 90.0f);
  EXPECT_EQ(Atan2d_dp(0.0, -1.0), 180.0);
  EXPECT_FLOAT_EQ(Atand_sp(1.0f), 45.0f);
  EXPECT_FLOAT_EQ(Acosd_sp(0.5f), 60.0f);
  EXPECT_NEAR(Asind_dp(0.5), 30.0, 1e-13);
}

TEST(DegreeTrig, SinglePrecisionEvaluatesInDoubleAndRoundsOnce) {
  // cos(90 deg) is not forced to zero: it is the double cosine rounded.
  const float c = Cosd_sp(90.0f);
  EXPECT_EQ(c, static_cast<float>(std::cos(90.0 * 0.017453292519943295)));
  // In double, 90 times pi/180 falls just short of pi/2 and its cosine is about 6.1e-17; a float
  // evaluation would give about -4.4e-8 and fail here.
  EXPECT_GT(c, 0.0f);
  EXPECT_LT(c, 1e-16f);
  EXPECT_EQ(Sind_sp(30.0f), static_cast<float>(std::sin(30.0 * 0.017453292519943295)));
  EXPECT_EQ(Tand_sp(45.0f), static_cast<float>(std::tan(45.0 * 0.017453292519943295)));
  EXPECT_NEAR(Cosd_dp(60.0), 0.5, 1e-15);
  EXPECT_NEAR(Tand_dp(-45.0), -1.0, 1e-15);
}

TEST(Bessel, J0AndJ1MatchReferenceWithinApproximationAccuracy) {
  for (const auto& r : reference::Bessel_01) {
    EXPECT_NEAR(Bessel_J0(r.x), r.j0, 3e-7) << r.x;
    EXPECT_NEAR(Bessel_J1(r.x), r.j1, 3e-7) << r.x;
  }
}

TEST(Bessel, SmallArgumentsAndSymmetry) {
  EXPECT_EQ(Bessel_J0(0.0f), 1.0f);
  EXPECT_EQ(Bessel_J1(0.0f), 0.0f);
  EXPECT_EQ(Bessel_J0(9.0e-6f), 1.0f);
  // J1(x) is close to x/2, so -4.5e-6 would fit in a float; the exact zero pins a cut-off for
  // small arguments.
  EXPECT_EQ(Bessel_J1(-9.0e-6f), 0.0f);
  EXPECT_EQ(Bessel_J0(-5.0f), Bessel_J0(5.0f));
  EXPECT_EQ(Bessel_J1(-5.0f), -Bessel_J1(5.0f));
  EXPECT_EQ(Bessel_J1(-20.0f), -Bessel_J1(20.0f));
}

TEST(Bessel, JnMatchesReferenceInBothRecurrences) {
  for (const auto& r : reference::Bessel_N)
    EXPECT_NEAR(Bessel_Jn(r.n, r.x), r.jn, 1e-6) << "n=" << r.n << " x=" << r.x;
  // Orders 0 and 1 must equal the dedicated functions exactly, sign of x included.
  EXPECT_EQ(Bessel_Jn(0, 2.5f), Bessel_J0(2.5f));
  EXPECT_EQ(Bessel_Jn(1, -2.5f), Bessel_J1(-2.5f));
}

TEST(Bessel, JnEdgeCases) {
  EXPECT_EQ(Bessel_Jn(2, 0.0f), 0.0f);
  // Odd orders change sign with x and even ones do not; order 3 is tried with |x| above it (5) and
  // below it (2).
  EXPECT_EQ(Bessel_Jn(3, -5.0f), -Bessel_Jn(3, 5.0f));  // upward
  EXPECT_EQ(Bessel_Jn(3, -2.0f), -Bessel_Jn(3, 2.0f));  // downward
  EXPECT_EQ(Bessel_Jn(2, -1.0f), Bessel_Jn(2, 1.0f));
  // A negative order gives J1(|x|).
  EXPECT_EQ(Bessel_Jn(-3, -2.0f), Bessel_J1(2.0f));
  // Also for a NaN argument, which must not reach the downward start.
  EXPECT_TRUE(std::isnan(Bessel_Jn(-3, std::numeric_limits<float>::quiet_NaN())));
  // A huge order must not overflow the starting order; the value is tiny.
  EXPECT_EQ(Bessel_Jn(1000000, 1.0f), 0.0f);
}

TEST(ErrorFunction, MatchesReferenceAcrossRanges) {
  for (const auto& r : reference::Erf_Values) EXPECT_NEAR(Error_Function(r.x), r.erf, 2e-7) << r.x;
}

TEST(ErrorFunction, SaturatesFromFivePointEight) {
  // erf(5.8) is within about 2.4e-16 of 1, far less than a float can resolve.
  EXPECT_EQ(Error_Function(5.8f), 1.0f);
  EXPECT_EQ(Error_Function(-7.0f), -1.0f);
  EXPECT_EQ(Error_Function(0.0f), 0.0f);
  EXPECT_EQ(Error_Function(-0.8f), -Error_Function(0.8f));
  EXPECT_TRUE(std::isnan(Error_Function(std::numeric_limits<float>::quiet_NaN())));
}

TEST(IntegerFunctions, Factorial) {
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(1), 1);
  // Negative arguments count by magnitude: -4 gives 4! = 24.
  EXPECT_EQ(Factorial(-1), 1);
  EXPECT_EQ(Factorial(-4), 24);
  EXPECT_EQ(Factorial(12), 479001600);
  // Beyond 32 bits the result saturates.
  EXPECT_EQ(Factorial(13), 2147483647);
  // The magnitude of this value does not fit in int32_t, so a plain negation would overflow.
  EXPECT_EQ(Factorial(std::numeric_limits<int32_t>::min()), 2147483647);
}

TEST(IntegerFunctions, GcdAndLcm) {
  struct Case {
    int32_t a, b, gcd, lcm;
  };
  const Case cases[] = {
      {12, 18, 6, 36}, {7, 3, 1, 21}, {4, 6, 2, 12}, {2, 3, 1, 6}, {5, 5, 5, 5}, {1, 9, 1, 9}, {9, 1, 1, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Gcd(c.a, c.b), c.gcd) << c.a << "," << c.b;
    EXPECT_EQ(Lcm(c.a, c.b), c.lcm) << c.a << "," << c.b;
  }
  // A zero argument yields the other one, not the 0 of the usual definition.
  EXPECT_EQ(Lcm(0, 9), 9);
  EXPECT_EQ(Lcm(-3, 9), 9);
  // Zero and negative arguments do not divide by zero.
  EXPECT_EQ(Gcd(0, 0), 0);
  EXPECT_EQ(Gcd(0, 8), 8);
  EXPECT_EQ(Gcd(-4, 6), 2);
  EXPECT_EQ(Gcd(-4, -6), 2);
  // The divisor would be 2^31, one more than int32_t holds, so it saturates.
  EXPECT_EQ(Gcd(std::numeric_limits<int32_t>::min(), 0), 2147483647);
  // A multiple beyond 32 bits saturates.
  EXPECT_EQ(Lcm(65537, 65539), 2147483647);
}

TEST(ToleranceTests, NegligibleBoundaryPasses) {
  Reset_Numerics_Tolerance();
  EXPECT_TRUE(Is_Negligible_R(1.0e-5f));
  EXPECT_FALSE(Is_Negligible_R(-2.0e-5f));
  // NaN counts as negligible, so a true result does not prove the value is a number.
  EXPECT_TRUE(Is_Negligible_R(std::numeric_limits<float>::quiet_NaN()));
  // The modulus is taken in double: a modulus equal to the tolerance passes.
  EXPECT_TRUE(Is_Negligible_C({0.0f, -1.0e-5f}));
  // Both parts are below 1e-5 here, but the modulus is about 1.13e-5; with 7e-6 it is about 9.9e-6
  // and passes.
  EXPECT_FALSE(Is_Negligible_C({8.0e-6f, 8.0e-6f}));
  EXPECT_TRUE(Is_Negligible_C({7.0e-6f, 7.0e-6f}));
}

TEST(ToleranceTests, IntegerTestsUseNearestAndRange) {
  Reset_Numerics_Tolerance();
  EXPECT_TRUE(Is_Integer(2.999995f));
  EXPECT_TRUE(Is_Integer(-3.0f));
  EXPECT_FALSE(Is_Integer(2.5f));
  EXPECT_FALSE(Is_Integer(-2.5f));
  // A whole number, but outside the int32_t range, which also decides the result.
  EXPECT_FALSE(Is_Integer(3.0e9f));
  EXPECT_FALSE(Is_Integer(-3.0e9f));
  EXPECT_FALSE(Is_Integer(std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(Is_Integer(2147483520.0f));  // largest float below 2^31
  EXPECT_FALSE(Is_Integer(2147483648.0f));
  EXPECT_TRUE(Is_Integer(-2147483648.0f));

  Set_Numerics_Tolerance(0.001f);
  // 1.0005 lies 5e-4 from 1: inside a tolerance of 0.001, outside the default.
  EXPECT_TRUE(Is_Integer(1.0005f));
  Reset_Numerics_Tolerance();
  EXPECT_FALSE(Is_Integer(1.0005f));

  const std::vector<float> ok{1.0f, -2.0f, 3.000001f}, bad{1.0f, 0.5f};
  EXPECT_TRUE(Is_Integer_Vector(ok));
  EXPECT_FALSE(Is_Integer_Vector(bad));
  // With no element to fail, an empty vector passes, as does the empty matrix below.
  EXPECT_TRUE(Is_Integer_Vector({}));
  EXPECT_TRUE(Is_Integer_Matrix(Array2_R::From_Rows({{1.0f, 0.0f}, {-1.0f, 2.0f}})));
  EXPECT_FALSE(Is_Integer_Matrix(Array2_R::From_Rows({{1.0f, 0.0f}, {-1.0f, 2.1f}})));
  EXPECT_TRUE(Is_Integer_Matrix(Array2_R()));
}

}  // namespace
}  // namespace vdl::numerics
