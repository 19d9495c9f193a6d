// qd2k on the PbSO4 example asking for the small per-pattern files: the
// background, difference and difference-plus-background files (Ppl 2, 3,
// 4), the simulated pattern with counting noise of a calculation (Dum 1),
// the micro-structure file of the X-ray pattern refined with a resolution
// file (Res 1).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;

// Every whole number of the lines from the first on.
std::vector<long> Integers(const std::vector<std::string>& lines, std::size_t first) {
  std::vector<long> v;
  for (std::size_t k = first; k < lines.size(); ++k) {
    std::istringstream s(lines[k]);
    for (long x; s >> x;) v.push_back(x);
  }
  return v;
}

constexpr std::size_t Points = 2920;  // 10 to 155.95 in steps of 0.05

TEST(PbSO4_Pattern_Files, BackgroundAndDifferenceFiles) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-ppl-", pcr);
  for (int ppl : {2, 3, 4}) {
    SCOPED_TRACE("Ppl " + std::to_string(ppl));
    std::string control = pcr;
    Replace(control, "\n   0   0   1   0   0   0   3",
            "\n   0   " + std::to_string(ppl) + "   1   0   0   0   3");
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    const std::vector<std::string> l = Lines(Bytes(dir / "pbso4.bac"));
    ASSERT_GT(l.size(), 6u);
    if (ppl == 4) {
      EXPECT_EQ(l[0], "XYDATA");
      EXPECT_EQ(l[5], std::string(45, '-'));
      EXPECT_EQ(l.size(), 6 + Points);
      continue;
    }
    EXPECT_NE(l[0].find(ppl == 2 ? "  Background of: pbso4" : "  Difference of: pbso4"), std::string::npos);
    const std::vector<long> v = Integers(l, 1);
    ASSERT_EQ(v.size(), Points);
    // The example's background of about 200 counts; differences around 0.
    if (ppl == 2) {
      for (long x : v) ASSERT_TRUE(x > 50 && x < 1000) << x;
    } else {
      double sum = 0;
      for (long x : v) sum += static_cast<double>(x);
      EXPECT_LT(std::fabs(sum / static_cast<double>(Points)), 20.0);
    }
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(PbSO4_Pattern_Files, NoisySimulation) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-dum-", pcr);
  std::string control = pcr;
  Replace(control, "\n   1   0   0   0   0   0   0\n", "\n   1   1   0   0   0   0   0\n");
  Replace(control, "\n   1   5   0   0", "\n   3   5   0   0");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<std::string> l = Lines(Bytes(dir / "pbso4.sim"));
  ASSERT_GT(l.size(), 1u);
  EXPECT_EQ(l[0].substr(0, 48), "       10.000000        0.050000      155.949997");
  const std::vector<long> v = Integers(l, 1);
  ASSERT_EQ(v.size(), Points);
  // Poisson about the calculated profile: the noisy counts and the profile
  // file's calculated column (which keeps the model) differ by about the
  // square root of the counts.
  const std::vector<double> calc = qd2k_job::Calculated_Column(Bytes(dir / "pbso4.prf"));
  ASSERT_EQ(calc.size(), Points);
  double chi = 0;
  for (std::size_t i = 0; i < Points; ++i) {
    const double d = static_cast<double>(v[i]) - calc[i];
    chi += d * d / std::max(calc[i], 1.0);
  }
  EXPECT_NEAR(chi / static_cast<double>(Points), 1.0, 3.0 * std::sqrt(2.0 / static_cast<double>(Points)));
  // The simulation read back as the data of a refinement: its counts are
  // the observed column of the profile file.
  std::string refine = pcr;
  Replace(refine, "\nneutron.dat\n", "\npbso4.sim\n");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << refine;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 pbso4.sim"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<std::string> prf = Lines(Bytes(dir / "pbso4.prf"));
  std::size_t first = 0;
  while (first < prf.size() && prf[first].find("Ycal") == std::string::npos) ++first;
  ASSERT_GE(prf.size(), first + 1 + Points);
  for (std::size_t i = 0; i < Points; ++i) {
    std::istringstream w(prf[first + 1 + i]);
    double t = 0.0, obs = 0.0;
    w >> t >> obs;
    ASSERT_NEAR(obs, static_cast<double>(v[i]), 0.5) << prf[first + 1 + i];
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The X-ray example with the instrumental widths in a resolution file of
// kind 1: one micro-structure file of the phase, a line per listed
// reflection and the averages of profile 7.
TEST(PbSO4_Pattern_Files, MicroStructureFileOfAResolutionRun) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-mic-", pcr);
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/xray.dat", dir / "xray.dat");
  std::ofstream(dir / "xray.irf", std::ios::binary)
      << "Cu K-alpha diffractometer\nJOBT xray\n0.004 -0.003 0.002 0.001 0.01 0.0\n";
  std::string control = qd2k_job::Xray_Control(pcr, 0);
  Replace(control, "\n   0   7   0   0   0   0   0   0   0", "\n   0   7   0   0   0   0   0   0   1");
  Replace(control, "\nxray.dat\n", "\nxray.dat\nxray.irf\n");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 xray.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<std::string> l = Lines(Bytes(dir / "pbso41.mic"));
  ASSERT_GT(l.size(), 60u);
  EXPECT_EQ(l[0], "!  MICRO-STRUCTURAL ANALYSIS FROM QUANDREL (still under development!)");
  std::size_t lines = 0, limited = 0;
  for (std::size_t k = 51; k < l.size(); ++k) {
    if (l[k].empty() || l[k][0] != ' ' || l[k].rfind("  Average", 0) == 0 ||
        l[k].rfind("  Possible", 0) == 0 || l[k].rfind("         ", 0) == 0)
      continue;
    ++lines;
    limited += l[k].find("<- Resolution limited") != std::string::npos;
    EXPECT_EQ(l[k].find("nan"), std::string::npos) << l[k];
  }
  EXPECT_GT(lines, 100u);
  const std::string text = Bytes(dir / "pbso41.mic");
  EXPECT_TRUE(text.find("  Average apparent size   and standard deviation") != std::string::npos ||
              text.find("  Average apparent size cannot be calculated") != std::string::npos);
  EXPECT_TRUE(text.find("  Average maximum strain and standard deviation") != std::string::npos ||
              text.find("  Average apparent strain cannot be calculated! ") != std::string::npos);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
