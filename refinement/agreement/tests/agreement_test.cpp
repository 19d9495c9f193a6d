// Agreement factors of a small pattern with an excluded region against the
// committed numpy figures; the guards of empty sets; the listing layout.
#include "qd/agreement/agreement.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/agreement/testing/units.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace ag = qd::agreement;
namespace msg = vdl::messages;

namespace {

// Runs each test on a fresh one-pattern run. The code under test works on the globals of qd, so
// SetUp resets those the tests rely on, and TearDown closes the units, restores the message sink
// and frees the arrays.
class Agreement_Test : public ::testing::Test {
 protected:
  // Held by pointer so that a test can drop the scratch files and open empty ones halfway through.
  std::unique_ptr<fixture::Scratch_Units> units;
  std::map<std::string, double> want;

  void SetUp() override {
    // 16 parameters, 64 points and 20 reflections. The 20 matters: a contributing range equal to
    // MaxREFLX marks a point without Bragg contributions, and Load insists on the same value.
    fixture::Small_Run(16, 64, 20);
    qd::Pcr = qd::Pcr_Control{};
    qd::Patterns.assign(qd::Max_Patterns, qd::Pattern_Params{});
    qd::Stats[0] = qd::Pattern_Stats{};
    // Screen lines go to a recorder, which lets a test count them.
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    units = std::make_unique<fixture::Scratch_Units>(std::initializer_list<int>{2, 7, 8});
  }
  void TearDown() override {
    units.reset();
    // The sink is global and would otherwise still be recording after this test.
    msg::Set_Message_Sink(msg::Console_Sink);
    qd::Deallocate_Refinement_Arrays();
  }
  // Returns everything on the unit since it was opened, not just what is new since the last call.
  std::vector<std::string> Lines(int u) { return units->Lines(u); }
  // The pattern of the fixture into pattern 1, the expected figures into want.
  void Load() {
    // After its header the file holds nine scalars, the limits of the excluded regions, six values
    // per point and then name and value pairs up to the end.
    std::ifstream in(std::string(QS_TEST_DATA) + "/pattern_stats.txt");
    std::string line;
    std::getline(in, line);  // the fixture's header
    int32_t n, nex, maxreflx, nrefpar, npatt, n_used, n_bragg;
    float thmin, step;
    in >> n >> thmin >> step >> nex >> maxreflx >> nrefpar >> npatt >> n_used >> n_bragg;
    // With another MaxREFLX the ranges in the file would sort points into the wrong set. A failed
    // ASSERT leaves only Load; the calling test goes on.
    ASSERT_EQ(maxreflx, qd::Dim.MaxREFLX);
    qd::Dim.NPTS[0] = n;
    qd::Pcr.NREFPAR = nrefpar;
    qd::Pcr_Pat(1).NEXCRG = nex;
    qd::Pattern_Params& pat = qd::Pattern(1);
    // With equal steps the limits of the excluded regions become point indices by arithmetic on
    // Thmin and Step, without a search of the abscissae.
    pat.Equal_Step = 1;
    pat.Thmin = thmin;
    pat.Step = step;
    for (int r = 0; r < nex; ++r) in >> pat.Excl_Low[r] >> pat.Excl_High[r];
    for (int i = 1; i <= n; ++i)
      in >> qd::Arr.TXV(i, 1) >> qd::Arr.Y(i, 1) >> qd::Arr.VAR(i, 1) >> qd::Arr.YC(i, 1) >>
          qd::Arr.BK(i, 1) >> qd::profile_cw::KR(i, 1);
    // Calc_Sigma_Correction does not store its count of points, so the two counts that Dof depends
    // on are set by hand.
    qd::Stats[0].N_Used = n_used;
    qd::Stats[0].N_Bragg = n_bragg;
    std::string name;
    double v;
    while (in >> name >> v) want[name] = v;
    // 20 figures, their 20 Bragg twins and Scor; a shorter count means the file was not read to
    // its end.
    ASSERT_EQ(want.size(), 41u);
  }
};

TEST_F(Agreement_Test, FiguresOfAPatternWithAnExcludedRegionEqualNumpys) {
  Load();
  qd::Pcr.NCY = 3;
  // Code 0 with cycle 3 equal to NCY makes this the final listing, without which Scor would not be
  // computed.
  ag::Calc_Sigma_Correction(1, 3, 0);
  ag::Calc_Rfactor_Stats(1);
  const qd::Pattern_Stats& s = qd::Stats[0];
  const std::map<std::string, float> got = {{"Sum_Abs_Diff", s.Sum_Abs_Diff},
                                            {"Sum_W_Diff2", s.Sum_W_Diff2},
                                            {"Sum_Ycalc", s.Sum_Ycalc},
                                            {"Sum_Yobs", s.Sum_Yobs},
                                            {"Sum_W_Yobs2", s.Sum_W_Yobs2},
                                            {"Sum_Ynet", s.Sum_Ynet},
                                            {"Sum_W_Ynet2", s.Sum_W_Ynet2},
                                            {"Rp", s.Rp},
                                            {"Rp_Net", s.Rp_Net},
                                            {"Rwp", s.Rwp},
                                            {"Rwp_Net", s.Rwp_Net},
                                            {"Deviance", s.Deviance},
                                            {"Dev_Correction", s.Dev_Correction},
                                            {"DW_Stat", s.DW_Stat},
                                            {"Dof", s.Dof},
                                            {"Rexp", s.Rexp},
                                            {"Chi2", s.Chi2},
                                            {"Chi2_Dev", s.Chi2_Dev},
                                            {"Nsigma_GoF", s.Nsigma_GoF},
                                            {"DW_Expected", s.DW_Expected},
                                            {"Sum_Abs_Diff_B", s.Sum_Abs_Diff_B},
                                            {"Sum_W_Diff2_B", s.Sum_W_Diff2_B},
                                            {"Sum_Ycalc_B", s.Sum_Ycalc_B},
                                            {"Sum_Yobs_B", s.Sum_Yobs_B},
                                            {"Sum_W_Yobs2_B", s.Sum_W_Yobs2_B},
                                            {"Sum_Ynet_B", s.Sum_Ynet_B},
                                            {"Sum_W_Ynet2_B", s.Sum_W_Ynet2_B},
                                            {"Rp_B", s.Rp_B},
                                            {"Rp_Net_B", s.Rp_Net_B},
                                            {"Rwp_B", s.Rwp_B},
                                            {"Rwp_Net_B", s.Rwp_Net_B},
                                            {"Deviance_B", s.Deviance_B},
                                            {"Dev_Correction_B", s.Dev_Correction_B},
                                            {"DW_Stat_B", s.DW_Stat_B},
                                            {"Dof_B", s.Dof_B},
                                            {"Rexp_B", s.Rexp_B},
                                            {"Chi2_B", s.Chi2_B},
                                            {"Chi2_Dev_B", s.Chi2_Dev_B},
                                            {"Nsigma_GoF_B", s.Nsigma_GoF_B},
                                            {"DW_Expected_B", s.DW_Expected_B},
                                            {"Scor", s.Scor}};
  for (const auto& [name, value] : got) {
    ASSERT_TRUE(want.count(name)) << name;
    // The relative part leaves room for float rounding, about 4e-5 on a value of 20; the absolute
    // part keeps figures at or near zero comparable.
    EXPECT_NEAR(value, want[name], 2e-6 * std::fabs(want[name]) + 1e-6) << name;
  }
  // The factor is reported at the last cycle.
  const std::vector<std::string> sum = Lines(8);
  // Write_Rfactors has not run, so the Scor line is all the summary holds.
  ASSERT_EQ(sum.size(), 1u);
  EXPECT_EQ(sum[0], " => Scor: 1.0019");
  const std::vector<std::string> out = Lines(7);
  // Two blank lines from the slashes of the format, the factor at index 2, three lines of
  // references text and a closing blank line, with the note on correlated residuals among the
  // three.
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[2], "   Standard deviations have to be multiplied by: 1.0019");
}

// With no counted point every sum is 0, so each ratio reaches its zero-denominator guard, and the
// listing has to stay free of NaN and Infinity.
TEST_F(Agreement_Test, EmptySetsGiveZeroFiguresAndTheListingSaysSo) {
  // Every point excluded, fewer points than parameters.
  qd::Dim.NPTS[0] = 4;
  qd::Pcr.NREFPAR = 9;
  qd::Pcr.NCY = 1;
  qd::Pcr_Pat(1).NEXCRG = 1;
  qd::Pattern(1).Equal_Step = 1;
  qd::Pattern(1).Thmin = 1.0f;
  qd::Pattern(1).Step = 1.0f;
  qd::Pattern(1).Excl_Low[0] = 0.0f;
  // The limits 0 and 9 become the indices 0 and 9, which cover points 1 to 4.
  qd::Pattern(1).Excl_High[0] = 9.0f;
  for (int i = 1; i <= 4; ++i) {
    qd::Arr.Y(i, 1) = 10.0f;
    qd::Arr.VAR(i, 1) = 10.0f;
    // Neither 0 nor MaxREFLX (20), so these points would count as Bragg points; only the exclusion
    // keeps them out of the sums.
    qd::profile_cw::KR(i, 1) = 21;
  }
  // 2 points against 9 parameters give Dof 0.
  qd::Stats[0].N_Used = 2;
  qd::Stats[0].N_Bragg = 0;
  // Code 123 makes the listing final, so the Scor path also runs with an empty set and divides by
  // a zero sum through Ratio.
  ag::Calc_Sigma_Correction(1, 1, 123);
  ag::Calc_Rfactor_Stats(1);
  const qd::Pattern_Stats& s = qd::Stats[0];
  for (float v : {s.Rp, s.Rwp, s.Rp_Net, s.Rwp_Net, s.DW_Stat, s.Rp_B, s.Rwp_B, s.DW_Stat_B, s.Scor, s.Dof,
                  s.Rexp, s.Chi2, s.Chi2_Dev, s.DW_Expected, s.Dof_B, s.Rexp_B, s.Chi2_B, s.DW_Expected_B}) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(v, 0.0f);
  }
  // The reset must come first. The new units use the same file names, so if the old object were
  // destroyed after they opened, it would close them and delete their files.
  units.reset();  // a fresh listing for the write below
  units = std::make_unique<fixture::Scratch_Units>(std::initializer_list<int>{2, 7, 8});
  ag::Fit_Labels labels;
  labels.fill("L.S.");
  ag::Write_Rfactors(1, true, true, 1, labels);
  const std::vector<std::string> out = Lines(7);
  int warnings = 0;
  for (const std::string& l : out) {
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    EXPECT_EQ(l.find("Infinity"), std::string::npos) << l;
    if (l == " => WARNING: fewer points than refined parameters: no expected R-factor nor Chi2") ++warnings;
  }
  // One warning per block on unit 7, for 2 - 9 = -7 and 0 - 9 = -9; the summary's own pair is not
  // counted here.
  EXPECT_EQ(warnings, 2);
}

TEST_F(Agreement_Test, TheListingShowsEveryBlockOnItsUnits) {
  Load();
  qd::Pcr.NCY = 5;
  // Switches on the records on unit 2, which are written only with final.
  qd::Pcr.JCIL = 1;
  ag::Calc_Sigma_Correction(1, 2, 0);  // not the last cycle: no Scor report
  ag::Calc_Rfactor_Stats(1);
  ag::Fit_Labels labels;
  labels.fill("L.S.");
  // Differs from the other labels, so finding it in the summary shows that pattern 1 got its own
  // label.
  labels[0] = "M.L.";
  // The caller decides on final: the summary is written here although cycle 2 is not the last of
  // 5.
  ag::Write_Rfactors(1, true, true, 2, labels);
  const std::vector<std::string> out = Lines(7), sum = Lines(8), rpa = Lines(2);
  ASSERT_GE(out.size(), 16u);
  // The header's format puts a blank line before and after it, so it lands at index 1 and the R
  // factors at index 3.
  EXPECT_EQ(out[1], " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1");
  EXPECT_EQ(out[3], " => R-Factors:   7.36      35.7     Chi2:  20.1     DW-Stat.:  2.0307   Patt#:  1");
  EXPECT_EQ(out[4], " => Expected :            7.97                                1.4112");
  EXPECT_EQ(out[7], " => N-P+C:    29");
  ASSERT_GE(sum.size(), 8u);
  EXPECT_EQ(sum[3], "  => Cycle:  2 => MaxCycle:  5");
  bool raw = false;
  for (const std::string& l : sum) raw = raw || (l.find("M.L. refinement") != std::string::npos);
  EXPECT_TRUE(raw);
  // Three records per block, those of all points first, so the last one is DEVB.
  ASSERT_EQ(rpa.size(), 6u);
  EXPECT_EQ(rpa[0].substr(0, 5), "RFAR ");
  EXPECT_EQ(rpa[1].substr(0, 5), "RFAC ");
  EXPECT_EQ(rpa[5].substr(0, 5), "DEVB ");
  // Four screen lines per pattern.
  EXPECT_EQ(msg::Recorded_Lines().size(), 4u);
}

}  // namespace
