// Solution of the normal equations against numpy's inverse and condition
// number; the singular cases, the covariance scale and the shift damping.
#include "qd/cycles/normal_equations.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/cycles/computed_values.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/run_state/values_read.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/threads/pool.hpp"

namespace cy = qd::cycles;
namespace msg = vdl::messages;

namespace {

class Normal_Equations_Test : public ::testing::Test {
 protected:
  std::string listing;

  void SetUp() override {
    qd::Dim = qd::Run_Dimensions{};
    qd::Dim.MaxPOINT = 4;
    qd::Dim.MaxREFLX = 4;
    qd::Dim.MaxOVERL = 2;
    qd::Dim.MaxPARAM = 600;
    qd::Allocate_Refinement_Arrays();
    for (int i = 1; i <= 32; ++i) qd::Arr.NAMPAR(i) = "Par_" + std::to_string(i);
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    listing = ::testing::TempDir() + std::to_string(::getpid()) + "_normal_equations.out";
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    ASSERT_EQ(records::Open(7, listing, o), records::Ok);
    // The job's listing, as the engine opens it: a stop ends it.
    records::Mark_Listing(7);
  }
  void TearDown() override {
    records::Close_All();
    std::remove(listing.c_str());
    msg::Set_Message_Sink(msg::Console_Sink);
    qd::Deallocate_Refinement_Arrays();
  }
  std::vector<std::string> Listing() {
    records::Close(7);
    std::vector<std::string> lines;
    std::ifstream in(listing);
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    return lines;
  }
  // The upper triangle of a, junk below it, and the vector b.
  static void Load(const std::vector<std::vector<double>>& a, const std::vector<double>& b) {
    const int n = static_cast<int>(a.size());
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j)
        qd::Arr.RJAC(i, j) = j >= i ? a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]
                                    : -777.0;
      qd::Arr.VX(i) = b[static_cast<std::size_t>(i - 1)];
    }
  }
};

std::vector<double> Row(std::istream& in, int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) in >> x;
  return v;
}

}  // namespace

TEST_F(Normal_Equations_Test, InverseShiftsAndConditionAgreeWithNumpy) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/normal_equations.txt");
  std::string header;
  std::getline(in, header);
  int cases = 0, n = 0;
  while (in >> n) {
    SCOPED_TRACE(n);
    std::vector<std::vector<double>> a, inv;
    for (int i = 0; i < n; ++i) a.push_back(Row(in, n));
    const std::vector<double> b = Row(in, n);
    for (int i = 0; i < n; ++i) inv.push_back(Row(in, n));
    const std::vector<double> x = Row(in, n);
    double cond = 0.0;
    in >> cond;
    Load(a, b);
    // Previous shifts of the same sign: every shift is accepted as solved.
    std::vector<float> prev(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      prev[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)] < 0 ? -1.0f : 1.0f;
    ASSERT_EQ(cy::Solve_Normal_Equations(n, 0.5f, prev), cy::Solve_Status::Solved);
    for (int i = 1; i <= n; ++i) {
      const double xi = x[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(qd::Arr.VX(i), xi, 1e-5 * std::fabs(xi) + 1e-12) << i;
      EXPECT_EQ(prev[static_cast<std::size_t>(i - 1)], static_cast<float>(qd::Arr.VX(i)));
      for (int j = 1; j <= n; ++j) {
        const double r = inv[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
        const double diag = std::sqrt(
            std::fabs(inv[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(i - 1)] *
                      inv[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(j - 1)]));
        EXPECT_NEAR(qd::Arr.RJAC(i, j), r, 1e-5 * diag) << i << " " << j;
      }
    }
    EXPECT_NEAR(cy::Lsq.COND_LSQ, cond, 1e-4 * cond);
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}

TEST_F(Normal_Equations_Test, OneParameterCovarianceScaleAndDamping) {
  std::vector<float> prev{0.0f};
  Load({{4.0}}, {2.0});
  ASSERT_EQ(cy::Solve_Normal_Equations(1, 3.0f, prev), cy::Solve_Status::Solved);
  EXPECT_EQ(cy::Lsq.COND_LSQ, 1.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(qd::Arr.VX(1)), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(qd::Arr.RJAC(1, 1)), 0.75f);  // the inverse times chi2
  EXPECT_FLOAT_EQ(prev[0], 0.5f);

  // Damping of a two-parameter diagonal system, shifts 2 and -3.
  struct Case {
    float prev1, prev2;    // previous accepted shifts
    float shift1, shift2;  // shifts as applied
    float kept1, kept2;    // previous shifts afterwards
  };
  for (const Case& c : {Case{0.0f, 0.0f, 2.0f, -1.5f, 2.0f, 0.0f},    // first cycle: negative halved
                        Case{1.0f, -1.0f, 2.0f, -3.0f, 2.0f, -3.0f},  // same signs accepted
                        Case{-3.0f, 4.1f, 2.0f, -3.0f, 2.0f, -3.0f},  // sign change, below 0.75 of previous
                        Case{-2.0f, 4.0f, 1.0f, -1.5f, -2.0f, 4.0f}}) {  // 0.75 of previous or more: halved
    Load({{1.0, 0.0}, {0.0, 2.0}}, {2.0, -6.0});
    std::vector<float> p{c.prev1, c.prev2};
    ASSERT_EQ(cy::Solve_Normal_Equations(2, 0.2f, p), cy::Solve_Status::Solved);
    EXPECT_FLOAT_EQ(static_cast<float>(qd::Arr.VX(1)), c.shift1) << c.prev1;
    EXPECT_FLOAT_EQ(static_cast<float>(qd::Arr.VX(2)), c.shift2) << c.prev2;
    EXPECT_FLOAT_EQ(p[0], c.kept1);
    EXPECT_FLOAT_EQ(p[1], c.kept2);
    EXPECT_FLOAT_EQ(static_cast<float>(qd::Arr.RJAC(2, 2)), 0.5f);  // chi2 below 1: the inverse itself
  }
}

// The two coefficients of a polynomial background (of the first power
// about the origin Bkpos) are one function: a shift of the function is
// halved, both coefficients together, when it turns back against the last
// one kept (in the first cycle, when it lowers the background on the
// whole), so that two origins take the same shift of the same function. A
// coefficient alone would be halved by its own sign (a first shift of 3 -
// 0.01 x about an origin at 10 degrees is 2.9 and -0.1; about 82.5 it is
// 2.175 and -0.825).
TEST_F(Normal_Equations_Test, ABackgroundPolynomialIsHalvedAsOneFunction) {
  constexpr int Points = 30;
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.NPATT = 1;
  qd::Dim.MaxPOINT = Points;
  qd::Dim.NPTS[0] = Points;
  qd::Allocate_Refinement_Arrays();
  for (int i = 1; i <= Points; ++i) qd::Arr.TXV(i, 1) = 10.0f + 5.0f * static_cast<float>(i - 1);
  qd::Pcr_Pat(1).NBCKGD = 0;
  qd::Pattern_Param_No(qd::Pat_Bck1, 1) = 1;
  qd::Pattern_Param_No(qd::Pat_Bck1 + 1, 1) = 2;
  qd::Pattern_Code(qd::Pat_Bck1, 1) = qd::Pattern_Code(qd::Pat_Bck1 + 1, 1) = 1.0f;
  qd::profile_cw::Set_Background_Flags(1);
  ASSERT_TRUE(qd::profile_cw::Polynomial_Background(1));
  // a + b (x - 82.5) in the coefficients about the origin (x / origin - 1).
  const auto about = [](float origin, double a, double b) {
    return std::vector<double>{a + b * (origin - 82.5), b * origin};
  };
  struct Case {
    const char* what;
    double prev_a, prev_b, a, b;  // the last function kept, the solved one
    bool halved;
  };
  for (const Case& c :
       {Case{"first, lowering", 0, 0, -1.0, 0.05, true}, Case{"first, raising", 0, 0, 3.0, -0.01, false},
        Case{"turning back", 2.0, 0.02, -1.8, -0.018, true},
        Case{"turning back, small", 2.0, 0.02, -1.0, -0.01, false},
        Case{"going on", 2.0, 0.02, 1.0, -0.01, false}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<double>> shifts;
    for (const float origin : {10.0f, 82.5f, 155.0f}) {
      qd::Pattern(1).Bkpos = origin;
      const std::vector<double> prev_c = about(origin, c.prev_a, c.prev_b), solved = about(origin, c.a, c.b);
      std::vector<float> prev{static_cast<float>(prev_c[0]), static_cast<float>(prev_c[1])};
      Load({{1.0, 0.0}, {0.0, 1.0}}, solved);
      ASSERT_EQ(cy::Solve_Normal_Equations(2, 0.5f, prev), cy::Solve_Status::Solved);
      const double f = c.halved ? 0.5 : 1.0;
      EXPECT_NEAR(qd::Arr.VX(1), f * solved[0], 1e-12 * (1.0 + std::fabs(solved[0]))) << origin;
      EXPECT_NEAR(qd::Arr.VX(2), f * solved[1], 1e-12 * (1.0 + std::fabs(solved[1]))) << origin;
      // A halved shift keeps the last one; a shift taken is kept.
      EXPECT_FLOAT_EQ(prev[0], static_cast<float>(c.halved ? prev_c[0] : solved[0])) << origin;
      EXPECT_FLOAT_EQ(prev[1], static_cast<float>(c.halved ? prev_c[1] : solved[1])) << origin;
    }
  }
}

TEST_F(Normal_Equations_Test, VanishingDiagonalNamesTheFirstParameterAndInvertsNothing) {
  std::vector<float> prev{0.0f, 0.0f, 0.0f};
  Load({{2.0, 1.0, 0.5}, {0.0, 0.0, 0.3}, {0.0, 0.0, -1.0}}, {1.0, 1.0, 1.0});
  cy::Lsq.COND_LSQ = 42.0f;
  EXPECT_EQ(cy::Solve_Normal_Equations(3, 1.0f, prev), cy::Solve_Status::Singular_Diagonal);
  EXPECT_EQ(qd::Arr.RJAC(2, 1), 1.0f);  // symmetrised
  EXPECT_EQ(qd::Arr.RJAC(1, 1), 2.0f);  // not inverted
  EXPECT_EQ(qd::Arr.VX(1), 1.0f);
  EXPECT_EQ(cy::Lsq.COND_LSQ, 42.0f);
  const std::vector<std::string> screen = msg::Recorded_Lines();
  ASSERT_GE(screen.size(), 2u);
  EXPECT_EQ(screen[0], "  ==> Singular matrix!!, problem with Par_2 no.:       2");
  EXPECT_TRUE(msg::Recorded().stops.empty());
  const std::vector<std::string> out = Listing();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], " ==> Singular matrix!!, problem with parameter no.:    2 ->Par_2");
}

// Where the control file gives the parameter of the vanishing row follows
// the stop's lines, on the screen (one message of the box) and the listing;
// a parameter the reader placed no value of is named by its code alone.
TEST_F(Normal_Equations_Test, VanishingDiagonalSaysWhereTheControlFileGivesTheParameter) {
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.NPATT = 1;
  qd::Allocate_Refinement_Arrays();
  for (int i = 1; i <= 3; ++i) qd::Arr.NAMPAR(i) = "Par_" + std::to_string(i);
  qd::Pattern_Param_No(1, 1) = 2;  // the zero shift of pattern 1
  qd::Pattern_Param_No(2, 1) = 3;
  qd::Forget_Values_Read();
  qd::Note_Places_File("job.pcr");
  qd::Note_Place_Read(&qd::Pattern_Value(1, 1), 19, 1);
  qd::Note_Place_Read(&qd::Pattern_Code(1, 1), 19, 2);
  qd::Note_Place_Read(&qd::Pattern_Code(2, 1), 19, 4);
  std::vector<float> prev{0.0f, 0.0f, 0.0f};
  Load({{2.0, 1.0, 0.5}, {0.0, 0.0, 0.3}, {0.0, 0.0, -1.0}}, {1.0, 1.0, 1.0});
  EXPECT_EQ(cy::Solve_Normal_Equations(3, 1.0f, prev), cy::Solve_Status::Singular_Diagonal);
  const std::string line =
      " => Parameter 2: Par_2, read from job.pcr line 19, field 1 (its code: line 19, field 2)";
  EXPECT_EQ(msg::Recorded_Lines(),
            (std::vector<std::string>{"  ==> Singular matrix!!, problem with Par_2 no.:       2",
                                      " =>  Singular Matrix!!", line}));
  EXPECT_EQ(Listing(), (std::vector<std::string>{
                           " ==> Singular matrix!!, problem with parameter no.:    2 ->Par_2", line}));
  EXPECT_EQ(cy::Origin_Line(3, cy::Origin::Named),
            "Parameter 3: Par_3, its code read from job.pcr line 19, field 4");
  EXPECT_EQ(cy::Origin_Line(1, cy::Origin::Named), "");  // placed nowhere
  qd::Forget_Values_Read();
}

// A parameter the data do not tell from those before it (its column the
// sum of theirs but for 1e-13 of it) keeps its value: its shift is 0, its
// covariances 0 and its variance the inverse of what it keeps, and the
// listing and the screen name it; the others take the shifts of their own
// equations.
TEST_F(Normal_Equations_Test, AnUndeterminedParameterKeepsItsValue) {
  std::vector<float> prev{0.0f, 0.0f, 0.0f};
  Load({{2.0, 1.0, 3.0}, {0.0, 2.0, 3.0}, {0.0, 0.0, 6.0 + 6.0e-13}}, {1.0, 2.0, 3.0});
  ASSERT_EQ(cy::Solve_Normal_Equations(3, 0.5f, prev), cy::Solve_Status::Solved);
  EXPECT_NEAR(qd::Arr.VX(1), 0.0, 1e-12);
  EXPECT_NEAR(qd::Arr.VX(2), 1.0, 1e-12);
  EXPECT_EQ(qd::Arr.VX(3), 0.0);
  EXPECT_EQ(qd::Arr.RJAC(1, 3), 0.0);
  EXPECT_EQ(qd::Arr.RJAC(3, 2), 0.0);
  EXPECT_NEAR(qd::Arr.RJAC(1, 1), 2.0 / 3.0, 1e-12);
  EXPECT_GT(qd::Arr.RJAC(3, 3), 1.0e10);
  const std::string line =
      " => Parameter no. 3 (Par_3) is not determined by the data beside the parameters before it: it keeps its "
      "value at this cycle";
  EXPECT_EQ(Listing(), std::vector<std::string>{line});
  EXPECT_NE(std::find(msg::Recorded_Lines().begin(), msg::Recorded_Lines().end(), line),
            msg::Recorded_Lines().end());
}

// A matrix whose condition figure passes the reals' range (parameters of
// scales 1e20 apart) determines no shift: the run stops on a singular
// matrix naming the figure, where one of 1e30 is solved and listed.
TEST_F(Normal_Equations_Test, AConditionPastTheRealsIsASingularMatrix) {
  std::vector<float> prev{0.0f, 0.0f};
  Load({{1.0e15, 0.0}, {0.0, 1.0e-15}}, {1.0, 1.0});
  ASSERT_EQ(cy::Solve_Normal_Equations(2, 1.0f, prev), cy::Solve_Status::Solved);
  EXPECT_FLOAT_EQ(cy::Lsq.COND_LSQ, 1.0e30f);
  Load({{1.0e20, 0.0}, {0.0, 1.0e-20}}, {1.0, 1.0});
  EXPECT_THROW(cy::Solve_Normal_Equations(2, 1.0f, prev), msg::Recorded_Stop);
  EXPECT_EQ(Listing(), (std::vector<std::string>{
                           " ==> The condition figure of the normal matrix,  1.000E+40, "
                           "passes the range of the reals: no shift is determined",
                           " ==> Singular matrix!!, fix some parameters!",
                           " =>  Singular matrix!!, fix some parameters!", " =>  Singular Matrix!!"}));
}

TEST_F(Normal_Equations_Test, VanishingPivotEndsTheProgram) {
  std::vector<float> prev{0.0f, 0.0f};
  Load({{1.0, 1.0}, {0.0, 1.0}}, {1.0, 1.0});
  EXPECT_THROW(cy::Solve_Normal_Equations(2, 1.0f, prev), msg::Recorded_Stop);
  const std::vector<std::string> out = Listing();
  // The listing's line, then what the screen said of the stop.
  EXPECT_EQ(out, (std::vector<std::string>{" ==> Singular matrix!!, fix some parameters!",
                                           " =>  Singular matrix!!, fix some parameters!",
                                           " =>  Singular Matrix!!"}));
}

// The inversion alone, on full (non-symmetric) squares of sizes 1 to 50:
// numpy's inverse, solution and condition number, and its singular cases.
TEST_F(Normal_Equations_Test, InversionAgreesWithNumpyAndReportsSingularMatrices) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/normal_matrix_inversion.txt");
  for (std::string s; in.peek() == '#' && std::getline(in, s);) {
  }
  int solved = 0, singular = 0, n = 0;
  std::string kind;
  while (in >> kind >> n) {
    SCOPED_TRACE(kind + " " + std::to_string(n));
    std::vector<std::vector<double>> a;
    for (int i = 0; i < n; ++i) a.push_back(Row(in, n));
    const std::vector<double> b = Row(in, n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j)
        qd::Arr.RJAC(
            i, j) = static_cast<float>(a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
      qd::Arr.VX(i) = static_cast<float>(b[static_cast<std::size_t>(i - 1)]);
    }
    float cond = -1.0f;
    if (kind == "singular") {
      std::string word;
      in >> word;
      msg::Start_Recording();
      EXPECT_THROW(cy::Invert_Normal_Matrix(qd::Arr.RJAC, qd::Arr.VX, n, cond), msg::Recorded_Stop);
      EXPECT_EQ(cond, -1.0f);
      ASSERT_FALSE(msg::Recorded().stops.empty());
      ++singular;
      continue;
    }
    std::vector<std::vector<double>> inv;
    for (int i = 0; i < n; ++i) inv.push_back(Row(in, n));
    const std::vector<double> x = Row(in, n);
    double want_cond = 0.0;
    in >> want_cond;
    ASSERT_EQ(cy::Invert_Normal_Matrix(qd::Arr.RJAC, qd::Arr.VX, n, cond), cy::Solve_Status::Solved);
    // Errors are measured against the largest element of a row of the
    // inverse, the precision a single-precision result can carry.
    for (int i = 1; i <= n; ++i) {
      double row_max = 0.0;
      for (double v : inv[static_cast<std::size_t>(i - 1)]) row_max = std::max(row_max, std::fabs(v));
      for (int j = 1; j <= n; ++j)
        EXPECT_NEAR(qd::Arr.RJAC(i, j), inv[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)],
                    2e-5 * row_max)
            << i << " " << j;
      double x_max = 0.0;
      for (double v : x) x_max = std::max(x_max, std::fabs(v));
      EXPECT_NEAR(qd::Arr.VX(i), x[static_cast<std::size_t>(i - 1)], 2e-5 * x_max) << i;
    }
    EXPECT_NEAR(cond, want_cond, 1e-4 * want_cond);
    if (n == 1) {
      EXPECT_EQ(cond, 1.0f);
    }
    ++solved;
  }
  EXPECT_EQ(solved, 14);
  EXPECT_EQ(singular, 3);
  // The first stop closed the listing; its line is there.
  const std::vector<std::string> out = Listing();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], " ==> Singular matrix!!, fix some parameters!");
}

TEST_F(Normal_Equations_Test, InversionOfNothingOnlyClearsTheCondition) {
  qd::Arr.RJAC(1, 1) = 5.0f;
  float cond = 7.0f;
  EXPECT_EQ(cy::Invert_Normal_Matrix(qd::Arr.RJAC, qd::Arr.VX, 0, cond), cy::Solve_Status::Solved);
  EXPECT_EQ(cond, 0.0f);
  EXPECT_EQ(qd::Arr.RJAC(1, 1), 5.0f);
}

namespace {

// Neither panels of pivots nor the count of threads change a bit: an n x n
// matrix inverted one pivot at a time on one thread, and in panels of 7 and
// 32 (the last panel short) on 1 and 7 threads, through the fixture's
// arrays. With small whole numbers many candidate pivots tie, and the
// first of them by position is the pivot.
void Panels_And_Threads_Give_The_Same_Bits(int32_t n, bool whole_numbers) {
  SCOPED_TRACE(testing::Message() << n << " rows" << (whole_numbers ? ", whole numbers" : ""));
  uint64_t seed = 99;
  auto uniform = [&]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5);
  };
  std::vector<float> m(static_cast<std::size_t>(n * n)), v(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = whole_numbers ? std::round(6.0f * uniform()) : uniform();
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = uniform();
  // Ill-conditioned (the last rows near copies of the first), so that the
  // order of the work shows in the last bits of the results.
  for (std::size_t i = n - 20; i < static_cast<std::size_t>(n); ++i)
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
      m[i * n + j] = m[(i - (n - 20)) * n + j] + 1.0e-4f * uniform();
  auto invert = [&](int32_t block, std::vector<double>& inv, std::vector<double>& x) {
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) qd::Arr.RJAC(i, j) = m[static_cast<std::size_t>((i - 1) * n + j - 1)];
      qd::Arr.VX(i) = v[static_cast<std::size_t>(i - 1)];
    }
    float cond = 0.0f;
    ASSERT_EQ(cy::Invert_Normal_Matrix_Blocked(qd::Arr.RJAC, qd::Arr.VX, n, cond, block),
              cy::Solve_Status::Solved);
    inv.clear();
    x.clear();
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) inv.push_back(qd::Arr.RJAC(i, j));
      x.push_back(qd::Arr.VX(i));
    }
    x.push_back(cond);
  };
  std::vector<double> inv1, x1;
  vdl::threads::Set_Thread_Count(1);
  invert(1, inv1, x1);
  for (int32_t threads : {1, 7})
    for (int32_t block : {7, 32}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, panels of " << block);
      vdl::threads::Set_Thread_Count(threads);
      std::vector<double> inv, x;
      invert(block, inv, x);
      EXPECT_EQ(std::memcmp(inv.data(), inv1.data(), inv.size() * sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(x.data(), x1.data(), x.size() * sizeof(double)), 0);
    }
  vdl::threads::Set_Thread_Count(0);
}

}  // namespace

// Matrices of 150 rows (large enough for the threads) and 600 (whose
// pivots eliminate on the threads too).
TEST_F(Normal_Equations_Test, PanelsOfPivotsAndThreadsGiveTheSameBits) {
  for (const int32_t n : {150, 600})
    for (const bool whole_numbers : {false, true}) Panels_And_Threads_Give_The_Same_Bits(n, whole_numbers);
}
