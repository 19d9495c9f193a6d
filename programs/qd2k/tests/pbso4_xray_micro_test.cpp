// qd2k on the Cu K-alpha PbSO4 pattern broadened by anisotropic strain and
// size (examples/pbso4_xray_micro, written by
// tools/qd2k/pbso4_xray_micro_pattern.py from cctbx structure factors): a
// calculation gives the script's pattern, and from a start with the strain
// and size coefficients 20 % off the refinement gives them back (with the
// structure, scale, V, W and background refined beside them).
//
// U tan^2 is the isotropic share of the quartic strain form and Y / cos the
// isotropic share of the quadratic size form: both are held at the model's
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_xray_micro";

// The X-ray control file of the example on the pattern: species lines of
// the script (Nsc 3), no axial divergence, the strain model of mmm with the
// quadratic size form (Str 1, strain model 3, size model 30) at the given
// starting coefficients, U held.
std::string Control(const std::string& example, const std::string& strain, const std::string& size) {
  std::string s = qd2k_job::Xray_Control(example, 0);
  Replace(s, "\nxray.dat\n", "\nxray_micro.dat\n");
  Replace(s, "\n   0   7   0   0   0   0   0   0   0", "\n   0   7   0   0   3   0   0   0   0");
  Replace(s, "\n   0   0   1   0   0   0   3   0", "\n   0   0   1   0   0   0   3  10");
  std::istringstream species(Bytes(Example / "species.txt"));
  std::string lines, line;
  std::getline(species, line);
  while (std::getline(species, line)) lines += line + "\n";
  Replace(s, "\n!\n      30    !Number",
          "\n! Additional scattering factors\n" + lines + "!\n      38    !Number");
  Replace(s, "\n 15  0.10", "\n 40  0.01");
  Replace(s, "   5   0   0   0   0   0   0          0.0000   0   0\n",
          "   5   0   0   0   0   1   0          0.0000   0   0\n");
  Replace(s, "   0.00000   0.00000   0.00000       0\n", "   0.00000   0.00000   0.00000       3\n");
  Replace(s, "   0.000000   0.050000   0.000000   0.000000    0\n    251.000",
          "   0.000000   0.050000   0.000000   0.000000   30\n      0.000");
  Replace(s, "0.03000  0.02000\n     0.00     0.00     0.00     0.00     0.00     0.00\n",
          "0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
          "!  Size quadratic form\n" +
              size +
              "       321.00       331.00       341.00         0.00         0.00         0.00\n"
              "!      S_400        S_040        S_004        S_220        S_202        S_022\n" +
              strain +
              "       251.00       311.00       351.00       361.00       371.00       381.00\n"
              "!  Lorentzian strain coeff.+ code \n"
              "       0.00000       0.00000\n");
  return s;
}

const char* const Model_Strain =
    "     0.020000     0.100000     0.050000     0.020000    -0.010000     0.030000\n";
const char* const Model_Size =
    "     0.008000     0.020000     0.012000     0.000000     0.000000     0.000000\n";

class PbSO4_Xray_Micro : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Job_Folder("qs-qd2k-xray-micro-", pcr);
    fs::copy_file(Example / "xray_micro.dat", dir / "xray_micro.dat");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4 xray_micro.dat");
  }
};

TEST_F(PbSO4_Xray_Micro, CalculationGivesTheScriptsPattern) {
  std::string calc = Control(pcr, Model_Strain, Model_Size);
  Replace(calc, "\n   0   7   0   0   3", "\n   2   7   0   0   3");
  ASSERT_EQ(Run(calc), 0) << Bytes(dir / "qd2k.screen");
  qd2k_job::Expect_Calculated_Equals_Data(dir, "xray_micro.dat", 6001);
}

// The start of the refinement: every strain and size coefficient 20 % off.
const char* const Moved_Strain =
    "     0.024000     0.080000     0.060000     0.016000    -0.012000     0.036000\n";
const char* const Moved_Size =
    "     0.009600     0.016000     0.014400     0.000000     0.000000     0.000000\n";

// The example's control file is the refinement's start, so that the
// example runs from a copy of its folder as the refinement below.
TEST_F(PbSO4_Xray_Micro, TheExamplesControlFileIsTheMovedStart) {
  EXPECT_EQ(Bytes(Example / "pbso4.pcr"), Control(pcr, Moved_Strain, Moved_Size));
}

TEST_F(PbSO4_Xray_Micro, StrainAndSizeRefineBackToTheModel) {
  ASSERT_EQ(Run(Control(pcr, Moved_Strain, Moved_Size)), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, qd2k_job::Estimate> got = qd2k_job::Final_Parameters(dir / "pbso4.out");
  ASSERT_EQ(got.size(), 38u);
  // Strain to 3e-4 (the largest miss, S_220, is 2e-4 off 0.02), size to
  // 3e-5, coordinates to 1e-4 and the scale to 1e-4 of its value.
  const std::map<std::string, std::pair<double, double>> want = {
      {"Strain1_ph1_pat1", {0.02, 3e-4}},  {"Strain2_ph1_pat1", {0.1, 3e-4}},
      {"Strain3_ph1_pat1", {0.05, 3e-4}},  {"Strain4_ph1_pat1", {0.02, 3e-4}},
      {"Strain5_ph1_pat1", {-0.01, 3e-4}}, {"Strain6_ph1_pat1", {0.03, 3e-4}},
      {"L-Size_ph1_pat1", {0.008, 3e-5}},  {"Size2_ph1_pat1", {0.02, 3e-5}},
      {"Size3_ph1_pat1", {0.012, 3e-5}},   {"X_Pb_ph1", {0.188, 1e-4}},
      {"Z_Pb_ph1", {0.167, 1e-4}},         {"X_O3_ph1", {0.081, 1e-4}},
      {"Y_O3_ph1", {0.027, 1e-4}},         {"Z_O3_ph1", {0.809, 1e-4}},
      {"Scale_ph1_pat1", {7e-4, 7e-8}}};
  for (const auto& [name, v] : want) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v.first, v.second) << name;
  }
}

}  // namespace
