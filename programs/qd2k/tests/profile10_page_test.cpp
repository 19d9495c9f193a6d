// Profile 10 on the time-of-flight example, from the lines docs/qd2k.md
// gives for it: as the page writes them the run converges; with thermal
// constants whose pulse width is negative at some reflection it stops
// before the cycle naming the reflection, its d and the constants, where it
// went on to an infinite chi2 ("Strong DIVERGENCE").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;

// The lines of the page's profile-10 block, without the indent of the
// block: the zero and Zerot lines before its "...", the Pref1 and alph0t
// lines after it, each ending with a line end.
struct Page_Lines {
  std::string zero, pulse;
};

Page_Lines Profile10_Lines() {
  const std::vector<std::string> page = Lines(Bytes(fs::path(QS_SOURCE_DIR) / "docs/qd2k.md"));
  Page_Lines out;
  std::size_t i = 0;
  while (i < page.size() && page[i].find("**Profile 10 on time of flight**") == std::string::npos) ++i;
  while (i < page.size() && page[i].rfind("      !  Zero", 0) != 0) ++i;
  std::string* to = &out.zero;
  for (; i < page.size() && page[i].rfind("      ", 0) == 0; ++i) {
    if (page[i] == "      ...") {
      to = &out.pulse;
      continue;
    }
    *to += page[i].substr(6) + "\n";
  }
  return out;
}

struct Pulse_Case {
  const char* name;
  // The values lines of alph0 ... beta1 (after Pref1 Pref2) and of alph0t
  // ... beta1t; empty: the page's.
  const char *epithermal, *thermal;
  int status;
  std::vector<const char*> said;
};

void PrintTo(const Pulse_Case& c, std::ostream* os) { *os << c.name; }

class Profile10_Page : public ::testing::TestWithParam<Pulse_Case> {};

TEST_P(Profile10_Page, LinesRunOrTheNegativeWidthIsNamed) {
  const Pulse_Case& c = GetParam();
  const Page_Lines page = Profile10_Lines();
  ASSERT_EQ(Lines(page.zero).size(), 5u) << page.zero;
  ASSERT_EQ(Lines(page.pulse).size(), 6u) << page.pulse;
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-profile10-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof";
  fs::copy_file(example / "tof.dat", dir / "tof.dat");
  std::string pcr = Bytes(example / "pbso4_tof.pcr");
  Replace(pcr, "\n   1   9   0   0   0   0   0   0   0   0   1",
          "\n   1  10   0   0   0   0   0   0   0   0   1");
  Replace(pcr, "\n   0   9    1      0      0\n", "\n   0  10    1      0      0\n");
  const std::vector<std::string> zero = Lines(page.zero);
  Replace(pcr, zero[0] + "\n" + zero[1] + "\n", page.zero);
  const std::size_t pref = pcr.find("!  Pref1");
  ASSERT_NE(pref, std::string::npos);
  std::size_t end = pref;
  for (int k = 0; k < 3; ++k) end = pcr.find('\n', end) + 1;
  std::string pulse = page.pulse;
  if (*c.epithermal) Replace(pulse, Lines(pulse)[1], c.epithermal);
  if (*c.thermal) Replace(pulse, Lines(pulse)[4], c.thermal);
  pcr.replace(pref, end - pref, pulse);
  std::ofstream(dir / "pbso4_tof.pcr", std::ios::binary) << pcr;
  EXPECT_EQ(qd2k_job::Run(dir, "pbso4_tof"), c.status) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  for (const char* line : c.said) EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  EXPECT_EQ(screen.find("DIVERGENCE"), std::string::npos) << screen;
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Pbso4Tof, Profile10_Page,
    ::testing::Values(
        Pulse_Case{"AsThePageGivesThem", "", "", 0, {"Convergence reached at this CYCLE"}},
        // Profile 9's rates of the example taken for both parts.
        Pulse_Case{
            "NegativeWidth",
            "  0.00000  0.00000  0.050000  0.030000  0.200000  0.010000",
            "   0.050000    0.030000    0.200000    0.010000",
            1,
            {"==> Pattern  1: a pulse of its profile is not sound at cycle  1",
             " => Negative pulse width of profile 10, phase  1, reflection   2   0   2, d =  2.69000 A:",
             "    1/alpha = (alph0t - alph1t/d) (1 - n) + (alph0 + alph1 d) n = -0.30050E-02",
             "    alph0t  0.50000E-01 alph1t  0.20000 alph0  0.50000E-01 alph1  0.20000 n  0.34857E-01"}}),
    [](const ::testing::TestParamInfo<Pulse_Case>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// The rates of profile 9 are named the same way: alpha = alph0 + alph1/d is
// negative below d = 4 A with alph1 -0.2.
TEST(Profile9_Pulse, NegativeRateIsNamed) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-profile9-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof";
  fs::copy_file(example / "tof.dat", dir / "tof.dat");
  std::string pcr = Bytes(example / "pbso4_tof.pcr");
  Replace(pcr, "  0.050000  0.030000  0.200000  0.010000", "  0.050000  0.030000 -0.200000  0.010000");
  std::ofstream(dir / "pbso4_tof.pcr", std::ios::binary) << pcr;
  EXPECT_EQ(qd2k_job::Run(dir, "pbso4_tof"), 1);
  const std::string screen = Bytes(dir / "qd2k.screen");
  for (const char* line : {" => Negative pulse constant of profile  9, phase  1, reflection ",
                           "    alpha = alph0 + alph1/d + ALFI = -"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
