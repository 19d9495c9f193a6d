// qd2k on fcc C60 described as spherical shells of carbon (examples/c60_tof,
// written by tools/qd2k/c60_shell_pattern.py: F = 4 x 60 b_C sin(QR)/(QR)
// with the closed form of the pulse convoluted with the Gaussian): a
// pattern calculation gives the script's pattern; refined from a shell
// radius 0.1 A short and a Biso 0.4 A^2 high, the exact pattern gives the
// model back and the noisy one lands within three standard deviations.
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

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/c60_tof";

const std::map<std::string, double> Model = {
    {"Scale_ph1_pat1", 0.05}, {"FF1_C_ph1", 3.55}, {"Biso_C_ph1", 2.0}, {"Bck_0_pat1", 200.0}};

class C60_Shell : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-c60-");
    for (const char* f : {"c60.dat", "c60_noisy.dat"}) fs::copy_file(Example / f, dir / f);
    pcr = Bytes(Example / "c60.pcr");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "c60.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "c60");
  }
  std::map<std::string, Estimate> Refine(const std::string& data) const {
    std::string start = pcr;
    Replace(start, "\nc60.dat\n", "\n" + data + "\n");
    Replace(start, "  3.55000  60.00000", "  3.45000  60.00000");
    Replace(start, "  2.00000   0.020833", "  2.40000   0.020833");
    const int rc = Run(start);
    EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
    return rc == 0 ? qd2k_job::Final_Parameters(dir / "c60.out") : std::map<std::string, Estimate>{};
  }
};

TEST_F(C60_Shell, CalculationGivesTheScriptsPattern) {
  std::string calc = pcr;
  Replace(calc, "\n   1   9   0   0", "\n   3   9   0   0");
  ASSERT_EQ(Run(calc), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<std::pair<double, double>> want = qd2k_job::Data_Columns(dir / "c60.dat");
  ASSERT_EQ(want.size(), 2751u);
  double top = 0.0;
  for (const auto& [t, y] : want) top = std::max(top, y);
  const std::vector<double> got = qd2k_job::Calculated_Column(Bytes(dir / "c60.prf"));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i].second, 1e-4 * top) << "t = " << want[i].first;
}

TEST_F(C60_Shell, ExactPatternRefinesBackToItsModel) {
  const std::map<std::string, Estimate> got = Refine("c60.dat");
  ASSERT_EQ(got.size(), Model.size());
  for (const auto& [name, v] : Model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, 2e-4 * v) << name;
  }
}

TEST_F(C60_Shell, NoisyPatternLandsWithinThreeSigma) {
  const std::map<std::string, Estimate> got = Refine("c60_noisy.dat");
  ASSERT_EQ(got.size(), Model.size());
  for (const auto& [name, v] : Model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_GT(got.at(name).sigma, 0.0) << name;
    EXPECT_LE(std::fabs(got.at(name).value - v), 3.0 * got.at(name).sigma) << name;
  }
}

}  // namespace
