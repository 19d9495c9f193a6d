/*
 * Checks the five linear-system solvers through tables of systems with their expected x0, t, free
 * and message. Cases in three unknowns go through Expect_Outcome, which compares with the
 * tabulated solution, or Expect_Satisfies, which puts the returned solution set back into the
 * equations. Failures are expected to leave the reset values in the outputs. Several cases sit at
 * or just beside the tolerance, because the solvers differ in whether they accept a right-hand
 * side equal to it.
 */
#include "vdl/math3d/systems.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace vdl::math3d;

// The outcome of a solver in three unknowns; message empty for success.
struct Outcome {
  Vec3<float> x0;
  Vec3<float> t;
  Vec3<int32_t> free;
  std::string message;
};

// What a solver leaves behind on failure. A solved system of zeros differs from it in free, which
// is then (1, 2, 3).
const Outcome Reset_Values = {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, ""};

Outcome Failure(const std::string& message) {
  Outcome o = Reset_Values;
  o.message = message;
  return o;
}

void Expect_Outcome(const Outcome& want, const Vec3<float>& x0, const Vec3<float>& t,
                    const Vec3<int32_t>& free, const std::string& label) {
  SCOPED_TRACE(label);
  EXPECT_EQ(Err_Math3D, !want.message.empty());
  EXPECT_EQ(Err_Math3D_Mess, want.message);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(x0[k], want.x0[k], 1e-6) << "x0 of unknown " << k + 1;
    EXPECT_NEAR(t[k], want.t[k], 1e-6) << "t of unknown " << k + 1;
    // A fixed unknown may name a parameter with t = 0: only the read value counts.
    if (want.t[k] != 0.0f || want.free[k] != 0) {
      EXPECT_EQ(free[k], want.free[k]) << "free of unknown " << k + 1;
    }
  }
}

// Every equation holds for the unknowns read from the result with several
// choices of the parameters.
template <std::size_t M>
void Expect_Satisfies(const std::array<Vec3<int32_t>, M>& a, const std::array<float, M>& b,
                      const Vec3<float>& x0, const Vec3<float>& t, const Vec3<int32_t>& free) {
  // The zero choice tests x0 alone; the other two move every parameter, so a wrong t or free shows
  // up as an unsatisfied equation.
  const float choices[3][3] = {{0, 0, 0}, {1.5f, -0.75f, 2}, {-3, 0.25f, -1}};
  for (const auto& p : choices) {
    Vec3<double> x{};
    // free is 1-based, hence the - 1 in the index of the parameter.
    for (int k = 0; k < 3; ++k) x[k] = free[k] == 0 ? x0[k] : x0[k] + double(t[k]) * p[free[k] - 1];
    for (std::size_t i = 0; i < M; ++i)
      EXPECT_NEAR(a[i][0] * x[0] + a[i][1] * x[1] + a[i][2] * x[2], b[i], 1e-5) << "equation " << i + 1;
  }
}

// A square system with its expected outcome; want.message is empty for a solvable one.
struct Case3 {
  const char* label;
  Mat3<int32_t> a;
  Vec3<float> b;
  Outcome want;
};

TEST(SolveSystem3, SolvesRegularSingularAndInconsistentSystems) {
  // In the case without zero coefficients the determinant is 0 and no row is a multiple of
  // another, so the first two rows go to Solve_System_2x3, which refuses them as neither has a
  // zero. With rows 1 and 2 opposite, one of them is dropped, x(2) = 0.5 + p(1) remains and the
  // last row fixes x(3) = 0.5 / -2 = -0.25.
  const std::vector<Case3> cases = {
      {"regular diagonal",
       {{{1, 0, 0}, {0, 2, 0}, {0, 0, 4}}},
       {1, 1, 1},
       {{1, 0.5f, 0.25f}, {0, 0, 0}, {0, 0, 0}, ""}},
      {"zero matrix, zero b", {}, {0, 0, 0}, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""}},
      {"zero matrix, b inconsistent", {}, {0, 0.1f, 0}, Failure("Inconsistent system (3 x 3)")},
      {"zero matrix, b equal to tolerance", {}, {1.0e-5f, 0, 0}, Failure("Inconsistent system (3 x 3)")},
      {"zero matrix, b under tolerance", {}, {0.999e-5f, 0, 0}, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""}},
      {"rows 1 and 2 opposite",
       {{{-1, 1, 0}, {1, -1, 0}, {0, 0, -2}}},
       {0.5f, -0.5f, 0.5f},
       {{0, 0.5f, -0.25f}, {1, 1, 0}, {1, 1, 0}, ""}},
      {"row 2 twice row 1",
       {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}},
       {0.5f, 1, 0.25f},
       {{0, 0.5f, 0.25f}, {1, -1, 0}, {1, 1, 0}, ""}},
      {"replaced row is not tested",
       {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}},
       {0.5f, 7, 0.25f},
       {{0, 0.5f, 0.25f}, {1, -1, 0}, {1, 1, 0}, ""}},
      {"rows without zero coefficients",
       {{{1, 1, 1}, {1, -1, 1}, {2, 0, 2}}},
       {0, 0, 0},
       Failure("Inconsistent case ax+by+cz=t (1x3)")},
      {"two zero rows",
       {{{0, 0, 0}, {0, 0, 4}, {0, 0, 0}}},
       {0.3f, 2, 9},
       {{0, 0, 0.5f}, {1, 1, 0}, {1, 2, 0}, ""}},
      {"one zero row",
       {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}},
       {5, 1, 0},
       {{1, 0, -1}, {0, 1, -1}, {0, 2, 2}, ""}},
      // 65536 * 65536 wraps to 0 in 32 bits: the system is regular all the same.
      {"determinant beyond 32 bits",
       {{{65536, 0, 0}, {0, 65536, 0}, {0, 0, 1}}},
       {1, 2, 3},
       {{1.0f / 65536, 2.0f / 65536, 3}, {0, 0, 0}, {0, 0, 0}, ""}},
  };
  for (const auto& c : cases) {
    Vec3<float> x0{}, t{};
    Vec3<int32_t> free{};
    Solve_System3(c.a, c.b, x0, t, free);
    Expect_Outcome(c.want, x0, t, free, c.label);
  }
}

TEST(SolveSystem3, ErrorStateDescribesTheLastCallOnly) {
  Vec3<float> x0{}, t{};
  Vec3<int32_t> free{};
  // A zero matrix with a nonzero right-hand side sets the error that the regular system after it
  // must clear.
  Solve_System3({}, {1, 0, 0}, x0, t, free);
  ASSERT_TRUE(Err_Math3D);
  Solve_System3({{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, {1, 1, 1}, x0, t, free);
  EXPECT_FALSE(Err_Math3D);
  EXPECT_EQ(Err_Math3D_Mess, "");
}

// Two equations in three unknowns with the expected outcome.
struct Case2x3 {
  const char* label;
  std::array<Vec3<int32_t>, 2> a;
  std::array<float, 2> b;
  Outcome want;
};

TEST(SolveSystem2x3, SolvesEachShapeOfSystem) {
  // The cases walk through the number of zero columns. For the one with x(1) fixed, the rows (0,
  // 1, 1) and (1, 1, 1) have the cross product (0, 1, -1): x(1) does not move, x(2) becomes the
  // parameter, and setting it to zero leaves x(3) = 1 and x(1) = -1.
  const std::vector<Case2x3> cases = {
      {"single-coefficient equation first",
       {{{1, 0, 0}, {1, 1, 1}}},
       {1, 0},
       {{1, 0, -1}, {0, 1, -1}, {0, 2, 2}, ""}},
      {"x(1) fixed", {{{0, 1, 1}, {1, 1, 1}}}, {1, 0}, {{-1, 0, 1}, {0, 1, -1}, {0, 2, 2}, ""}},
      {"one zero each",
       {{{0, -1, -1}, {-1, -1, 0}}},
       {0.25f, 0.25f},
       {{0, -0.25f, 0}, {1, -1, 1}, {1, 1, 1}, ""}},
      {"one nonzero column, second equation untested",
       {{{0, 2, 0}, {0, 0, 0}}},
       {1, 0.3f},
       {{0, 0.5f, 0}, {1, 0, 1}, {1, 0, 3}, ""}},
      {"zero column 3, dependent rows",
       {{{1, 2, 0}, {2, 4, 0}}},
       {1, 2},
       {{0, 0.5f, 0}, {1, -0.5f, 1}, {1, 1, 3}, ""}},
      {"zero column 1, parameter renumbered",
       {{{0, 1, 2}, {0, 2, 4}}},
       {1, 2},
       {{0, 0, 0.5f}, {1, 1, -0.5f}, {1, 2, 2}, ""}},
      {"zero column 2, regular 2x2",
       {{{2, 0, 1}, {1, 0, 3}}},
       {3, 5},
       {{0.8f, 0, 1.4f}, {0, 1, 0}, {0, 2, 0}, ""}},
      {"zero matrix, b at tolerance", {}, {1.0e-5f, -1.0e-5f}, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""}},
      {"zero matrix, b beyond tolerance", {}, {0, 2.0e-5f}, Failure("Inconsistent solution in (2x3)")},
      {"zero equation beside a full one",
       {{{0, 0, 0}, {1, 2, 3}}},
       {0, 1},
       Failure("Inconsistent case ax+by+cz=t (1x3)")},
      {"two full equations", {{{1, 1, 1}, {1, 2, 3}}}, {0, 1}, Failure("Inconsistent case ax+by+cz=t (1x3)")},
  };
  for (const auto& c : cases) {
    Vec3<float> x0{}, t{};
    Vec3<int32_t> free{};
    Solve_System_2x3(c.a, c.b, x0, t, free);
    Expect_Outcome(c.want, x0, t, free, c.label);
  }
}

// Coefficients that are not multiples of one another: the reduced equation
// must be formed exactly, or the line misses the equations.
TEST(SolveSystem2x3, LineSatisfiesBothEquationsForAnyCoefficients) {
  // The second system is the first with its rows swapped, so the solver must cope with the zero
  // coefficient in either equation. Since b keeps its order, the two have different solutions.
  const std::vector<std::array<Vec3<int32_t>, 2>> systems = {
      {{{0, 2, 3}, {5, 7, 11}}}, {{{5, 7, 11}, {0, 2, 3}}}, {{{3, 0, 2}, {7, 5, 11}}},
      {{{0, 0, 3}, {5, 7, 11}}}, {{{2, 3, 0}, {4, 0, 7}}},  {{{-2, 0, 3}, {0, 5, -7}}},
      {{{0, 4, 0}, {3, 6, 9}}},
  };
  const std::array<float, 2> b = {1, 2};
  for (const auto& a : systems) {
    SCOPED_TRACE(testing::Message() << "rows " << a[0][0] << a[0][1] << a[0][2] << " / " << a[1][0] << a[1][1]
                                    << a[1][2]);
    Vec3<float> x0{}, t{};
    Vec3<int32_t> free{};
    Solve_System_2x3(a, b, x0, t, free);
    ASSERT_FALSE(Err_Math3D) << Err_Math3D_Mess;
    Expect_Satisfies(a, b, x0, t, free);
    // The line's parameter is x(1), or x(2) when x(1) is fixed.
    const int parameter = t[0] == 0 ? 2 : 1;
    // The parameter has to name itself, in 1-based numbering.
    EXPECT_EQ(free[parameter - 1], parameter);
  }
  Vec3<float> x0{}, t{};
  Vec3<int32_t> free{};
  // The cross product of the rows is (1, 15, -10). With x(1) = 0 the equations 2.x(2) + 3.x(3) = 1
  // and 7.x(2) + 11.x(3) = 2 give x(2) = 5 and x(3) = -3.
  Solve_System_2x3({{{0, 2, 3}, {5, 7, 11}}}, b, x0, t, free);
  Expect_Outcome({{0, 5, -3}, {1, 15, -10}, {1, 1, 1}, ""}, x0, t, free, "values");
}

TEST(SolveSystem3, ReducedSystemsSatisfyTheirEquations) {
  // In the second system row 3 is the sum of rows 1 and 2, and so is its right-hand side, 3 = 1 +
  // 2. The equation left out by the reduction therefore still holds, as Expect_Satisfies requires
  // of all three. The other systems reduce through their zero rows.
  const std::vector<std::pair<Mat3<int32_t>, Vec3<float>>> systems = {
      {{{{1, -1, 0}, {0, 0, 0}, {0, 1, -1}}}, {0.5f, 0, 0.25f}},
      {{{{0, 2, 3}, {5, 7, 11}, {5, 9, 14}}}, {1, 2, 3}},
      {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 0}}}, {0.5f, 0.5f, 0}},
      {{{{2, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {1, 0, 0}},
  };
  for (const auto& [a, b] : systems) {
    Vec3<float> x0{}, t{};
    Vec3<int32_t> free{};
    Solve_System3(a, b, x0, t, free);
    ASSERT_FALSE(Err_Math3D) << Err_Math3D_Mess;
    Expect_Satisfies(std::array<Vec3<int32_t>, 3>{a[0], a[1], a[2]}, std::array<float, 3>{b[0], b[1], b[2]},
                     x0, t, free);
  }
}

TEST(SolveSystem2x2, FollowsItsRules) {
  struct Case {
    const char* label;
    std::array<std::array<int32_t, 2>, 2> a;
    std::array<float, 2> b;
    std::array<float, 2> x0, t;
    std::array<int32_t, 2> free;
    const char* message;
  };
  // The regular case has determinant 2*3 - 1*1 = 5, so x(1) = (3*3 - 1*5) / 5 = 0.8 and x(2) =
  // (2*5 - 1*3) / 5 = 1.4. In the zero-column case b[1] = 9 does not fit x(2) = 0.5 and is not
  // compared. A right-hand side equal to the tolerance is accepted here.
  const std::vector<Case> cases = {
      {"regular", {{{2, 1}, {1, 3}}}, {3, 5}, {0.8f, 1.4f}, {0, 0}, {0, 0}, ""},
      {"zero second equation untested", {{{1, 2}, {0, 0}}}, {1, 0.7f}, {0, 0.5f}, {1, -0.5f}, {1, 1}, ""},
      {"zero first equation", {{{0, 0}, {4, 0}}}, {3, 1}, {0.25f, 0}, {0, 1}, {0, 2}, ""},
      {"zero column", {{{0, 2}, {0, 4}}}, {1, 9}, {0, 0.5f}, {1, 0}, {1, 0}, ""},
      {"dependent rows", {{{2, 3}, {4, 6}}}, {1, 2}, {0, 1.0f / 3}, {1, -2.0f / 3}, {1, 1}, ""},
      {"zero matrix, b at tolerance", {}, {1.0e-5f, 0}, {0, 0}, {1, 1}, {1, 2}, ""},
      {"zero matrix, b beyond tolerance",
       {},
       {0, 1.1e-5f},
       {0, 0},
       {1, 1},
       {0, 0},
       "Inconsistent solution (2x2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::array<float, 2> x0{}, t{};
    std::array<int32_t, 2> free{};
    Solve_System_2x2(c.a, c.b, x0, t, free);
    EXPECT_EQ(Err_Math3D_Mess, c.message);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(x0[k], c.x0[k], 1e-6);
      EXPECT_NEAR(t[k], c.t[k], 1e-6);
      // free is compared strictly, unlike in Expect_Outcome, so a fixed unknown must report 0.
      EXPECT_EQ(free[k], c.free[k]);
    }
  }
}

TEST(SolveSystem1x3, FollowsItsRules) {
  struct Case {
    const char* label;
    Vec3<int32_t> a;
    float d;
    Outcome want;
  };
  // For (0, 1, 2) and d = 1, x(1) and x(2) stay free and x(3) = 0.5 - 0.5.p(2). Here d has to be
  // smaller than the tolerance, so 1.0e-5 fails and 0.9e-5 passes.
  const std::vector<Case> cases = {
      {"third coefficient zero", {1, 2, 0}, 1, {{0, 0.5f, 0}, {1, -0.5f, 1}, {1, 1, 3}, ""}},
      {"first coefficient zero", {0, 1, 2}, 1, {{0, 0, 0.5f}, {1, 1, -0.5f}, {1, 2, 2}, ""}},
      {"single coefficient", {0, 0, 4}, 2, {{0, 0, 0.5f}, {1, 1, 0}, {1, 2, 0}, ""}},
      {"three coefficients", {1, 1, 1}, 1, Failure("Inconsistent case ax+by+cz=t (1x3)")},
      {"zero equation, d at tolerance", {0, 0, 0}, 1.0e-5f, Failure("Inconsistent solution (1 x 3)")},
      {"zero equation, d under tolerance", {0, 0, 0}, 0.9e-5f, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""}},
  };
  for (const auto& c : cases) {
    Vec3<float> x0{}, t{};
    Vec3<int32_t> free{};
    Solve_System_1x3(c.a, c.d, x0, t, free);
    Expect_Outcome(c.want, x0, t, free, c.label);
  }
}

TEST(SolveSystem1x2, FollowsItsRulesAndReadsTheTolerance) {
  struct Case {
    std::array<int32_t, 2> a;
    float c;
    std::array<float, 2> x0, t;
    std::array<int32_t, 2> free;
    const char* message;
  };
  // The last two cases lie on either side of the strict comparison: 1.0e-5 is refused and 0.9e-5
  // leaves both unknowns free.
  const std::vector<Case> cases = {
      {{2, 3}, 1, {0, 1.0f / 3}, {1, -2.0f / 3}, {1, 1}, ""},
      {{0, 4}, 1, {0, 0.25f}, {1, 0}, {1, 0}, ""},
      {{4, 0}, 1, {0.25f, 0}, {0, 1}, {0, 2}, ""},
      {{0, 0}, 1.0e-5f, {0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (1x2)"},
      {{0, 0}, 0.9e-5f, {0, 0}, {1, 1}, {1, 2}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a[0] << "," << c.a[1] << " = " << c.c);
    std::array<float, 2> x0{}, t{};
    std::array<int32_t, 2> free{};
    Solve_System_1x2(c.a, c.c, x0, t, free);
    EXPECT_EQ(Err_Math3D_Mess, c.message);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(x0[k], c.x0[k], 1e-6);
      EXPECT_NEAR(t[k], c.t[k], 1e-6);
      EXPECT_EQ(free[k], c.free[k]);
    }
  }
  std::array<float, 2> x0{}, t{};
  std::array<int32_t, 2> free{};
  // The tolerance is global, so it has to be put back before any other test runs. The same
  // right-hand side 0.05 is accepted under 0.1 and refused after the reset, which shows that the
  // solver reads the current value on every call.
  Set_Math3D_Tolerance(0.1f);
  Solve_System_1x2({0, 0}, 0.05f, x0, t, free);
  Reset_Math3D_Tolerance();
  EXPECT_FALSE(Err_Math3D);
  Solve_System_1x2({0, 0}, 0.05f, x0, t, free);
  EXPECT_TRUE(Err_Math3D);
}

}  // namespace
