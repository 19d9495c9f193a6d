// The PbSO4 example as a profile-matching phase (Jbt 2, no atoms, the scale
// fixed): with the background refined beside the extracted intensities the
// fit comes to the chi-square of the fit with the background held, from the
// refined model as from the example's start with the zero, the background,
// U, V, W, Shape1 and the cell refined together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;

// The chi-square of every cycle of a listing.
std::vector<double> Cycle_Chi2(const std::string& out) {
  std::vector<double> v;
  const std::string head = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  for (const std::string& line : Lines(out))
    if (line.rfind(head, 0) == 0) v.push_back(std::stod(line.substr(head.size())));
  return v;
}

// The codes of a control-file line set to those given, the line of values
// found by the header line before it.
void Set_Codes(std::string& pcr, const std::string& header, const std::string& codes) {
  std::size_t at = pcr.find(header);
  ASSERT_NE(at, std::string::npos) << header;
  for (int i = 0; i < 2; ++i) at = pcr.find('\n', at + 1);  // the ends of the header and the values
  const std::size_t end = pcr.find('\n', at + 1);
  pcr.replace(at + 1, end - at - 1, codes);
}

class PbSO4_Profile_Matching : public ::testing::Test {
 protected:
  void SetUp() override { dir = qd2k_job::Job_Folder("qs-qd2k-lebail-", pcr); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // The control file as a profile-matching phase: no atoms, nothing refined
  // but what the codes given set (zero, background, Shape1, U V W, cell), in
  // cycles of its own count.
  static std::string Matching(std::string s, int cycles, const std::string& zero,
                              const std::string& background, const std::string& shape, const std::string& uvw,
                              const std::string& cell, int refined) {
    Replace(s, "\n 15  0.10", "\n" + std::to_string(cycles) + "  0.10");
    Replace(s, "      31    !Number", "      " + std::to_string(refined) + "    !Number");
    const std::size_t zero_at = s.find("!  Zero    Code");
    EXPECT_NE(zero_at, std::string::npos);
    const std::size_t line = s.find('\n', zero_at) + 1;
    s.replace(line + 9, 7, zero);  // the code of the zero after its value
    Set_Codes(s, "!   Background coefficients", "    " + background);
    const std::size_t phase = s.find("\n   5   0   0   0   0   0   0 ");
    EXPECT_NE(phase, std::string::npos);
    s.replace(phase + 1, 16, "   0   0   0   2");
    const std::size_t atoms = s.find("\nPb     PB"), profile = s.find("\n!-------> Profile");
    EXPECT_LT(atoms, profile);
    s.erase(atoms, profile - atoms);
    Set_Codes(s, "!  Scale        Shape1",
              "     0.00000 " + shape + "     0.000     0.000     0.000     0.000");
    Set_Codes(s, "!       U         V", "    " + uvw + "      0.000      0.000      0.000      0.000");
    Set_Codes(s, "!     a          b", "  " + cell + "    0.00000    0.00000    0.00000");
    return s;
  }

  std::vector<double> Run(const std::string& control) {
    std::ofstream(dir / "lebail.pcr", std::ios::binary) << control;
    EXPECT_EQ(qd2k_job::Run(dir, "lebail neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    return Cycle_Chi2(Bytes(dir / "lebail.out"));
  }

  fs::path dir;
  std::string pcr;
};

const std::string No_Background = "    0.00        0.00        0.00        0.00        0.00        0.00";
const std::string Background = "   11.00       21.00       31.00       41.00       51.00       61.00";

// From the refined model (the example's own run): holding the background the
// intensities alone take the chi-square below the structure's; refined with
// them the background stays where the structure put it and the fit comes to
// the same chi-square. Solved with the set-up's intensities (the counts at
// the nearest point of each peak) the first cycle lifted the background of
// the last 25 degrees by a quarter, and the reflections beneath it stayed
// without intensity for good (chi-square 5).
TEST_F(PbSO4_Profile_Matching, RefinedBackgroundComesToTheFitWithTheBackgroundHeld) {
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> rietveld = Cycle_Chi2(Bytes(dir / "pbso4.out"));
  ASSERT_FALSE(rietveld.empty());
  const std::string refined = Bytes(dir / "pbso4.pcr");
  const std::string fixed = "    0.0", u = "0.000      0.000      0.000", c = "0.00000  0.00000  0.00000";
  const std::vector<double> held = Run(Matching(refined, 30, fixed, No_Background, "  0.000", u, c, 0));
  const std::vector<double> free = Run(Matching(refined, 30, fixed, Background, "  0.000", u, c, 6));
  ASSERT_GE(held.size(), 10u);
  ASSERT_GE(free.size(), 10u);
  EXPECT_LT(held.back(), 0.75 * rietveld.back());
  EXPECT_NEAR(free.back(), held.back(), 0.05 * held.back());
  for (std::size_t n = 1; n < free.size(); ++n) EXPECT_LT(free[n], 1.05 * free[n - 1]) << "cycle " << n + 1;
}

// From the example's start, everything refined together: after the first
// cycles the chi-square falls cycle by cycle, below 1 in 40 cycles (it swung
// between 12 and 190 before).
TEST_F(PbSO4_Profile_Matching, EverythingRefinedTogetherFromTheStart) {
  const std::vector<double> chi2 = Run(
      Matching(pcr, 40, "   11.0", "   21.00       31.00       41.00       51.00       61.00       71.00",
               " 81.000", "91.000    101.000    111.000", "121.00000  131.00000  141.00000", 14));
  ASSERT_GE(chi2.size(), 20u);
  EXPECT_LT(chi2.back(), 1.0);
  for (std::size_t n = 3; n < chi2.size(); ++n) EXPECT_LT(chi2[n], 1.05 * chi2[n - 1]) << "cycle " << n + 1;
}

}  // namespace
