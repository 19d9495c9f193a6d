// Complex linear algebra, the sequence solvers, matrix powers and the
// interpolation along l.
#include <gtest/gtest.h>

#include <cmath>

#include "laminar/kernel/kernel.hpp"

namespace lk = laminar::kernel;
using lk::Complex;

namespace {

TEST(ComplexLu, SolvesBothSystemsAndKeepsItsConventions) {
  const int n = 3;
  const Complex A[9] = {{2, 1},   {0, 1},  {1, -1}, {1, 0}, {3, 2},
                        {0, 0.5}, {-1, 0}, {1, 1},  {4, -2}};  // columns
  // The factorization overwrites its input, so A stays untouched for checking the solutions.
  Complex a[9];
  std::copy(A, A + 9, a);
  // Starting from -7 shows that the 0 expected below was really written by the routine.
  int32_t ipvt[3] = {}, info = -7;
  lk::Complex_LU_Factor(a, 3, n, ipvt, info);
  ASSERT_EQ(info, 0);
  // Pivot numbers are 1-based, and the last entry is n because no rows are left to exchange.
  EXPECT_EQ(ipvt[2], 3);
  for (int job : {0, 1}) {
    Complex b[3] = {{1, 2}, {-3, 0}, {0.5, 0.25}};
    const Complex rhs[3] = {b[0], b[1], b[2]};
    lk::Complex_LU_Solve(a, 3, n, ipvt, b, job);
    for (int r = 0; r < n; ++r) {
      Complex sum;
      // Element (r, c) is A[c * 3 + r]. Job 0 solves with A itself, job 1 with its conjugate
      // transpose, so there the indices swap and the entry is conjugated.
      for (int c = 0; c < n; ++c) sum += (job == 0 ? A[c * 3 + r] : std::conj(A[r * 3 + c])) * b[c];
      EXPECT_NEAR(std::abs(sum - rhs[r]), 0.0, 1e-13) << job << " " << r;
    }
  }
  // Equal magnitudes |Re| + |Im| (3+4i and 5+2i): the upper row is the pivot.
  Complex tie[4] = {{3, 4}, {5, 2}, {1, 0}, {0, 1}};
  lk::Complex_LU_Factor(tie, 2, 2, ipvt, info);
  EXPECT_EQ(ipvt[0], 1);
  // A zero first column: info names it and the rest is still factored.
  Complex zero[9] = {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {2, 0}, {0, 0}, {0, 0}, {1, 0}, {3, 0}};
  lk::Complex_LU_Factor(zero, 3, 3, ipvt, info);
  EXPECT_EQ(info, 1);
  // Calls outside the routine's limits are refused.
  lk::Complex_LU_Factor(zero, 3, 0, ipvt, info);
  EXPECT_EQ(info, -1);
  // A column stride of 2 cannot hold three rows.
  lk::Complex_LU_Factor(zero, 2, 3, ipvt, info);
  EXPECT_EQ(info, -1);
}

TEST(ComplexVectors, StridesAndZeroScale) {
  Complex x[3] = {{1, 0}, {2, 0}, {3, 0}};
  Complex y[3] = {{0, 0}, {0, 0}, {0, 0}};
  // With a stride of -1, x is read from its end, so y becomes 3, 2, 1.
  lk::Complex_Add_Scaled(3, {1, 0}, x, -1, y, 1);
  EXPECT_EQ(y[0], Complex(3, 0));
  EXPECT_EQ(y[2], Complex(1, 0));
  const Complex bad[2] = {{NAN, 0}, {INFINITY, 0}};
  // A zero scale must return before reading x, because 0 * NaN is NaN and would spoil y.
  lk::Complex_Add_Scaled(2, {0, 0}, bad, 1, y, 1);
  EXPECT_EQ(y[0], Complex(3, 0));
  // The second operand runs backwards: 1 * 2 + 2 * 1 = 4.
  EXPECT_EQ(lk::Complex_Dot_Conjugated(2, x, 1, x, -1), Complex(4, 0));
  const Complex i{0, 1};
  // Conjugating the first operand gives -i * i = 1; without it the result would be -1.
  EXPECT_EQ(lk::Complex_Dot_Conjugated(1, &i, 1, &i, 1), Complex(1, 0));
  // Positions are 1-based. A zero stride gives 1, and an empty vector gives 0.
  EXPECT_EQ(lk::Index_Of_Max_Magnitude(3, x, 0), 1);
  EXPECT_EQ(lk::Index_Of_Max_Magnitude(3, x, 1), 3);
  EXPECT_EQ(lk::Index_Of_Max_Magnitude(0, x, 1), 0);
}

// The model is global state shared by the tests, so each case resets it before setting its number
// of layers.
void Layers(int n) {
  lk::Reset_Model();
  lk::layer.n_layers = n;
}

TEST(SequenceSolvers, InfiniteAndFiniteStacks) {
  // One layer: X = F / (1 - T).
  Layers(1);
  const Complex T{0.3, 0.4}, F{2.0, -1.0};
  lk::work.stack_matrix(0, 0) = T;
  // GET_S expects -F on entry, as INTENS passes it for an infinite stack.
  Complex S = -F;
  ASSERT_TRUE(lk::GET_S(&F, &S, 0, 0, 0.0));
  EXPECT_NEAR(std::abs(S - F / (1.0 - T)), 0.0, 1e-15);

  // Three layers: (T - I) X = S through the complex LU.
  Layers(3);
  const Complex M[3][3] = {
      {{0.2, 0.1}, {0.3, 0}, {0, 0.2}}, {{0.1, 0}, {0.4, -0.1}, {0.2, 0}}, {{0, 0}, {0.5, 0.5}, {0.1, 0}}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) lk::work.stack_matrix(r, c) = M[r][c];
  const Complex F3[3] = {{1, 0}, {0, 1}, {2, -1}};
  Complex S3[3] = {-F3[0], -F3[1], -F3[2]};
  ASSERT_TRUE(lk::GET_S(F3, S3, 0, 0, 0.0));
  for (int r = 0; r < 3; ++r) {
    // The check uses the equation itself, X - T X = F, with the original entries because the stack
    // matrix has been overwritten by now.
    Complex sum = S3[r];
    for (int c = 0; c < 3; ++c) sum -= M[r][c] * S3[c];
    EXPECT_NEAR(std::abs(sum - F3[r]), 0.0, 1e-14);
  }

  // A singular pair: the message block and false.
  Layers(2);
  lk::work.stack_matrix(0, 0) = lk::work.stack_matrix(1, 1) = 0.5;
  lk::work.stack_matrix(0, 1) = lk::work.stack_matrix(1, 0) = 0.5;
  const Complex F2[2] = {{1, 0}, {0, 0}};
  Complex S2[2] = {-F2[0], -F2[1]};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(lk::GET_S(F2, S2, 1, -2, 0.5));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " GET_S: Solving for sequence produces a singular matrix.\n"
            " h =   1 k =  -2 l =  0.50000    \n"
            "     f( 1) = (  1.0000    ,  0.0000    )\n"
            "     f( 2) = (  0.0000    ,  0.0000    )\n");

  // A finite stack of one layer: S = F, whatever T.
  Layers(2);
  // GET_S2 needs the digits of the layer count plus one, so a stack of one layer takes the
  // exponent 2.
  ASSERT_TRUE(lk::BINPOW(2.0f));
  lk::stacking.l_cnt = 1.0f;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) lk::work.stack_matrix(r, c) = Complex(0.2 + 0.1 * r, 0.05 * c);
  Complex S1[2];
  ASSERT_TRUE(lk::GET_S2(F2, S1, 0, 0, 0.0));
  EXPECT_NEAR(std::abs(S1[0] - F2[0]), 0.0, 1e-14);
  EXPECT_NEAR(std::abs(S1[1]), 0.0, 1e-14);
}

TEST(MatrixPowers, ExponentsFromTheirBinaryDigits) {
  Layers(2);
  const Complex M[2][2] = {{{0.5, 0.1}, {0.2, 0}}, {{0.1, -0.3}, {0.6, 0.2}}};
  // 1 never enters the squaring loop, 6 has a zero as its lowest digit, and 1023 has ten ones and
  // fills the whole power table.
  for (int exponent : {1, 6, 1023}) {
    ASSERT_TRUE(lk::BINPOW(static_cast<float>(exponent)));
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) lk::work.stack_matrix(r, c) = M[r][c];
    lk::Matrix power, expected;
    ASSERT_TRUE(lk::Stack_Matrix_Power(power));
    // Only the diagonal is set, so the comparison relies on a new Matrix being zero elsewhere.
    expected(0, 0) = expected(1, 1) = 1.0;
    // Plain repeated multiplication gives a reference that does not depend on the squaring.
    for (int e = 0; e < exponent; ++e) lk::Matrix_Multiply(expected, lk::work.stack_matrix, 2);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(std::abs(power(r, c) - expected(r, c)), 0.0, 1e-13 * (1.0 + std::abs(expected(r, c))))
            << exponent;
  }
  // Left over from the last exponent, 1023, which has ten binary digits.
  EXPECT_EQ(lk::setup.max_pow, 10);
}

TEST(Interpolation, NevilleThroughUpToTenPoints) {
  const double xa[3] = {0.0, 1.0, 3.0};
  Complex ya[3];
  // Three points fix a quadratic exactly, so at x = 2 the result must be 2 * 4 - 2 + 1 = 7 and -4,
  // apart from rounding.
  for (int i = 0; i < 3; ++i) ya[i] = Complex(2 * xa[i] * xa[i] - xa[i] + 1, -xa[i] * xa[i]);
  Complex y, dy;
  bool ok = true;
  lk::POLINT(xa, ya, 3, 2.0, y, dy, ok);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(std::abs(y - Complex(7, -4)), 0.0, 1e-14);
  // One point gives a constant, so its value comes back unchanged at any x.
  lk::POLINT(xa, ya, 1, 2.0, y, dy, ok);
  EXPECT_EQ(y, ya[0]);

  const double same[2] = {1.0, 1.0};
  testing::internal::CaptureStdout();
  lk::POLINT(same, ya, 2, 0.5, y, dy, ok);
  EXPECT_FALSE(ok);
  // Set back to true so that the next false can only come from the call that follows.
  ok = true;
  double many[11] = {};
  Complex values[11];
  // Eleven points are one more than the limit, and zero points below are refused as well.
  lk::POLINT(many, values, 11, 0.5, y, dy, ok);
  EXPECT_FALSE(ok);
  ok = true;
  lk::POLINT(many, values, 0, 0.5, y, dy, ok);
  EXPECT_FALSE(ok);
  const std::string out = testing::internal::GetCapturedStdout();
  // Position 0 shows that the zero denominator message came first; the message on the number of
  // points may stand anywhere after it.
  EXPECT_EQ(out.find(" ERROR: Zero denominator in POLINT.\n"), 0u);
  EXPECT_NE(out.find("1 to 10 points"), std::string::npos);
}

}  // namespace
