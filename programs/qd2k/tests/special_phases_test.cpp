// qd2k on phases described by their distortions: a structure modulated with
// k = (1/3,0,0) (examples/modulated_third, Cu K-alpha1 X-rays, written by
// tools/qd2k/modulated_third_pattern.py from cctbx's structure factors of
// the 3x1x1 supercell). A pattern calculation gives the script's pattern;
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
