// The word counter, the damping factor, the absorption coefficients, the
// correction function, and the variance correction file.
#include <cmath>
#include <fstream>
#include <numbers>

#include "qd/profile_data/helpers.hpp"
#include "run_fixture.hpp"

using namespace qd::profile_data;
using namespace fixture;

namespace {

// Blanks before, after or doubled between words add nothing to the count, yet text without any
// word, all blanks or empty, still gives 1. The count cannot tell a caller whether a word is
// there.
TEST(Count_Words_Test, WordsAfterLeftAdjustment) {
  EXPECT_EQ(Count_Words("  a  bb c  "), 3);
  EXPECT_EQ(Count_Words("x"), 1);
  EXPECT_EQ(Count_Words("    "), 1);
  EXPECT_EQ(Count_Words(""), 1);
  EXPECT_EQ(Count_Words("12 13"), 2);
}

TEST(Damping_Test, ModelsZeroDivisorsAndDerivatives) {
  const std::array<float, 4> P{2.0f, 0.5f, 0.2f, 0.1f};
  float y = 0, dq = 0, dr = 0;
  // Model 3 is neither 1 nor 2: there is no damping and y is exactly 1. Since y starts at 0, the 1
  // shows that the call writes it; dq and dr start at 0 too and would pass untouched.
  Calc_Damping_Factor(3.0f, P, 0.4f, 0.7f, 3, y, &dq, &dr);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(dq, 0.0f);
  EXPECT_EQ(dr, 0.0f);
  // Model 2 by hand: f = 1.5 Q/P2, g = 1.5 R, h = 1/(1 + f/g), x = P1 X f h / 1.5.
  Calc_Damping_Factor(3.0f, P, 0.4f, 0.7f, 2, y, &dq, &dr);
  // With these inputs f = 1.2, g = 1.05, h = 0.46667 and x = 2.24, which gives a y of about 0.398.
  // P is indexed from 0, so P2 of the formula is P[1] = 0.5.
  const double f = 1.5 * 0.4 / 0.5, g = 1.5 * 0.7, h = 1.0 / (1.0 + f / g), x = 2.0 * 3.0 / 1.5 * f * h;
  EXPECT_NEAR(y, 1.0 / std::sqrt(1.0 + 2.0 * x + 0.2 * x * x / (1.0 + 0.1 * x)), 1e-6);
  // t is dy/dx. The 0.05 is half of P[3] = 0.1 and comes from differentiating x * x / (1 + 0.1 *
  // x); the two slopes below follow by the chain rule, with h depending on both f and g.
  const double t = -std::pow(y, 3) * (1.0 + 0.2 * x * (1.0 + 0.05 * x) / ((1.0 + 0.1 * x) * (1.0 + 0.1 * x)));
  EXPECT_NEAR(dq, x * t * (1.0 - f * h / g) / 0.4, 1e-5);
  EXPECT_NEAR(dr, 1.5 * t * x * h * f / (g * g), 1e-5);
  // Both models' derivatives against central differences of y.
  for (int32_t model : {1, 2}) {
    const auto y_at = [&](float q, float r) {
      float v = 0;
      Calc_Damping_Factor(3.0f, P, q, r, model, v);
      return static_cast<double>(v);
    };
    Calc_Damping_Factor(3.0f, P, 0.4f, 0.7f, model, y, &dq, &dr);
    float dx = 0;
    Calc_Damping_Factor(3.0f, P, 0.4f, 0.7f, model, y, nullptr, nullptr, &dx);
    float y1 = 0, y0 = 0;
    Calc_Damping_Factor(3.003f, P, 0.4f, 0.7f, model, y1);
    Calc_Damping_Factor(2.997f, P, 0.4f, 0.7f, model, y0);
    // The divisor is the difference of the floats as stored, widened to double, since 3.003f and
    // 2.997f are not exactly the decimals written. The tolerance scales with the slope.
    EXPECT_NEAR(dx, (double{y1} - y0) / (double{3.003f} - 2.997f), 2e-3 * std::abs(dx)) << model;
    const float q1 = 0.401f, q0 = 0.399f, r1 = 0.701f, r0 = 0.699f;
    EXPECT_NEAR(dq, (y_at(q1, 0.7f) - y_at(q0, 0.7f)) / (double{q1} - q0), 2e-3 * std::abs(dq)) << model;
    EXPECT_NEAR(dr, (y_at(0.4f, r1) - y_at(0.4f, r0)) / (double{r1} - r0), 2e-3 * std::abs(dr)) << model;
  }
  // Zero Q, P(2) or R divide nothing: Q = 0 has no extinction but a slope.
  for (auto [p2, q, r] : {std::tuple{0.0f, 0.4f, 0.7f}, {0.5f, 0.0f, 0.7f}, {0.5f, 0.4f, 0.0f}}) {
    const std::array<float, 4> Pz{2.0f, p2, 0.2f, 0.1f};
    for (int32_t model : {1, 2}) {
      Calc_Damping_Factor(3.0f, Pz, q, r, model, y, &dq, &dr);
      EXPECT_EQ(y, 1.0f);
      EXPECT_TRUE(std::isfinite(dq) && std::isfinite(dr));
    }
  }
}

TEST(Absorption_Test, CoefficientsAtZero) {
  // The results land in the shared array Absorption_Coeffs, so a shows what the last call left
  // there. Entries made of two terms are compared to within a few last places, as their sums are
  // rounded.
  Set_Absorption_Coeffs(0.0f);
  const auto& a = Absorption_Coeffs;
  EXPECT_EQ(a[0], 1.71133f);
  EXPECT_EQ(a[1], -0.0927f);
  EXPECT_FLOAT_EQ(a[3], 25.99978f - 26.0456f);
  EXPECT_FLOAT_EQ(a[7], 0.013869f + 0.337894f);
  EXPECT_FLOAT_EQ(a[8], 1.933433f + 1.163198f);
  EXPECT_FLOAT_EQ(a[9], 0.00044365f - 0.004259f);
}

class Correction_Test : public fixture::Run_Test {};

TEST_F(Correction_Test, TableContinuesItsEndIntervalsAndPolynomial) {
  qd::Pcr_Pat(1).ICORR = 1;
  qd::Pcr_Pat(1).NCorr = 3;
  qd::Pcr_Pat(1).Corr_A[0] = 1.0f, qd::Pcr_Pat(1).Corr_A[1] = 2.0f, qd::Pcr_Pat(1).Corr_A[2] = 4.0f;
  qd::Pcr_Pat(1).Corr_B[0] = 10.0f, qd::Pcr_Pat(1).Corr_B[1] = 20.0f, qd::Pcr_Pat(1).Corr_B[2] = 10.0f;
  // Below the first point the line through (1, 10) and (2, 20) runs on: 10 - 10 = 0. At 3 it is
  // halfway from 20 to 10, and at 6 the last slope of -5 per unit gives 10 - 2 * 5 = 0.
  EXPECT_EQ(Correction_Function_Value(1, 0.0f), 0.0f);
  EXPECT_EQ(Correction_Function_Value(1, 3.0f), 15.0f);
  EXPECT_EQ(Correction_Function_Value(1, 4.0f), 10.0f);
  EXPECT_EQ(Correction_Function_Value(1, 6.0f), 0.0f);
  qd::Pcr_Pat(1).ICORR = 2;
  EXPECT_EQ(Correction_Function_Value(1, 2.0f), 10.0f + 20.0f * 2.0f + 10.0f * 4.0f);
  qd::Pattern_Value(9, 1) = 0.5f;
  qd::Pcr_Pat(1).Corr_State = 0;
  EXPECT_EQ(TOF_Intensity_Factor(1, 2.0f, 2.0f), 0.25f * 16.0f);
}

TEST_F(Correction_Test, VarianceTableBySquaresOnTimeOfFlightInOneOverD) {
  qd::Pcr_Pat(1).IXUNIT = 1;
  qd::Pattern(1).Dtt1_Eff = 10000.0f;
  const int32_t n = 6;
  qd::Dim.NPTS[0] = n;
  for (int32_t i = 1; i <= n; ++i) {
    qd::Arr.TXV(i, 1) = 4000.0f + 1000.0f * static_cast<float>(i - 1);  // 1/d from 2.5 down to 1.111
    qd::Arr.VAR(i, 1) = 100.0f;
  }
  // v = 3e3 sqrt(s): the squares are linear in s, so the interpolation is exact.
  std::string table = "header\n2 0.5\n";
  for (float s : {1.0f, 1.5f, 2.0f, 2.5f, 3.0f})
    table += std::to_string(s) + " " + std::to_string(3e3 * std::sqrt(s)) + "\n";
  Write_File("d1.wgt", table);
  Correct_Variances(1, n);
  for (int32_t i = 1; i <= n; ++i) {
    const double s = 10000.0 / qd::Arr.TXV(i, 1);
    // At a time of 4000, s is 2.5 and the squared table value is 9e6 * 2.5 = 2.25e7, so the
    // variance drops from 100 to 100 / 1.75 = 57.14.
    EXPECT_NEAR(qd::Arr.VAR(i, 1), 100.0 / (1.0 + 9e6 * s / 3.0e7), 1e-3) << i;
  }
  std::ifstream detail("test_var.xy");
  int32_t lines = 0;
  for (std::string l; std::getline(detail, l);) ++lines;
  EXPECT_EQ(lines, n);
}

TEST_F(Correction_Test, VarianceTableWarnings) {
  qd::Dim.NPTS[0] = 8;
  for (int32_t i = 1; i <= 8; ++i) qd::Arr.TXV(i, 1) = 0.5f * static_cast<float>(i), qd::Arr.VAR(i, 1) = 5.0f;
  struct Case {
    const char* file;
    const char* text;
    const char* listing;
  } cases[] = {
      {nullptr, "", "File corr_var.wgt, for correcting variances, not found!"},
      {"corr_var.wgt", "h\nx y\n", "error reading file => corr_var.wgt"},
      {"corr_var.wgt", "h\n0 1\n0 1\n1 1\n2 1\n3 1\n4 1\n", nullptr},  // five points, the last counts
      {"corr_var.wgt", "h\n0 1\n0 1\n1 1\n2 1\n3 1\n", "too small number of points"},
      {"corr_var.wgt", "h\n0 1\n0 1\n1 1\n3 1\n2 1\n4 1\n", "abscissae do not increase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Files of the case before would change the outcome: the test_var.xy that the good table
    // leaves behind would fail the check, in the cases after it, that a refused table writes none.
    fs::remove("corr_var.wgt");
    fs::remove("test_var.xy");
    if (c.file) Write_File(c.file, c.text);
    records::Close(7);
    records::Open(7, "listing.out");
    Correct_Variances(1, 8);
    records::Close(7);
    const std::string listing = Bytes("listing.out");
    if (c.listing) {
      EXPECT_NE(listing.find(c.listing), std::string::npos) << listing;
      EXPECT_NE(listing.find(" => WARNING: corrected variances are not used!"), std::string::npos);
      EXPECT_FALSE(fs::exists("test_var.xy"));
      // VAR is filled once, before the loop, so in the cases after the good table this holds
      // because that table leaves point 2 at 5. A table that changed it would call for a refill in
      // each case.
      EXPECT_EQ(qd::Arr.VAR(2, 1), 5.0f);
    } else {
      EXPECT_NE(listing.find(" => File for modifying variances => corr_var.wgt"), std::string::npos)
          << listing;
      EXPECT_TRUE(fs::exists("test_var.xy"));
    }
  }
}

// A point of the table written wrongly, or a blank line before more points,
// stops the run naming the file, the line and the field, where the table
// ended there (and, of fewer than five points, was left unused).
TEST_F(Correction_Test, AVarianceTablePointWrittenWronglyStops) {
  qd::Dim.NPTS[0] = 8;
  for (int32_t i = 1; i <= 8; ++i) qd::Arr.TXV(i, 1) = 0.5f * static_cast<float>(i), qd::Arr.VAR(i, 1) = 5.0f;
  const std::pair<const char*, const char*> cases[] = {
      {"h\n0 1\n0 1\n1 x\n2 1\n3 1\n4 1\n",
       " => corr_var.wgt, line 4: field 2 of the point, 'x', is not a number"},
      {"h\n0 1\n0 1\n1,5 1\n2 1\n3 1\n4 1\n", " => corr_var.wgt, line 4: the point holds a decimal comma"},
      {"h\n0 1\n0 1\n1 1\n\n2 1\n3 1\n4 1\n",
       " => corr_var.wgt, line 5: a blank line stands before the point of line 6"},
  };
  for (const auto& [text, says] : cases) {
    SCOPED_TRACE(text);
    Write_File("corr_var.wgt", text);
    // While recording, a stop is thrown as msg::Recorded_Stop and its screen text is kept, so the
    // test outlives the stop and can search the message.
    msg::Start_Recording();
    EXPECT_THROW(Correct_Variances(1, 8), msg::Recorded_Stop);
    EXPECT_NE(msg::Recorded().screen.find(says), std::string::npos) << msg::Recorded().screen;
    records::Close_All();
  }
}

}  // namespace
