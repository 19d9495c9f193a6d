// The refinement analysis of a pattern: effective reflections with
// overlaps, phases and a second wavelength; the point regions; the classes
// of refined parameters; the verdict by chi-square, Bragg R and warnings;
// the run-record lines; and a pattern without reflections or variances.
#include <string>

#include "qd/final_output/final_output.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;
using qd::Arr;
using qd::final_output::Phase_Row;

namespace {

int32_t Code(int32_t ph, int32_t wave = 1) {
  return ph * (1 << 27) + wave * (1 << 24) + 129 * 65536 + 128 * 256 + 128;
}

class Analysis_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    qd::Pcr.NPHASE = 1;
    qd::Phase(1) = {};
    qd::Phase(1).Nsym = 4;
    qd::Phase_Pat(1, 1) = {};
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Phase_Cell_Volume[0] = 300.0f;
    qd::Pcr_Pat(1).JOBTYP = 0;
    qd::Pattern(1).Equal_Step = 1;
    qd::Pattern(1).Thmin = 10.0f;
    qd::Pattern(1).Step = 1.0f;
    qd::Pattern(1).Lambda1 = 1.5f;
    qd::Dim.NPTS[0] = 71;
    for (int32_t i = 1; i <= 71; ++i) {
      Arr.TXV(i, 1) = 9.0f + static_cast<float>(i);
      Arr.Y(i, 1) = 100.0f;
      Arr.YC(i, 1) = 90.0f;
      Arr.VAR(i, 1) = 100.0f;
    }
    Reflections({{1, 20.0f}, {1, 30.0f}, {1, 40.0f}, {1, 50.0f}, {1, 60.0f}});
    qd::Stats[0] = {};
    qd::Stats[0].Chi2_B = 2.5f;
    qd::final_output::Analysis_Seed = {5, 7};
  }
  // Reflections (phase, position) of width 1, all contributing to every point.
  static void Reflections(const std::vector<std::pair<int32_t, float>>& list, int32_t second_wave_from = 99) {
    for (int32_t ph = 1; ph <= qd::Max_Phases; ++ph) qd::Phase_Pat(ph, 1).Nrefl_Phase = 0;
    int32_t r = 0;
    for (auto [ph, x] : list) {
      ++r;
      Arr.IREFS(r, 1) = Code(ph, r >= second_wave_from ? 2 : 1);
      Arr.REFS(r, 1, 1) = 1.0f;
      Arr.REFS(r, 2, 1) = x;
      ++qd::Phase_Pat(ph, 1).Nrefl_Phase;
    }
    for (int32_t i = 1; i <= qd::Dim.NPTS[0]; ++i) qd::profile_cw::KR(i, 1) = 1 + qd::Dim.MaxREFLX * r;
  }
  // The summary block (and the run-record lines after "||").
  static std::string Analyse(Phase_Row intensity, Phase_Row rb = {}, int32_t nvaried = 0) {
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(8, "job.sum", o), 0);
    EXPECT_EQ(records::Open(2, "job.rpa", o), 0);
    const Phase_Row chi{4.0f, 4.0f};
    qd::final_output::Write_Refinement_Analysis(1, qd::Pcr.NPHASE, nvaried, chi, rb, {}, intensity);
    EXPECT_EQ(records::Close(8), 0);
    EXPECT_EQ(records::Close(2), 0);
    return Bytes("job.sum") + "||" + Bytes("job.rpa");
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(Analysis_Test, EffectiveReflections) {
  // Five isolated reflections count one each at every level.
  std::string t = Analyse({1.0f});
  EXPECT_TRUE(Has(t, " => Total number of \"independent\" reflections:      5\n")) << t;
  for (const char* level : {"p=1.00", "p=0.50", "p=0.25"})
    EXPECT_TRUE(Has(t, std::string("                      at level ") + level + "  :   5.0\n")) << level;
  EXPECT_TRUE(Has(t, "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) =>         20.000        60.000\n"));
  EXPECT_TRUE(Has(t, "    The average FWHM is:   1.0000  Fwhm(av)/step =   1.0000\n")) << t;

  // Two reflections 0.1 apart (within a quarter of their width): one half each.
  Reflections({{1, 20.0f}, {1, 60.0f}, {1, 60.1f}});
  t = Analyse({1.0f});
  EXPECT_TRUE(Has(t, "                      at level p=0.25  :   2.0\n")) << t;
  EXPECT_TRUE(Has(t, "                      at level p=1.00  :   2.0\n")) << t;

  // Two phases of fractions 0.3 and 0.7, isolated reflections, and a
  // second-wavelength peak beside the second that counts for nothing.
  qd::Pcr.NPHASE = 2;
  qd::Phase(2) = qd::Phase(1);
  qd::Phase_Pat(2, 1) = qd::Phase_Pat(1, 1);
  Reflections({{1, 20.0f}, {2, 40.0f}, {2, 40.1f}}, 3);
  t = Analyse({3.0f, 7.0f});
  EXPECT_TRUE(Has(t, " => Total number of \"independent\" reflections:      2\n")) << t;
  EXPECT_TRUE(Has(t, "                      at level p=1.00  :   1.0\n")) << t;
  EXPECT_TRUE(Has(t, "\n     1   30.00       0       0       1    0.30    0.30    0.30\n")) << t;
  EXPECT_TRUE(Has(t, "\n     2   70.00       0       0       1    0.70    0.70    0.70\n")) << t;

  // A phase given by integrated intensities (Irf 4) keeps out of the tables.
  qd::Phase_Pat(2, 1).Irf = 4;
  t = Analyse({3.0f, 7.0f});
  EXPECT_TRUE(Has(t, "\n     1  100.00")) << t;
  EXPECT_FALSE(Has(t, "\n     2   ")) << t;
}

TEST_F(Analysis_Test, PointRegions) {
  // Ten points: regions 1-2, 3-4, 5-6 and 7-10; a point in an excluded
  // range (KR = MaxREFLX) is left out, and one without reflections (KR 0)
  // only enters when every point is asked for.
  qd::Dim.NPTS[0] = 10;
  Reflections({{1, 12.0f}});
  for (int32_t i = 1; i <= 10; ++i) Arr.YC(i, 1) = 100.0f - static_cast<float>(i);
  qd::profile_cw::KR(3, 1) = qd::Dim.MaxREFLX;
  qd::profile_cw::KR(10, 1) = 0;
  std::string t = Analyse({1.0f});
  EXPECT_TRUE(Has(t, " => Sum(Yiobs-Yical):        3.00       4.00      11.00      24.00 <- Four regions\n"))
      << t;
  EXPECT_TRUE(Has(t, "            Total ->        42.00\n")) << t;
  qd::final_output::All_Points_Flag = true;
  t = Analyse({1.0f});
  qd::final_output::All_Points_Flag = false;
  EXPECT_TRUE(Has(t, "      11.00      34.00 <- Four regions\n")) << t;
}

TEST_F(Analysis_Test, ParameterClassesAndCorrelations) {
  qd::Phase(1).Nat = 1;
  qd::Pcr_Pat(1).JOBTYP = 1;
  qd::Pattern_Param_No(1, 1) = 1;    // zero: global
  qd::Phase_Param_No(1, 12, 1) = 2;  // preferred orientation: intensity
  qd::Phase_Param_No(1, 3, 1) = 3;   // U: profile
  qd::Atom_Param_No(1, 2) = 4;       // x of the atom, but first found
  qd::Phase_Param_No(1, 20, 1) = 4;  // in a profile slot: profile
  const std::string t = Analyse({1.0f}, {3.0f}, 4);
  EXPECT_TRUE(Has(t, " =>             Number of global  refined parameters:      1\n"));
  EXPECT_TRUE(Has(t, "                Number of profile refined parameters:      2\n"));
  EXPECT_TRUE(Has(t, "    Number of intensity-affecting refined parameters:      1\n"));
  EXPECT_TRUE(Has(
      t, "  -> The parameter:    4 appears   2 times\n  -> The number of correlated parameters is :   1\n"));
  EXPECT_TRUE(Has(t, " => WARNING!!!  Parameter:    4 -> correlation of distinct kind\n"));
  EXPECT_TRUE(Has(t, "  Are you really dealing with a preferred orientation problem?\n"));
  EXPECT_TRUE(Has(t, "      Ratio (   Eclectic view,p=0.50):    5.0\n")) << t;
  EXPECT_TRUE(Has(t, " => Please, check carefully what are you doing!\n"));
  EXPECT_FALSE(Has(t, "Your refinement"));
  EXPECT_EQ(t.substr(t.size() - 2), "||");  // Rpa 0: nothing in the run-record file
}

TEST_F(Analysis_Test, Verdicts) {
  struct Case {
    float chi2, wrb;
    int32_t nvaried;  // 4: one correlation of distinct kind
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {3.0f, 4.0f, 0, " => Your refinement could still be improved!", "Reduced Chi-square  TOO"},
      {2.5f, 4.0f, 0, " => Your refinement seems to be very good!", "check carefully"},
      {4.0f, 4.0f, 0, " => Your refinement seems to be rather good!", "WARNING"},
      {2.5f, 10.0f, 0, " => Chi-square is LOW but the HIGH R-Bragg factor", "NOT HIGH"},
      {12.0f, 6.0f, 0,
       "  the residuals are dominated by systematic errors in profile.\n  Try to improve the peak shape model!",
       "TOO HIGH\n  the model"},
      {12.0f, 9.0f, 0, "  Reduced Chi-square and average R-Bragg are TOO HIGH", "Try to improve"},
      {0.5f, 4.0f, 0, "  Reduced Chi-square  TOO LOW", "very good"},  // W = 1: no verdict
      {2.5f, 4.0f, 4, " => Please, check carefully what are you doing!", "very good"},
  };
  for (const Case& c : cases) {
    qd::Stats[0].Chi2_B = c.chi2;
    if (c.nvaried == 4) {
      qd::Phase_Param_No(1, 3, 1) = 4;
      qd::Pattern_Param_No(2, 1) = 4;
    }
    const std::string t = Analyse({1.0f}, {c.wrb}, c.nvaried);
    EXPECT_TRUE(Has(t, c.present)) << c.chi2 << " " << c.wrb << "\n" << t;
    EXPECT_FALSE(Has(t, c.absent)) << c.chi2 << " " << c.wrb << "\n" << t;
  }
}

TEST_F(Analysis_Test, RunRecordsAndEmptyPattern) {
  qd::Pcr.JCIL = 1;
  std::string t = Analyse({1.0f}, {2.0f});
  const std::string records = t.substr(t.find("||") + 2);
  EXPECT_TRUE(Has(
      records, "REFL     5    5.00    5.00    5.00\nREFP     0    0    0\nSOLV     5.00    5.00    5.00\n"))
      << records;
  EXPECT_TRUE(Has(records, "SCOR1  ")) << records;
  // No reflections, zero variances, chi-square 0: zeros, no NaN or infinity.
  Reflections({});
  for (int32_t i = 1; i <= 71; ++i) Arr.VAR(i, 1) = 0.0f;
  qd::Stats[0].Chi2_B = 0.0f;
  t = Analyse({1.0f});
  qd::Pcr.JCIL = 0;
  EXPECT_FALSE(Has(t, "NaN")) << t;
  EXPECT_FALSE(Has(t, "Infinity")) << t;
  EXPECT_TRUE(Has(t, " => Total number of \"independent\" reflections:      0\n")) << t;
}

}  // namespace
