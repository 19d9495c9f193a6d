// PbSO4 refined through a symmetry mode: O3's x moved 0.02 off as the
// parent position, one mode moving O3 along a by 0.1 of the cell edge per
// unit amplitude, refined in place of x. The amplitude brings O3 back to
// the x of the direct refinement, with its sigma; the end of the run lists
// the mode's structure, writes its viewer file and the VDF file of the
// complete structure, and the phase's later files show that structure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

TEST(PbSO4_Modes, AmplitudeRefinesToTheDirectCoordinate) {
  std::string pcr;
  const fs::path direct = qd2k_job::Job_Folder("qs-qd2k-modes-direct-", pcr);
  std::ofstream(direct / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(direct, "pbso4 neutron.dat"), 0) << Bytes(direct / "qd2k.screen");
  const auto d = qd2k_job::Final_Parameters(direct / "pbso4.out");
  ASSERT_TRUE(d.count("X_O3_ph1")) << Bytes(direct / "pbso4.out").size();

  const fs::path modes = qd2k_job::Job_Folder("qs-qd2k-modes-", pcr);
  Replace(pcr, "   5   0   0   0   0   0   0          0.0000   0   0",
          "   5   0   0   6   0   0   1          0.0000   0   0");
  Replace(pcr,
          "O3     O       0.08100  0.02700  0.80900  1.20000   1.00000   0   0   0    0\n"
          "                201.00   211.00   221.00   231.00      0.00\n",
          "O3     O       0.06100  0.02700  0.80900  1.20000   1.00000   0   0   0    0\n"
          "                  0.00   211.00   221.00   231.00      0.00\n"
          "V_MODES 1\n"
          "   1  O3      GM1+   0.1 0.0 0.0  1.0\n"
          "A_MODES 1  1\n"
          " A1  0.0  201.00\n");
  std::ofstream(modes / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(modes, "pbso4 neutron.dat"), 0) << Bytes(modes / "qd2k.screen");
  const auto m = qd2k_job::Final_Parameters(modes / "pbso4.out");
  ASSERT_TRUE(m.count("A1_ph1_pat1"));
  const double x = 0.061 + 0.1 * m.at("A1_ph1_pat1").value, sx = 0.1 * m.at("A1_ph1_pat1").sigma;
  EXPECT_NEAR(x, d.at("X_O3_ph1").value, 0.2 * d.at("X_O3_ph1").sigma);
  EXPECT_NEAR(sx, d.at("X_O3_ph1").sigma, 0.05 * d.at("X_O3_ph1").sigma);

  // The complete structure in the VDF file, x with its sigma.
  std::istringstream vdf(Bytes(modes / "pbso4_1.vdf"));
  std::string o3;
  for (std::string l; std::getline(vdf, l);)
    if (l.rfind("Atom O3 ", 0) == 0) o3 = l;
  ASSERT_FALSE(o3.empty()) << Bytes(modes / "pbso4_1.vdf");
  const double vx = std::stod(o3.substr(18, 14));
  EXPECT_NEAR(vx, x, 1.0e-4);
  EXPECT_NE(o3.find('(', 18), std::string::npos) << o3;
  // The mode's viewer file and the phase's own viewer file, which now shows
  // the complete structure.
  EXPECT_TRUE(fs::exists(modes / "pbso4_1_mode_1.qst"));
  std::istringstream qst(Bytes(modes / "pbso41.qst"));
  for (std::string l; std::getline(qst, l);)
    if (l.rfind("ATOM O3", 0) == 0) {
      EXPECT_NEAR(std::stod(l.substr(19, 9)), x, 2.0e-5) << l;
    }
  // The rewritten control file keeps the parent position.
  EXPECT_NE(Bytes(modes / "pbso4.pcr").find("O3     O       0.06100"), std::string::npos);
  fs::remove_all(direct);
  fs::remove_all(modes);
}

}  // namespace
