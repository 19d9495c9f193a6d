// qd2k on phases described by their distortions: a structure modulated with
// k = (1/3,0,0) (examples/modulated_third, Cu K-alpha1 X-rays, written by
// tools/qd2k/modulated_third_pattern.py from cctbx's structure factors of
// the 3x1x1 supercell) and a polar perovskite given by two displacement
// modes (examples/perovskite_modes, neutrons, written by
// tools/qd2k/perovskite_modes_pattern.py from cctbx's structure factors of
// the displaced structure). A pattern calculation gives the script's pattern;
// refined from a perturbed start, the exact pattern gives the model back
// to 1e-3 and the noisy one lands within three standard deviations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

struct Example {
  const char* name;  // for the test names
  const char* folder;
  const char* job;
  const char* job_line;   // the job line of the control file, as refined
  const char* calc_line;  // the same line asking for a calculation only
  std::size_t points;
  std::map<std::string, double> model;
  std::vector<std::pair<std::string, std::string>> start;  // edits of the model's control file
};

const std::vector<Example>& Examples() {
  static const std::vector<Example> list = {
      // Rigid-body phases (examples/rigid_body, written by
      // tools/qd2k/rigid_body_patterns.py from cctbx's structure factors of
      // the placed atoms): PbSO4 with SO4 as a TLS group (neutrons) and
      // cimetidine as a Z-matrix molecule (X-rays), from a start 5 degrees
      // off in the orientation, the TLS tensors 30% low, the molecule's
      // centre moved and three of its torsions 5 degrees off.
      {"TlsSulphate",
       "rigid_body",
       "tls_so4",
       "\n   1   5   1   0",
       "\n   3   5   1   0",
       2201,
       {{"X_RGB_S1_ph1", 0.063},
        {"Z_RGB_S1_ph1", 0.684},
        {"ThRGB_S1_ph1", 0.3},
        {"T11_ph1_pat1", 0.010},
        {"T22_ph1_pat1", 0.016},
        {"T33_ph1_pat1", 0.012},
        {"L11_ph1_pat1", 0.004},
        {"L22_ph1_pat1", 0.006},
        {"L33_ph1_pat1", 0.005},
        {"Scale_ph1_pat1", 1.5}},
       {{"  5.00000  0.30000  0.00000   0", "  5.00000  0.38727  0.00000   0"},
        {"0.06300  0.25000  0.68400", "0.06800  0.25000  0.67900"},
        {"T11            0.010000", "T11            0.007000"},
        {"T22            0.016000", "T22            0.011200"},
        {"T33            0.012000", "T33            0.008400"},
        {"L11            0.004000", "L11            0.002800"},
        {"L22            0.006000", "L22            0.004200"},
        {"L33            0.005000", "L33            0.003500"}}},
      {"Cimetidine",
       "rigid_body",
       "cimetidine",
       "\n   0   5   1   0",
       "\n   2   5   1   0",
       2601,
       {{"X_RGB_M1_ph1", 0.2749},
        {"Y_RGB_M1_ph1", 0.3708},
        {"Z_RGB_M1_ph1", 0.3170},
        {"ThRGB_M1_ph1", 1.1},
        {"PhRGB_M1_ph1", -0.6},
        {"ChRGB_M1_ph1", 2.3},
        {"PhiIn_M7_ph1", 3.24631},
        {"PhiIn_M8_ph1", 6.19417},
        {"PhiIn_M9_ph1", 3.22886},
        {"Scale_ph1_pat1", 0.002}},
       {{"  4.00000  1.10000 -0.60000   0", "  4.00000  1.18727 -0.68727   0"},
        {"0.27490  0.37080  0.31700  2.30000", "0.27690  0.36880  0.31900  2.21273"},
        {"2.09478  3.24631", "2.09478  3.33358"},
        {"2.09419  6.19417", "2.09419  6.10690"},
        {"1.91082  3.22886", "1.91082  3.31613"}}},
      {"ModulatedThird",
       "modulated_third",
       "modulated",
       "\n   0   5   1   0",
       "\n   2   5   1   0",
       5201,
       {{"Bck_0_pat1", 300.0},
        {"Scale_ph1_pat1", 0.02},
        {"FF1_Fe1_ph1", 0.12},
        {"FF2_Fe1_ph1", 0.08},
        {"FF3_Fe1_ph1", -0.10}},
       {{"   0.12000   0.08000  -0.10000", "   0.09000   0.10000  -0.07000"}}},
      {"PerovskiteModes",
       "perovskite_modes",
       "perovskite",
       "\n   1   5   1   0",
       "\n   3   5   1   0",
       2641,
       {{"Bck_0_pat1", 200.0}, {"Scale_ph1_pat1", 60.0}, {"A1_ph1_pat1", 0.12}, {"A2_ph1_pat1", -0.05}},
       {{"      A1     0.120000", "      A1     0.080000"},
        {"      A2    -0.050000", "      A2    -0.020000"}}},
  };
  return list;
}

class Special_Phases : public ::testing::TestWithParam<Example> {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    const Example& e = GetParam();
    const fs::path example = fs::path(QS_SOURCE_DIR) / "examples" / e.folder;
    dir = qd2k_job::Fresh_Folder("qs-qd2k-special-");
    for (const std::string suffix : {".dat", "_noisy.dat"})
      fs::copy_file(example / (e.job + suffix), dir / (e.job + suffix));
    pcr = Bytes(example / (std::string(e.job) + ".pcr"));
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control, const std::string& data) const {
    const std::string job = GetParam().job;
    std::ofstream(dir / (job + ".pcr"), std::ios::binary) << control;
    return qd2k_job::Run(dir, job + " " + data);
  }
  std::map<std::string, Estimate> Refine(const std::string& data) const {
    std::string start = pcr;
    for (const auto& [from, to] : GetParam().start) Replace(start, from, to);
    const int rc = Run(start, data);
    EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
    return rc == 0 ? qd2k_job::Final_Parameters(dir / (std::string(GetParam().job) + ".out"))
                   : std::map<std::string, Estimate>{};
  }
};

TEST_P(Special_Phases, CalculationGivesTheScriptsPattern) {
  const Example& e = GetParam();
  std::string calc = pcr;
  Replace(calc, e.job_line, e.calc_line);
  const std::string data = std::string(e.job) + ".dat";
  ASSERT_EQ(Run(calc, data), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<std::pair<double, double>> want = qd2k_job::Data_Columns(dir / data);
  ASSERT_EQ(want.size(), e.points);
  double top = 0.0;
  for (const auto& [t, y] : want) top = std::max(top, y);
  const std::vector<double> got = qd2k_job::Calculated_Column(Bytes(dir / (std::string(e.job) + ".prf")));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i].second, 1e-4 * top) << "2theta = " << want[i].first;
}

TEST_P(Special_Phases, ExactPatternRefinesBackToItsModel) {
  const Example& e = GetParam();
  const std::map<std::string, Estimate> got = Refine(std::string(e.job) + ".dat");
  ASSERT_EQ(got.size(), e.model.size());
  for (const auto& [name, v] : e.model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, 1e-3 * std::fabs(v)) << name;
  }
}

TEST_P(Special_Phases, NoisyPatternLandsWithinThreeSigma) {
  const Example& e = GetParam();
  const std::map<std::string, Estimate> got = Refine(std::string(e.job) + "_noisy.dat");
  ASSERT_EQ(got.size(), e.model.size());
  for (const auto& [name, v] : e.model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_GT(got.at(name).sigma, 0.0) << name;
    EXPECT_LE(std::fabs(got.at(name).value - v), 3.0 * got.at(name).sigma) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, Special_Phases, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<Example>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace

namespace {

// The MnF2 antiferromagnet of tests/data/mnf2_shubnikov.pcr (Jbt 10 in
// P4_2'/mnm') and the same structure as a nuclear and magnetic mode phase
// (Jbt -6): F moved along (x,x,0) by a structural mode, the Mn moment grown
// along c by a magnetic mode. The two calculations give one pattern.
TEST(Special_Phases_NucMag, ModePhaseCalculatesAsItsStructure) {
  const std::string joint = Bytes(fs::path(QS_TEST_DATA) / "mnf2_shubnikov.pcr");
  std::string moved = joint, modes = joint;
  Replace(moved, "F      F         0  0    0.30500   0.30500", "F      F         0  0    0.31500   0.31500");
  Replace(modes, "\n   2   0   0 0.0 0.0 1.0  10   0   2", "\n   2   0   0 0.0 0.0 1.0  -6   0   2");
  Replace(modes, "     0.00000   0.00000   4.60000   0.00000", "     0.00000   0.00000   4.00000   0.00000");
  Replace(modes, "\n!-------> Profile Parameters for Pattern #  1",
          "\nV_MODES    1\n   1  F       GM1+    0.010000  0.010000  0.000000    1.000000\n"
          "M_MODES    1\n   1  Mn      mGM2+   0.000000  0.000000  0.302115    1.000000\n"
          "A_MODES    1\n      A1     1.000000  0.000000\n"
          "MA_MODES    1\n      MA1    0.600000  0.000000\n"
          "!-------> Profile Parameters for Pattern #  1");
  std::vector<std::vector<double>> patterns;
  for (const std::string* pcr : {&moved, &modes}) {
    const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-nucmag-modes-");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic/mno.dat", dir / "mno.dat");
    std::ofstream(dir / "mnf2.pcr", std::ios::binary) << *pcr;
    ASSERT_EQ(qd2k_job::Run(dir, "mnf2 mno.dat"), 0) << Bytes(dir / "qd2k.screen");
    patterns.push_back(qd2k_job::Calculated_Column(Bytes(dir / "mnf2.prf")));
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
  ASSERT_EQ(patterns[0].size(), patterns[1].size());
  ASSERT_FALSE(patterns[0].empty());
  const double top = *std::max_element(patterns[0].begin(), patterns[0].end());
  for (std::size_t i = 0; i < patterns[0].size(); ++i)
    EXPECT_NEAR(patterns[1][i], patterns[0][i], 1e-4 * top) << i;
}

}  // namespace
