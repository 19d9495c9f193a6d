// The per-phase result files of a qd2k run on a two-phase calculation
// made from the PbSO4 example (a second, smaller cell at half the scale):
// the phase contribution files add up to the calculated profile less its
// flat background (Ipr 2) or carry that background (Ipr 3), and the
// structure-drawing file is written for the phase that asks for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

class Phase_Files : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Job_Folder("qs-qd2k-phase-files-", pcr);
    // A calculation of two phases: the second is the first with a cell 2%
    // shorter, half the scale, and the first layout of the drawing file.
    Replace(pcr, "\n   1   0   0   0   0   0   0\n", "\n   2   0   0   0   0   0   0\n");
    Replace(pcr, "\n   1   5   0   0", "\n   3   5   0   0");
    const std::size_t start = pcr.find(
        "!-------------------------------------------------------------------------------\n!  Data");
    ASSERT_NE(start, std::string::npos);
    std::string second = pcr.substr(start);
    Replace(second, "\nPbSO4\n", "\nSmaller\n");
    Replace(second, "   5   0   0   0   0   0   0          0.0000   0   0",
            "   5   0   0   0   0   0   0          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter Ndom\n"
            "   1   0   0   0   0   0   0");
    Replace(second, "  1.5000  ", "  0.7500  ");
    Replace(second, "   8.482000   5.398000   6.959000", "   8.312000   5.290000   6.820000");
    pcr += second;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4 neutron.dat");
  }
  // The calculated profile (background included) of the column file.
  std::vector<double> Calculated() const { return qd2k_job::Calculated_Column(Bytes(dir / "pbso4.prf")); }
  // The header and the values of a phase contribution file.
  std::vector<double> Contribution(const std::string& name, std::string& header) const {
    std::istringstream in(Bytes(dir / name));
    std::getline(in, header);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
  }
};

TEST_F(Phase_Files, ContributionsAddUpToTheCalculatedProfile) {
  std::string ipr2 = pcr;
  Replace(ipr2, "\n   0   0   1   0   0   0   3", "\n   2   0   1   0   0   0   3");
  ASSERT_EQ(Run(ipr2), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> calc = Calculated();
  std::string h1, h2;
  const std::vector<double> p1 = Contribution("pbso41.sub", h1), p2 = Contribution("pbso42.sub", h2);
  EXPECT_EQ(h1, "   10.0000  0.050000  155.9500   ! Phase No:   1 PbSO4                         ");
  EXPECT_EQ(h2, "   10.0000  0.050000  155.9500   ! Phase No:   2 Smaller                       ");
  ASSERT_EQ(calc.size(), 2920u);
  ASSERT_EQ(p1.size(), calc.size());
  ASSERT_EQ(p2.size(), calc.size());
  double top = 0.0, s1 = 0.0, s2 = 0.0;
  for (std::size_t i = 0; i < calc.size(); ++i) {
    // The background is flat at 200; each file rounds to whole counts.
    EXPECT_NEAR(p1[i] + p2[i], calc[i] - 200.0, 1.0 + 1e-5 * calc[i]) << "point " << i + 1;
    top = std::max(top, calc[i]);
    s1 += p1[i];
    s2 += p2[i];
  }
  EXPECT_GT(top, 1000.0);
  // Half the scale and a similar cell: about half the intensity.
  EXPECT_NEAR(s2 / s1, 0.5, 0.1);

  std::string ipr3 = pcr;
  Replace(ipr3, "\n   0   0   1   0   0   0   3", "\n   3   0   1   0   0   0   3");
  ASSERT_EQ(Run(ipr3), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> b1 = Contribution("pbso41.sub", h1);
  ASSERT_EQ(b1.size(), p1.size());
  for (std::size_t i = 0; i < p1.size(); ++i) EXPECT_NEAR(b1[i], p1[i] + 200.0, 1.0) << "point " << i + 1;
  // The drawing file of phase 2 only.
  EXPECT_FALSE(fs::exists(dir / "pbso41.sch"));
  const std::string sch = Bytes(dir / "pbso42.sch");
  EXPECT_EQ(sch.substr(0, 12), "TITL Smaller");
  EXPECT_NE(sch.find("\nCELL     8.3120    5.2900    6.8200   90.0000   90.0000   90.0000\n"),
            std::string::npos);
  EXPECT_NE(sch.find("\nDUPL  1-X,1-Y,1-Z\nBOX"), std::string::npos);
}

}  // namespace
