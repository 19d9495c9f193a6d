// qd2k on the energy-dispersive PbSO4 examples (examples/pbso4_energy,
// written by tools/qd2k/pbso4_energy_pattern.py from cctbx structure factors
// with the pseudo-Voigt of profile 5 and the two-width pseudo-Voigt of
// profile 7): a pattern calculation gives the script's pattern for both;
// refined in two runs from a start with the cell 0.02 A longer, the free
// coordinates 0.01 off and U, V, W 10 % off, each exact pattern gives its
// model back with a vanishing Bragg R-factor, the noisy profile-7 one lands
// within three standard deviations of it; the profiles without a mixing
// of their own refine as their pseudo-Voigts, and |F| read from a
// reflection file give the crystal phase's pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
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

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_energy";

class PbSO4_Energy : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-energy-");
    for (const char* f : {"energy5.dat", "energy7.dat", "energy7_noisy.dat"})
      fs::copy_file(Example / f, dir / f);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  static std::string Control(int profile) {
    return Bytes(Example / ("pbso4_energy" + std::to_string(profile) + ".pcr"));
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "job.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "job");
  }
  std::vector<std::pair<double, double>> Data(const std::string& name) const {
    return qd2k_job::Data_Columns(dir / name);
  }
  // The control file of the profile on the data, started off the model,
  // with U, V and W refined too.
  static std::string Moved_Start(int profile, const std::string& data) {
    std::string start = Control(profile);
    Replace(start, "\nenergy" + std::to_string(profile) + ".dat\n", "\n" + data + "\n");
    Replace(start, "\n 10  0.10", "\n 40  0.001");
    Replace(start, "   8.482000   5.398000   6.959000", "   8.502000   5.418000   6.979000");
    Replace(start, "0.18800  0.25000  0.16700", "0.19800  0.25000  0.17700");
    Replace(start, "0.06300  0.25000  0.68400", "0.07300  0.25000  0.69400");
    Replace(start, "0.90800  0.25000  0.59500", "0.91800  0.25000  0.60500");
    Replace(start, "0.19400  0.25000  0.54300", "0.20400  0.25000  0.55300");
    Replace(start, "0.08100  0.02700  0.80900", "0.09100  0.03700  0.81900");
    Replace(start, "   2.000000e-05  2.000000e-03  1.000000e-02",
            "   2.200000e-05  2.200000e-03  1.100000e-02");
    Replace(start, "\n      0.000      0.000      0.000      0.000      0.000      0.000      0.000",
            "\n    231.000    241.000    251.000      0.000      0.000      0.000      0.000");
    Replace(start, "      22    !Number", "      25    !Number");
    return start;
  }
  // The refined values after two runs, as a user would make them: the
  // reflections of the range are generated anew from the first run's cell
  // (those of the starting cell miss, or add, a few at the ends).
  std::map<std::string, Estimate> Refine_Twice(int profile, const std::string& data) const {
    const int first = Run(Moved_Start(profile, data));
    EXPECT_EQ(first, 0) << Bytes(dir / "qd2k.screen");
    if (first != 0) return {};
    const int second = qd2k_job::Run(dir, "job");
    EXPECT_EQ(second, 0) << Bytes(dir / "qd2k.screen");
    if (second != 0) return {};
    return qd2k_job::Final_Parameters(dir / "job.out");
  }
};

// The model's values of the refined parameters, by name.
const std::map<std::string, double> Model = {
    {"Zero_pat1", 0.05},        {"Bck_0_pat1", 100.0},       {"X_Pb_ph1", 0.188},
    {"Z_Pb_ph1", 0.167},        {"Biso_Pb_ph1", 1.4},        {"X_S_ph1", 0.063},
    {"Z_S_ph1", 0.684},         {"Biso_S_ph1", 0.4},         {"X_O1_ph1", 0.908},
    {"Z_O1_ph1", 0.595},        {"Biso_O1_ph1", 1.9},        {"X_O2_ph1", 0.194},
    {"Z_O2_ph1", 0.543},        {"Biso_O2_ph1", 1.4},        {"X_O3_ph1", 0.081},
    {"Y_O3_ph1", 0.027},        {"Z_O3_ph1", 0.809},         {"Biso_O3_ph1", 1.2},
    {"Scale_ph1_pat1", 3.0e-4}, {"Cell_A_ph1_pat1", 8.482},  {"Cell_B_ph1_pat1", 5.398},
    {"Cell_C_ph1_pat1", 6.959}, {"U-Cagl_ph1_pat1", 2.0e-5}, {"V-Cagl_ph1_pat1", 2.0e-3},
    {"W-Cagl_ph1_pat1", 0.01}};

TEST_F(PbSO4_Energy, CalculationGivesTheScriptsPatterns) {
  for (const int profile : {5, 7}) {
    std::string calc = Control(profile);
    Replace(calc, "\n   0   " + std::to_string(profile) + "   0   0   3",
            "\n   2   " + std::to_string(profile) + "   0   0   3");
    ASSERT_EQ(Run(calc), 0) << Bytes(dir / "qd2k.screen");
    const std::vector<std::pair<double, double>> want = Data("energy" + std::to_string(profile) + ".dat");
    ASSERT_EQ(want.size(), 2901u);
    double top = 0.0;
    for (const auto& [t, y] : want) top = std::max(top, y);
    const std::vector<double> got = qd2k_job::Calculated_Column(Bytes(dir / "job.prf"));
    ASSERT_EQ(got.size(), want.size()) << profile;
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_NEAR(got[i], want[i].second, 1e-4 * top) << "profile " << profile << ", E = " << want[i].first;
  }
}

TEST_F(PbSO4_Energy, ExactPatternsRefineBackToTheirModel) {
  for (const int profile : {5, 7}) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    const std::map<std::string, Estimate> got = Refine_Twice(profile,
                                                             "energy" + std::to_string(profile) + ".dat");
    ASSERT_EQ(got.size(), Model.size());
    for (const auto& [name, v] : Model) {
      ASSERT_TRUE(got.count(name)) << name;
      const bool structure = name.rfind("X_", 0) == 0 || name.rfind("Y_", 0) == 0 ||
                             name.rfind("Z_", 0) == 0 || name.rfind("Cell_", 0) == 0;
      // Coordinates and cell to 1e-4, the rest to 1e-3 of its value; the B
      // of sulphur, which the X-rays scattered mostly by lead fix weakly, to
      // 2e-3 (single-precision sums move it by 1.5e-3).
      const double relative = name == "Biso_S_ph1" ? 2e-3 : 1e-3;
      EXPECT_NEAR(got.at(name).value, v, structure ? 1e-4 : relative * std::fabs(v)) << name;
    }
    // The observed intensities the counts give each reflection are the
    // calculated ones.
    std::istringstream in(Bytes(dir / "job.out"));
    double rb = -1.0;
    for (std::string line; std::getline(in, line);)
      if (const std::size_t at = line.find(" =>    Bragg R-factor:"); at != std::string::npos)
        rb = std::stod(line.substr(at + 23));
    EXPECT_GE(rb, 0.0);
    EXPECT_LT(rb, 0.05);
  }
}

TEST_F(PbSO4_Energy, NoisyPatternLandsWithinThreeSigma) {
  const std::map<std::string, Estimate> got = Refine_Twice(7, "energy7_noisy.dat");
  qd2k_job::Expect_Within_Three_Sigma(got, Model);
}

// The profiles without a mixing of their own on the profile-5 pattern, X
// set to 0: the Gaussian (0) and the Lorentzian (1) refine to the values
// of the pseudo-Voigt 5 with Shape1 fixed at 0 and 1, the numerical
// profile 8 tabulating the pseudo-Voigt of eta 0.3 to those of Shape1 0.3
// (its linear interpolation moves them by less than a third of a sigma, the
// background by less than one);
// the two modified Lorentzians (2, 3) misfit the pseudo-Voigt but still
// place the atoms within 0.02 of the model.
TEST_F(PbSO4_Energy, ProfilesWithoutMixingRefineAsTheirPseudoVoigts) {
  const auto control = [](int profile, const std::string& shape1) {
    std::string c = Control(5);
    // Four cycles: the equivalent runs take the same steps.
    Replace(c, "\n 10  0.10", "\n  4  0.10");
    Replace(c, "2.000000e-03  0.000000e+00   0.000000", "0.000000e+00  0.000000e+00   0.000000");
    Replace(c, "\n   0   5   0   0   3", "\n   0   " + std::to_string(profile) + "   0   0   3");
    Replace(c, "   0   5    0      0      0", "   0   " + std::to_string(profile) + "    0      0      0");
    Replace(c, "  3.000000e-04   0.30000", "  3.000000e-04   " + shape1);
    if (profile == 8) c += "!   Shp1    Code    Shp2    Code\n   0.0000   0.00   0.0000   0.00\n";
    return c;
  };
  // The pseudo-Voigt of unit FWHM and area on z = delta/H, fine over the
  // peak and geometric in the tails, beyond the window of 20 FWHM.
  {
    std::vector<double> z;
    for (int i = 0; i <= 60; ++i) z.push_back(-2.4 + 0.08 * i);
    for (int i = 0; i < 44; ++i) {
      const double t = 2.5 * std::pow(20.5 / 2.5, i / 43.0);
      z.push_back(t);
      z.push_back(-t);
    }
    std::sort(z.begin(), z.end());
    std::ofstream shp(dir / "global.shp", std::ios::binary);
    shp << "pseudo-Voigt, eta 0.3\n" << z.size() << " 1 45.0\n";
    const double ln2 = std::log(2.0), pi = std::acos(-1.0);
    for (double t : z)
      shp << t << ' '
          << 0.3 * 2.0 / pi / (1.0 + 4.0 * t * t) +
                 0.7 * 2.0 * std::sqrt(ln2 / pi) * std::exp(-4.0 * ln2 * t * t)
          << " 0.0\n";
  }
  const auto refined = [&](const std::string& c) {
    const int rc = Run(c);
    EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
    return rc == 0 ? qd2k_job::Final_Parameters(dir / "job.out") : std::map<std::string, Estimate>{};
  };
  struct Case {
    int profile;
    const char* shape1;  // of the equivalent pseudo-Voigt
    double sigmas;
  };
  // The interpolated wings of profile 8 hold a little more area, the wings
  // of the peaks past the ends of the range that reach into it too.
  for (const Case& c : {Case{0, "0.00001", 0.01}, Case{1, "1.00000", 0.01}, Case{8, "0.30000", 0.4}}) {
    SCOPED_TRACE("profile " + std::to_string(c.profile));
    const auto want = refined(control(5, c.shape1));
    const auto got = refined(control(c.profile, "0.00000"));
    ASSERT_EQ(got.size(), 22u);
    ASSERT_EQ(want.size(), 22u);
    for (const auto& [name, w] : want) {
      ASSERT_TRUE(got.count(name)) << name;
      // The interpolated wings of profile 8 hold a little more area: the
      // background gives it back, within a sigma.
      const double sigmas = name.rfind("Bck_", 0) == 0 ? 3.0 * c.sigmas : c.sigmas;
      EXPECT_NEAR(got.at(name).value, w.value, sigmas * w.sigma + 1e-6 * std::fabs(w.value)) << name;
    }
  }
  for (const int profile : {2, 3}) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    const auto got = refined(control(profile, "0.00000"));
    ASSERT_EQ(got.size(), 22u);
    for (const auto& [name, v] : Model) {
      if (name.rfind("X_", 0) == 0 || name.rfind("Y_", 0) == 0 || name.rfind("Z_", 0) == 0) {
        ASSERT_TRUE(got.count(name)) << name;
        EXPECT_NEAR(got.at(name).value, v, 0.02) << name;
      }
    }
  }
}

// A phase of given |F| (Jbt -3) read from a reflection file (Irf 2) on the
// energy scale: with the |F| the crystal phase's calculation lists for its
// reflections, its calculated pattern is the crystal phase's (both runs
// calculate their start: nothing is refined). The listing that gives the
// |F| is that of a calculation over a range 10 keV longer at each end: the
// reflections past the ends of the range, whose peaks reach into it, are
// listed there.
TEST_F(PbSO4_Energy, StructureFactorFileGivesTheCrystalPattern) {
  std::string calc = Control(5);
  Replace(calc, "\n 10  0.10", "\n  0  0.10");
  Replace(calc, "      22    !Number", "       0    !Number");
  ASSERT_EQ(Run(calc), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> crystal = qd2k_job::Calculated_Column(Bytes(dir / "job.prf"));
  std::string longer = calc;
  Replace(longer, "\n   0   5   0   0   3   0   0   0   0   0   2",
          "\n   2   5   0   0   3   0   0   0   0   0   2");
  Replace(longer, "    16.0000   0.020000    74.0000", "     6.0000   0.020000    84.0000");
  ASSERT_EQ(Run(longer), 0) << Bytes(dir / "qd2k.screen");
  std::ofstream hkl(dir / "job1.hkl", std::ios::binary);
  hkl << "PbSO4 |F| of the crystal phase\nh k l mult |F|\n";
  int count = 0;
  bool inside = false;
  for (const std::string& line : qd2k_job::Lines(Bytes(dir / "job.out"))) {
    if (line.find("No.  Code     H   K   L  Mult      Hw      ETA/M") != std::string::npos) {
      inside = true;
      continue;
    }
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (!inside || w.size() != 15) continue;
    // |F| to the digits of the listed F^2.
    hkl << w[2] << ' ' << w[3] << ' ' << w[4] << ' ' << w[5] << ' ' << std::setprecision(10)
        << std::sqrt(std::stod(w[12])) << '\n';
    ++count;
  }
  hkl.close();
  ASSERT_GT(count, 300);
  std::string given = calc;
  const std::size_t from = given.find("!Atom   Typ"), to = given.find("!-------> Profile Parameters");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  given.erase(from, to - from);
  Replace(given, "\n   5   0   0   0   0   0   0          0.0000",
          "\n   0   0   0  -3   0   0   0          0.0000");
  Replace(given, "   0   5    0      0      0", "   2   5    0      0      0");
  ASSERT_EQ(Run(given), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(
      Bytes(dir / "job.out").find(" => The Number of Reflections read for phase   1 and pattern#   1 is: "),
      std::string::npos);
  const std::vector<double> read = qd2k_job::Calculated_Column(Bytes(dir / "job.prf"));
  ASSERT_EQ(read.size(), crystal.size());
  const double top = *std::max_element(crystal.begin(), crystal.end());
  for (std::size_t i = 0; i < read.size(); ++i) ASSERT_NEAR(read[i], crystal[i], 1e-5 * top) << i;
}

}  // namespace
