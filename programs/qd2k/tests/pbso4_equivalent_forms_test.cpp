// qd2k on the PbSO4 neutron example written in equivalent forms that take
// other paths through the cycles, each against the form the engine runs
// already:
// - the phase given by its four operators and a centre (Isy -1) instead of
//   its symbol refines to the same model with the same sigmas;
// - the numerical profile 8 with a global.shp that tabulates the
//   pseudo-Voigt of eta 0.5 refines to the model of profile 5 with Shape1
//   0.5 fixed (the table's linear interpolation moves the widths by less
//   than a third of their sigmas, the rest by far less);
// - a second phase on profile 7 beside the profile-5 phase gives, with the
//   short form of calculation mode 1 (Opt 1), the profile, the cycles and
//   the values of the general pair (Opt 0).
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
using qd2k_job::Estimate;
using qd2k_job::Replace;

class PbSO4_Forms : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override { dir = qd2k_job::Job_Folder("qs-qd2k-forms-", pcr); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The refined values of a run of the control file as job.pcr.
  std::map<std::string, Estimate> Refined(const std::string& control, const std::string& job = "job") {
    std::ofstream(dir / (job + ".pcr"), std::ios::binary) << control;
    const int rc = qd2k_job::Run(dir, job + " neutron.dat");
    EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
    return rc == 0 ? qd2k_job::Final_Parameters(dir / (job + ".out")) : std::map<std::string, Estimate>{};
  }
};

// The agreement lines and the refined values with their sigmas of a
// listing.
std::string Results_Of(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find("Chi2") != std::string::npos || line.find("( +/-") != std::string::npos)
      kept += line + "\n";
  return kept;
}

void Expect_Same_Model(const std::map<std::string, Estimate>& got,
                       const std::map<std::string, Estimate>& want, double sigmas) {
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [name, w] : want) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, w.value, sigmas * w.sigma + 1e-6 * std::abs(w.value)) << name;
    EXPECT_NEAR(got.at(name).sigma, w.sigma, 0.02 * w.sigma + 1e-7) << name;
  }
}

TEST_F(PbSO4_Forms, PhaseGivenByItsOperatorsRefinesAsBySymbol) {
  // Both to the minimum (shifts within a hundredth of a sigma): a run
  // stopped within a tenth ends where its last shifts left it, and the
  // other order of the sums may halve one that the other takes whole.
  Replace(pcr, "\n 15  0.10", "\n 40  0.01");
  const auto by_symbol = Refined(pcr, "symbol");
  const auto by_operators = Refined(qd2k_job::Operators_Form(pcr), "operators");
  EXPECT_EQ(by_operators.size(), 31u);
  // The operators are summed in another order: the last digits move, and
  // at convergence (shifts below Eps 0.1 of their sigmas) one form may keep
  // the model before its last shifts where the other takes them.
  Expect_Same_Model(by_operators, by_symbol, 0.1);
  EXPECT_NE(Bytes(dir / "operators.out").find(" => Symmetry operators read from file"), std::string::npos);
}

TEST_F(PbSO4_Forms, NumericalProfileOfAPseudoVoigtRefinesAsProfile5) {
  // Shape1 0.5 fixed: its code goes and the codes after it move down.
  std::string p5 = pcr;
  Replace(p5, "   241.00000   251.000", "   241.00000     0.000");
  Replace(p5, "      31    !Number", "      30    !Number");
  Replace(p5, "    261.000    271.000    281.000", "    251.000    261.000    271.000");
  Replace(p5, "  291.00000  301.00000  311.00000", "  281.00000  291.00000  301.00000");
  std::string p8 = p5;
  Replace(p8, "\n   1   5   0   0   0   0   0   0   0", "\n   1   8   0   0   0   0   0   0   0");
  Replace(p8, "   0   5    1      0      0", "   0   8    1      0      0");
  p8 += "!   Shp1    Code    Shp2    Code\n   0.0000   0.00   0.0000   0.00\n";
  // The pseudo-Voigt of unit FWHM and area on z = delta/H, fine over the
  // peak and coarser in the tails, to beyond the window of 8 FWHM.
  std::vector<double> z;
  for (int i = -14; i <= -1; ++i) z.push_back(-3.0 + 0.4 * i);
  for (int i = 0; i <= 120; ++i) z.push_back(-3.0 + 0.05 * i);
  for (int i = 1; i <= 14; ++i) z.push_back(3.0 + 0.4 * i);
  std::ofstream shp(dir / "global.shp", std::ios::binary);
  shp << "pseudo-Voigt, eta 0.5\n" << z.size() << " 1 90.0\n";
  const double ln2 = std::log(2.0), pi = std::acos(-1.0);
  for (double t : z) {
    const double l = 2.0 / pi / (1.0 + 4.0 * t * t);
    const double g = 2.0 * std::sqrt(ln2 / pi) * std::exp(-4.0 * ln2 * t * t);
    shp << t << ' ' << 0.5 * l + 0.5 * g << " 0.0\n";
  }
  shp.close();
  const auto profile5 = Refined(p5, "profile5");
  const auto profile8 = Refined(p8, "profile8");
  EXPECT_EQ(profile8.size(), 30u);
  Expect_Same_Model(profile8, profile5, 0.3);
  EXPECT_NE(Bytes(dir / "profile8.out").find(" => Numerical profile provided by user in file GLOBAL.SHP"),
            std::string::npos);
}

TEST_F(PbSO4_Forms, Profile7BesideProfile5TakesTheShortFormWithTheGeneralPairsResults) {
  std::string two = pcr;
  Replace(two, "\n   1   0   0   0   0   0   0\n", "\n   2   0   0   0   0   1   0\n");
  Replace(two, "      31    !Number", "      33    !Number");
  // A second, fixed PbSO4 phase with a longer cell on profile 7 (its X and
  // Y refined) after the first.
  std::string second =
      "!  Data for PHASE number:   2\n"
      "PbSO4 expanded\n"
      "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      "   5   0   0   0   0   0   0          0.0000   0   0\n"
      " 1\n"
      "   0   7    1      0      0\n"
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
      "P n m a\n";
  for (const char* atom : {"Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000   0   0   0    0",
                           "S      S       0.06300  0.25000  0.68400  0.40000   0.50000   0   0   0    0",
                           "O1     O       0.90800  0.25000  0.59500  1.90000   0.50000   0   0   0    0",
                           "O2     O       0.19400  0.25000  0.54300  1.40000   0.50000   0   0   0    0",
                           "O3     O       0.08100  0.02700  0.80900  1.20000   1.00000   0   0   0    0"})
    second += std::string(atom) + "\n                  0.00     0.00     0.00     0.00      0.00\n";
  second +=
      "  0.4000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
      "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
      "   0.150000  -0.400000   0.350000   0.020000   0.080000   0.000000   0.000000    0\n"
      "      0.000      0.000      0.000    321.000    331.000      0.000      0.000\n"
      "   8.542000   5.428000   6.989000  90.000000  90.000000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  two += second;
  std::string general = two;
  Replace(general, "\n   2   0   0   0   0   1   0\n", "\n   2   0   0   0   0   0   0\n");
  const auto optimised = Refined(two, "short");
  const auto plain = Refined(general, "general");
  EXPECT_NE(Bytes(dir / "short.out").find("Calculation mode for patter#:   1  CM_NEUTRONS_N"),
            std::string::npos);
  EXPECT_EQ(optimised.size(), 33u);
  Expect_Same_Model(optimised, plain, 0.0);
  EXPECT_EQ(Bytes(dir / "short.prf"), Bytes(dir / "general.prf"));
  EXPECT_EQ(Results_Of(Bytes(dir / "short.out")), Results_Of(Bytes(dir / "general.out")));
}

}  // namespace
