/*
 * Checks the text of the least-squares reports: each test writes one to a temporary file through a
 * records unit, closes the unit and compares the lines read back. No fit is run. The printers read
 * the correlations from the module's shared Lsq_Correlation, so a test fills that matrix by hand
 * before the call, and where needed Lsq_Curvature and Lsq_Free_Names too. Those variables keep
 * their contents from one test to the next, so a new test must set what its report depends on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/records/records.hpp"
#include "vdl/least_squares/listing.hpp"

namespace lsq = vdl::least_squares;

namespace {

// The process number in the file name keeps test processes running side by side from overwriting
// each other's report. The unit is closed before the file is read, so that the whole report is
// there.
std::vector<std::string> Listing(float chi2, const lsq::LSQ_Conditions& c, const lsq::LSQ_State& s) {
  const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_lsq_listing.txt";
  const int unit = 77;
  EXPECT_EQ(records::Open(unit, path, {records::Open_Status::Replace, records::Open_Action::Write}), 0);
  lsq::Write_LSQ_Output(chi2, unit, c, s);
  records::Close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string ln; std::getline(in, ln);) lines.push_back(ln);
  std::remove(path.c_str());
  return lines;
}

}  // namespace

// Three free parameters of four: correlations 90 % (listed), -95 % (not:
// only positive ones count) and 100 % (listed, capped); the final list by
// model number; the same report on a second call.
TEST(Write_LSQ_Output, CorrelationsAndFinalList) {
  lsq::LSQ_Conditions c;
  c.free_params = 3;
  c.corrmax = 70;
  lsq::LSQ_State s;
  s.param_count = 4;
  const int16_t codes[] = {1, 0, 1, 1};
  const char* names[] = {"Scale", "Fixed", "Width", "Shift"};
  // Values are 1.5 (i + 1) and deviations 0.01 (i + 1), so each row shows which model parameter it
  // came from: Width, at i = 2, must print 4.5 and 0.03. The fixed parameter gets deviation 0.
  for (std::size_t i = 0; i < 4; ++i) {
    s.codes[i] = codes[i];
    s.names[i] = names[i];
    s.values[i] = 1.5f * static_cast<float>(i + 1);
    s.sigmas[i] = codes[i] ? 0.01f * static_cast<float>(i + 1) : 0.0f;
  }
  // Packed in the order of the free parameters, without "Fixed": Width is entry 1 here but number
  // 3 in the model.
  lsq::Lsq_Free_Names[0] = "Scale";
  lsq::Lsq_Free_Names[1] = "Width";
  lsq::Lsq_Free_Names[2] = "Shift";
  lsq::Lsq_Curvature = vdl::numerics::Array2_R::From_Rows({{4, 0, 0}, {0, 9, 0}, {0, 0, 0}});
  // With ones on the diagonal the off-diagonal elements are themselves the correlations, 0.9 being
  // 90 %.
  lsq::Lsq_Correlation = vdl::numerics::Array2_R::From_Rows(
      {{1, 0.9f, 1}, {0.9f, 1, -0.95f}, {1, -0.95f, 1}});
  // The listed names have five letters, so 35 blanks fill them to Lsq_Name_Length, 40.
  const std::string pad = std::string(35, ' ');
  const std::vector<std::string> expected = {
      "",
      " => Correlation Matrix: ",
      "",
      "    Correlation:  90 > 70% for parameters:   Scale" + pad + " & Width" + pad,
      "    Correlation: 100 > 70% for parameters:   Scale" + pad + " & Shift" + pad,
      "",
      " => There are   2 values of Correlation > 70%",
      "",
      "",
      "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
      "      --------------------------------------------------------",
      "",
      "",
      "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation",
      "",
      "    1    Scale" + pad + "     1             1.50000             0.01000",
      "    2    Width" + pad + "     3             4.50000             0.03000",
      "    3    Shift" + pad + "     4             6.00000             0.04000",
      "",
      " => Final value of Chi2:    1.2346    ",
  };
  EXPECT_EQ(Listing(1.23456f, c, s), expected);
  // Fails if the first report changed the shared names or matrices it reads.
  EXPECT_EQ(Listing(1.23456f, c, s), expected);

  // A single free parameter leaves no pair to compare, so the report must say that there are none.
  c.free_params = 1;
  c.corrmax = 100;
  const std::vector<std::string> one = Listing(2.0f, c, s);
  ASSERT_GT(one.size(), 4u);
  EXPECT_EQ(one[4], " => There is no correlations greater than  100% ");
}

TEST(Write_LSQ_Output_Fit, AgreementFactorsAndCurveFile) {
  lsq::LSQ_Conditions c;
  c.free_params = 2;
  c.corrmax = 50;
  lsq::LSQ_State s;
  s.param_count = 2;
  s.codes[0] = s.codes[1] = 1;
  lsq::Lsq_Curvature = vdl::numerics::Array2_R::From_Rows({{1, 0}, {0, 1}});
  lsq::Lsq_Correlation = vdl::numerics::Array2_R::From_Rows({{1, 0}, {0, 1}});
  // The weights are inverse squares of the deviations: 0.25 must appear in the Sigma column of the
  // curve as 1 / sqrt(0.25) = 2, and 1 as 1.
  const std::vector<float> x{1, 2}, yo{10, 30}, yc{12, 29}, w{0.25f, 1};
  const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_lsq_fit.txt";
  // The curve goes to the working folder: one of this process's own.
  const std::string cwd = std::filesystem::current_path();
  const auto own = std::filesystem::path(testing::TempDir()) / ("lsq_fit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(own);
  std::filesystem::current_path(own);
  ASSERT_EQ(records::Open(78, path, {records::Open_Status::Replace, records::Open_Action::Write}), 0);
  lsq::Write_LSQ_Output_Fit(1.0f, 0.0f, 2, x, yo, yc, w, 78, c, s, true);
  records::Close(78);
  std::ifstream in(path), xy("LM_fit.xy");
  std::vector<std::string> lines, curve;
  for (std::string ln; std::getline(in, ln);) lines.push_back(ln);
  for (std::string ln; std::getline(xy, ln);) curve.push_back(ln);
  // The working folder belongs to the whole process, so it is put back before the folder is
  // deleted and before the check below can end the test.
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(own);
  ASSERT_GT(lines.size(), 4u);
  // Sy = 40, Sa = 3, Sw = 0.25 * 4 + 1 = 2: R = 7.5, Rw = 100 sqrt(0.05), Rex = 0 (m = n).
  EXPECT_EQ(lines[1], "  Rfact=    7.500   Rwfact=   22.361   Rex=    0.000");
  EXPECT_EQ(lines[3], "  Final value of Marquardt F-Lambda =            0.000");
  EXPECT_EQ(lines[5], " => Correlation Matrix: ");
  EXPECT_EQ(curve,
            (std::vector<std::string>{"!        X             Y-obs          Y-calc           Sigma",
                                      "          1.0000         10.0000         12.0000          2.0000",
                                      "          2.0000         30.0000         29.0000          1.0000"}));
}

// Correlations as fractions (times 100 here), the vector list and the notes:
// two with chi2 below 1, three above.
TEST(Write_LSQ_Output_Tikhonov, ListAndNotes) {
  lsq::LSQ_Conditions c;
  c.free_params = 2;
  c.corrmax = 50;
  const std::vector<float> v{1.25f, -3.5f}, sd{0.5f, 0.25f};
  const std::vector<std::string> names{"r0", "slope"};
  for (float chi2 : {0.8f, 1.5f}) {
    // Filled again on each pass, so the second report does not depend on what the first left in
    // the shared matrix.
    lsq::Lsq_Correlation = vdl::numerics::Array2_R::From_Rows({{1, 0.6f}, {0.6f, 1}});
    const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_lsq_tikhonov.txt";
    ASSERT_EQ(records::Open(79, path, {records::Open_Status::Replace, records::Open_Action::Write}), 0);
    // The last argument matches the width of the names in the report: "r0" is followed by six
    // blanks and "slope" by three.
    lsq::Write_LSQ_Output_Tikhonov(chi2, 79, c, v, sd, names, 8);
    records::Close(79);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string ln; std::getline(in, ln);) lines.push_back(ln);
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[3], "    Correlation:  60 > 50% for parameters:   r0       & slope   ");
    EXPECT_EQ(lines[12], "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
    EXPECT_EQ(lines[14], "    r0           1             1.25000             0.50000");
    EXPECT_EQ(lines[15], "    slope        2            -3.50000             0.25000");
    // A chi2 above 1 adds one note line; the last line then tells which set of notes was printed.
    EXPECT_EQ(lines.size(), chi2 > 1.0f ? 21u : 20u);
    EXPECT_EQ(lines.back().rfind(chi2 > 1.0f ? " => The LSQ-standard" : " => In ill-behaved", 0), 0u);
  }
}
