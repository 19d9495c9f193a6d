// qd2k on the PbSO4 X-ray pattern with profile 7 and axial divergence:
// the profile-7 pair of the optimised run (Opt 1, calculation mode 15)
// gives the profile, the cycles and the refined values and sigmas of the
// general pair (Opt 0), with and without a resolution file; an anisotropic
// strain model of the phase refines and is written back; the real pattern
// fits soundly beside the neutron refinement.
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

// Both pairs on the same control file: the profile files, every cycle's
// agreement lines and the final values with their sigmas are the same.
void Expect_Same_Runs(const std::string& name, const std::string& irf) {
  SCOPED_TRACE(name);
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-profile7-" + name + "-", pcr);
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/xray.dat", dir / "xray.dat");
  if (!irf.empty()) std::ofstream(dir / "xray.irf", std::ios::binary) << irf;
  std::string prf[2], out[2];
  for (int opt = 0; opt <= 1; ++opt) {
    std::string control = qd2k_job::Xray_Control(pcr, opt);
    if (!irf.empty()) {
      // Res 1: the instrumental U, V, W and X, Y, Z of the file add to the
      // phase's widths.
      Replace(control, "\n   0   7   0   0   0   0   0   0   0", "\n   0   7   0   0   0   0   0   0   1");
      Replace(control, "\nxray.dat\n", "\nxray.dat\nxray.irf\n");
    }
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 xray.dat"), 0) << Bytes(dir / "qd2k.screen");
    prf[opt] = Bytes(dir / "pbso4.prf");
    out[opt] = Bytes(dir / "pbso4.out");
  }
  EXPECT_NE(out[1].find("Calculation mode for patter#:   1  PV_XRAYS"), std::string::npos);
  if (!irf.empty()) {
    EXPECT_NE(out[1].find(" => The resolution function is IRESOL:   1"), std::string::npos);
  }
  EXPECT_EQ(prf[0], prf[1]);
  auto lines = [](const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (line.find("Chi2") != std::string::npos || line.find("( +/-") != std::string::npos)
        kept += line + "\n";
    return kept;
  };
  EXPECT_GT(lines(out[0]).size(), 1000u);
  EXPECT_EQ(lines(out[0]), lines(out[1]));
  const std::map<std::string, qd2k_job::Estimate> refined = qd2k_job::Final_Parameters(dir / "pbso4.out");
  EXPECT_EQ(refined.size(), 30u);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(PbSO4_Profile7_Pair, OptimisedRunGivesTheGeneralPairsResults) { Expect_Same_Runs("plain", ""); }

// With a resolution file of kind 1 (the instrumental widths of every
// reflection from tan(theta) and cos(theta)), too.
TEST(PbSO4_Profile7_Pair, OptimisedRunGivesTheGeneralPairsResultsWithAResolutionFile) {
  Expect_Same_Runs("irf", "Cu K-alpha diffractometer\nJOBT xray\n0.004 -0.003 0.002 0.001 0.01 0.0\n");
}

}  // namespace

namespace {

// The quartic strain form of mmm (Str 1, strain model 3) on the X-ray
// pattern: its lines are read, S_400 is refined, and the rewritten control
// file carries the strain lines and the Lorentzian strain line of profile 7
// and runs again.
TEST(PbSO4_Strain_Model, AnisotropicStrainRefinesAndRewrites) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-strain-", pcr);
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/xray.dat", dir / "xray.dat");
  std::string control = qd2k_job::Xray_Control(pcr, 0);
  Replace(control, "\n   5   0   0   0   0   0   0          0.0000   0   0\n",
          "\n   5   0   0   0   0   1   0          0.0000   0   0\n");
  Replace(control, "   0.00000   0.00000   0.00000       0\n", "   0.00000   0.00000   0.00000       3\n");
  Replace(control, "      30    !Number", "      31    !Number");
  Replace(control, "0.03000  0.02000\n     0.00     0.00     0.00     0.00     0.00     0.00\n",
          "0.03000  0.02000\n     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
          "!      S_400        S_040        S_004        S_220        S_202        S_022\n"
          "     0.001000     0.000000     0.000000     0.000000     0.000000     0.000000\n"
          "       311.00         0.00         0.00         0.00         0.00         0.00\n"
          "!  Lorentzian strain coeff.+ code \n"
          "       0.00000       0.00000\n");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 xray.dat"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_EQ(qd2k_job::Final_Parameters(dir / "pbso4.out").size(), 31u);
  const std::string rewritten = Bytes(dir / "pbso4.pcr");
  EXPECT_NE(rewritten.find("!      S_400        S_040        S_004        S_220        S_202        S_022\n"),
            std::string::npos);
  EXPECT_NE(rewritten.find("!  Lorentzian strain coeff.+ code \n"), std::string::npos);
  // The last cycle lists the refined coefficients on the listing and the
  // summary: the values the control file was rewritten with.
  auto first_after = [](const std::string& text, const std::string& line) {
    const std::size_t at = text.rfind(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    double v = 0.0;
    if (at != std::string::npos) std::istringstream(text.substr(at + line.size() + 1)) >> v;
    return v;
  };
  const double s400 = first_after(
      rewritten, "!      S_400        S_040        S_004        S_220        S_202        S_022");
  EXPECT_GT(std::abs(s400 - 0.001), 1e-6);  // refined away from its start
  const std::string listing = Bytes(dir / "pbso4.out"), summary = Bytes(dir / "pbso4.sum");
  EXPECT_NEAR(
      first_after(listing,
                  " =>            S_400                       S_040                       S_004        "
                  "               S_220                         S_202                       S_022"),
      s400, 1e-6);
  EXPECT_NEAR(
      first_after(summary, " =>    S_400       S_040       S_004       S_220       S_202       S_022"), s400,
      1e-6);
  EXPECT_NE(listing.find(" =>   Lorentzian-Anisotropic-Strain Mixing Parameter\n"), std::string::npos);
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 xray.dat"), 0) << Bytes(dir / "qd2k.screen");
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace

namespace {

// The real X-ray pattern with profile 7 (Kalpha1 and Kalpha2): the cycles
// lower Chi2 from the first to the last, and the refined cell lies within
// 0.3 % of the neutron refinement's.
TEST(PbSO4_Xray_Profile7, RealPatternFitsSoundly) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-xray-fit-", pcr);
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/xray.dat", dir / "xray.dat");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
  const auto neutron = qd2k_job::Final_Parameters(dir / "pbso4.out");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << qd2k_job::Xray_Control(pcr, 0);
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 xray.dat"), 0) << Bytes(dir / "qd2k.screen");
  const auto xray = qd2k_job::Final_Parameters(dir / "pbso4.out");
  std::vector<double> chi2;
  std::istringstream in(Bytes(dir / "pbso4.out"));
  for (std::string line; std::getline(in, line);)
    if (const std::size_t at = line.find(" => R-Factors:"); at != std::string::npos)
      chi2.push_back(std::stod(line.substr(line.find("Chi2:") + 5)));
  ASSERT_GE(chi2.size(), 2u);
  EXPECT_LT(chi2.back(), 0.5 * chi2.front());
  for (const char* name : {"Cell_A_ph1_pat1", "Cell_B_ph1_pat1", "Cell_C_ph1_pat1"}) {
    ASSERT_TRUE(neutron.count(name) && xray.count(name)) << name;
    EXPECT_NEAR(xray.at(name).value, neutron.at(name).value, 3e-3 * neutron.at(name).value) << name;
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
