// qd2k on the time-of-flight PbSO4 example (examples/pbso4_tof, written by
// tools/qd2k/pbso4_tof_pattern.py from cctbx structure factors and numerical
// convolutions of the pulse with the Gaussian): a pattern calculation gives
// the script's pattern, also with the instrumental share of the model in a
// resolution file; refined from a start with the cell 0.02 A longer,
// the free coordinates 0.01 off and the width and pulse constants 10 % off,
// the exact pattern gives its model back, the noisy one lands within three
// standard deviations of it.
//
// The job runs twice, as a user would: first with the pulse constants held
// (refined from so far off, with peaks a width away from their data, their
// first shifts turn a rate negative), then from the control file the first
// run rewrote with the pulse constants refined too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof";

class PbSO4_TOF : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-tof-");
    for (const char* f : {"tof.dat", "tof_noisy.dat", "pbso4_tof.irf"}) fs::copy_file(Example / f, dir / f);
    pcr = Bytes(Example / "pbso4_tof.pcr");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control, const std::string& data) const {
    if (!control.empty()) std::ofstream(dir / "pbso4_tof.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4_tof " + data);
  }
  std::vector<std::pair<double, double>> Data(const std::string& name) const {
    return qd2k_job::Data_Columns(dir / name);
  }
  // The values and sigmas of the final parameter listing.
  std::map<std::string, Estimate> Refined() const {
    return qd2k_job::Final_Parameters(dir / "pbso4_tof.out");
  }
  // The example's control file on the data, started off the model, with
  // the pulse constants held.
  std::string Moved_Start(const std::string& data) const {
    std::string start = pcr;
    Replace(start, "\ntof.dat\n", "\n" + data + "\n");
    Replace(start, "\n 10  0.10", "\n 60  0.01");
    Replace(start, "   8.482000   5.398000   6.959000", "   8.502000   5.418000   6.979000");
    Replace(start, "0.18800  0.25000  0.16700", "0.19800  0.25000  0.17700");
    Replace(start, "0.06300  0.25000  0.68400", "0.07300  0.25000  0.69400");
    Replace(start, "0.90800  0.25000  0.59500", "0.91800  0.25000  0.60500");
    Replace(start, "0.19400  0.25000  0.54300", "0.20400  0.25000  0.55300");
    Replace(start, "0.08100  0.02700  0.80900", "0.09100  0.03700  0.81900");
    Replace(start, "  36.000000   2.000000", "  39.600000   2.000000");
    Replace(start, "0.050000  0.030000  0.200000  0.010000", "0.055000  0.033000  0.220000  0.011000");
    Replace(start, "241.00    251.00    261.00    271.00", "  0.00      0.00      0.00      0.00");
    Replace(start, "      27    !Number", "      23    !Number");
    return start;
  }
  // The control file the first run rewrote, with the pulse constants
  // refined: the code line under their heading.
  std::string Pulse_Refined() const {
    std::istringstream in(Bytes(dir / "pbso4_tof.pcr"));
    std::string out, line;
    int codes_in = -1;
    while (std::getline(in, line)) {
      if (line.rfind('!', 0) == 0 && line.find("alph0") != std::string::npos) codes_in = 2;
      if (codes_in-- == 0) line = "        0.00        0.00      241.00      251.00      261.00      271.00";
      const std::size_t n = line.find("      23    !Number");
      if (n != std::string::npos) line.replace(n, 8, "      27");
      out += line + "\n";
    }
    return out;
  }
  // The refined values after the two runs.
  std::map<std::string, Estimate> Refine_Twice(const std::string& data) const {
    const int first = Run(Moved_Start(data), data);
    EXPECT_EQ(first, 0) << Bytes(dir / "qd2k.screen");
    if (first != 0) return {};
    const int second = Run(Pulse_Refined(), data);
    EXPECT_EQ(second, 0) << Bytes(dir / "qd2k.screen");
    if (second != 0) return {};
    return Refined();
  }
};

// The model's values of the refined parameters, by name.
const std::map<std::string, double> Model = {
    {"Zero_pat1", 5.0},         {"Bck_0_pat1", 100.0},      {"X_Pb_ph1", 0.188},
    {"Z_Pb_ph1", 0.167},        {"Biso_Pb_ph1", 1.4},       {"X_S_ph1", 0.063},
    {"Z_S_ph1", 0.684},         {"Biso_S_ph1", 0.4},        {"X_O1_ph1", 0.908},
    {"Z_O1_ph1", 0.595},        {"Biso_O1_ph1", 1.9},       {"X_O2_ph1", 0.194},
    {"Z_O2_ph1", 0.543},        {"Biso_O2_ph1", 1.4},       {"X_O3_ph1", 0.081},
    {"Y_O3_ph1", 0.027},        {"Z_O3_ph1", 0.809},        {"Biso_O3_ph1", 1.2},
    {"Scale_ph1_pat1", 200.0},  {"Sig-1_ph1_pat1", 36.0},   {"Cell_A_ph1_pat1", 8.482},
    {"Cell_B_ph1_pat1", 5.398}, {"Cell_C_ph1_pat1", 6.959}, {"Alpha0_ph1_pat1", 0.05},
    {"Beta0_ph1_pat1", 0.03},   {"Alpha1_ph1_pat1", 0.2},   {"Beta1_ph1_pat1", 0.01}};

TEST_F(PbSO4_TOF, CalculationGivesTheScriptsPattern) {
  std::string calc = pcr;
  Replace(calc, "\n   1   9   0   0", "\n   3   9   0   0");
  ASSERT_EQ(Run(calc, "tof.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<std::pair<double, double>> want = Data("tof.dat");
  ASSERT_EQ(want.size(), 2401u);
  double top = 0.0;
  for (const auto& [t, y] : want) top = std::max(top, y);
  const std::vector<double> got = qd2k_job::Calculated_Column(Bytes(dir / "pbso4_tof.prf"));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i].second, 1e-4 * top) << "t = " << want[i].first;
}

// With the resolution file (Res 5) holding the instrumental share of the
// zero, the widths and the pulse constants, the sums are the model's; its
// TOFRG window keeps the points from 4000 to 14000 us, and the peaks past
// 14000 that reach into it are listed too.
TEST_F(PbSO4_TOF, ResolutionFileSharesGiveTheSamePattern) {
  std::string calc = pcr;
  Replace(calc, "\n   1   9   0   0   0   0   0   0   0   0   1",
          "\n   3   9   0   0   0   0   0   0   5   0   1");
  Replace(calc, "\ntof.dat\n", "\ntof.dat\npbso4_tof.irf\n");
  Replace(calc, "  5.00000   11.0 4800.0000", "  3.50000   11.0 4800.0000");
  Replace(calc, "  36.000000   2.000000", "  20.000000   0.000000");
  Replace(calc, "0.050000  0.030000  0.200000  0.010000", "0.030000  0.020000  0.100000  0.006000");
  ASSERT_EQ(Run(calc, "tof.dat"), 0) << Bytes(dir / "qd2k.screen");
  std::map<double, double> want;
  double top = 0.0;
  for (const auto& [t, y] : Data("tof.dat")) {
    want[t] = y;
    top = std::max(top, y);
  }
  std::istringstream in(Bytes(dir / "pbso4_tof.prf"));
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  std::size_t n = 0;
  double first = 0.0, last = 0.0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    double t, obs, cal;
    if (!(w >> t >> obs >> cal) || line.find('(') != std::string::npos) break;
    if (n++ == 0) first = t;
    last = t;
    EXPECT_NEAR(cal, want.at(t), 1e-4 * top) << "t = " << t;
  }
  EXPECT_EQ(n, 2001u);
  EXPECT_DOUBLE_EQ(first, 4000.0);
  EXPECT_DOUBLE_EQ(last, 14000.0);
}

TEST_F(PbSO4_TOF, ExactPatternRefinesBackToItsModel) {
  const std::map<std::string, Estimate> got = Refine_Twice("tof.dat");
  ASSERT_EQ(got.size(), Model.size());
  for (const auto& [name, v] : Model) {
    ASSERT_TRUE(got.count(name)) << name;
    // Coordinates and cell to 1e-4; the rest to 1e-3 of its value (the
    // scale, which the pattern fixes together with the B values, is off by
    // about 5e-4).
    const bool structure = name.rfind("X_", 0) == 0 || name.rfind("Y_", 0) == 0 || name.rfind("Z_", 0) == 0 ||
                           name.rfind("Cell_", 0) == 0;
    EXPECT_NEAR(got.at(name).value, v, structure ? 1e-4 : 1e-3 * std::fabs(v)) << name;
  }
}

// The pattern of the same model broadened by anisotropic strain (the
// quartic form of mmm, tof_strain.dat): from the example's control file with
// the strain model added and its six coefficients 20 % off, the refinement
// gives the script's coefficients back.
TEST_F(PbSO4_TOF, AnisotropicStrainRefinesBackToItsModel) {
  fs::copy_file(Example / "tof_strain.dat", dir / "tof_strain.dat");
  std::string start = pcr;
  Replace(start, "\ntof.dat\n", "\ntof_strain.dat\n");
  Replace(start, "\n 10  0.10", "\n 30  0.01");
  Replace(start, "   5   0   0   0   0   0   0          0.0000   0   0\n",
          "   5   0   0   0   0   1   0          0.0000   0   0\n");
  Replace(start, "   0.00000   0.00000   0.00000       0\n   191.00000",
          "   0.00000   0.00000   0.00000       3\n   191.00000");
  // Sig-1 d^2 is the isotropic share of the strain term: held.
  Replace(start, "      0.000    201.000      0.000", "      0.000      0.000      0.000");
  Replace(start, "      27    !Number", "      32    !Number");
  Replace(start, "  0.00000     0.00  0.00000     0.00\n",
          "  0.00000     0.00  0.00000     0.00\n"
          "!      S_400        S_040        S_004        S_220        S_202        S_022\n"
          "     0.240000     0.400000     0.360000     0.080000    -0.060000     0.064000\n"
          "       201.00       281.00       291.00       301.00       311.00       321.00\n"
          "!  Lorentzian strain coeff.+ code \n"
          "       0.00000       0.00000\n");
  ASSERT_EQ(Run(start, "tof_strain.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, Estimate> got = Refined();
  const std::map<std::string, double> strain = {{"Strain1_ph1_pat1", 0.2},   {"Strain2_ph1_pat1", 0.5},
                                                {"Strain3_ph1_pat1", 0.3},   {"Strain4_ph1_pat1", 0.1},
                                                {"Strain5_ph1_pat1", -0.05}, {"Strain6_ph1_pat1", 0.08}};
  ASSERT_EQ(got.size(), Model.size() - 1 + strain.size());
  for (const auto& [name, v] : strain) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, 2e-4) << name;
  }
  for (const auto& [name, v] : Model) {
    if (name == "Sig-1_ph1_pat1") continue;
    ASSERT_TRUE(got.count(name)) << name;
    const bool structure = name.rfind("X_", 0) == 0 || name.rfind("Y_", 0) == 0 || name.rfind("Z_", 0) == 0 ||
                           name.rfind("Cell_", 0) == 0;
    EXPECT_NEAR(got.at(name).value, v, structure ? 1e-4 : 1e-3 * std::fabs(v)) << name;
  }
}

TEST_F(PbSO4_TOF, NoisyPatternLandsWithinThreeSigma) {
  const std::map<std::string, Estimate> got = Refine_Twice("tof_noisy.dat");
  qd2k_job::Expect_Within_Three_Sigma(got, Model);
}

}  // namespace
