// qd2k on single-crystal X-ray intensities of PbSO4 at the wavelengths of
// Cu, Mo and Ag K-alpha: every species takes the anomalous-dispersion terms
// of the wavelength of the intensity file, which the control file does not
// give, as cctbx's Sasaki tables have them at that anode line
// (tools/qd2k/sxtal_anomalous_sasaki.py).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

struct Terms {
  double fp = 0.0, fpp = 0.0;
};

// (anode, element) -> f', f'' of the fixture.
std::map<std::pair<std::string, std::string>, Terms> Sasaki_Terms() {
  std::map<std::pair<std::string, std::string>, Terms> t;
  std::istringstream in(Bytes(fs::path(QS_TEST_DATA) / "sxtal_anomalous_sasaki.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string anode, element;
    double lambda = 0.0;
    Terms v;
    w >> anode >> lambda >> element >> v.fp >> v.fpp;
    t[{anode, element}] = v;
  }
  return t;
}

// f' and f'' of the X-ray species lines of a listing, by species.
std::map<std::string, Terms> Listed_Terms(const std::string& out) {
  std::map<std::string, Terms> t;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (line.size() != 6 + 13 * 9 || w.size() != 14) continue;
    t[w[0]] = {std::stod(w[12]), std::stod(w[13])};
  }
  return t;
}

TEST(SxtalXrayDispersion, TermsFollowTheWavelengthOfTheIntensityFile) {
  const auto sasaki = Sasaki_Terms();
  ASSERT_EQ(sasaki.size(), 9u);
  std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4_sxtal/pbso4_sxtal.pcr");
  // X-rays (Job 0, Jtyp 0), one cycle: the terms are listed at the set-up.
  Replace(pcr, "\n   1   0   1   0   0   0   0", "\n   0   0   1   0   0   0   0");
  Replace(pcr, "1.0000 0.0000 0.0000    1       0", "1.0000 0.0000 0.0000    0       0");
  Replace(pcr, "\n 15  0.10", "\n  1  0.10");
  const std::string data = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4_sxtal/pbso4_sxtal.int");
  for (const auto& [anode, lambda] :
       {std::pair<std::string, std::string>{"Cu", "1.5406"}, {"Mo", "0.7107"}, {"Ag", "0.5594"}}) {
    SCOPED_TRACE(anode);
    const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-dispersion-" + anode + "-");
    std::string int_file = data;
    Replace(int_file, "\n  0.8000 0 0\n", "\n  " + lambda + " 0 0\n");
    std::ofstream(dir / "source.int", std::ios::binary) << int_file;
    ASSERT_TRUE(qd2k_job::Run_Sxtal_Job(dir, dir / "source.int", pcr));
    const auto listed = Listed_Terms(Bytes(dir / "job.out"));
    for (const char* element : {"Pb", "S", "O"}) {
      std::string upper = element;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ASSERT_TRUE(listed.count(upper)) << element << "\n" << Bytes(dir / "job.out");
      const Terms& want = sasaki.at({anode, element});
      // The table carries three decimals; the listing four.
      EXPECT_NEAR(listed.at(upper).fp, want.fp, 6e-4) << element;
      EXPECT_NEAR(listed.at(upper).fpp, want.fpp, 6e-4) << element;
    }
    if (!HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
