// The satellites of the origin of a phase whose list of propagation vectors
// is completed with the -k (Nvk negative): k and -k are two entries, each of
// multiplicity 1 (tools/qd2k/origin_satellites_data.py). A helix and a sine
// wave of one Mn2+ moment calculated with Nvk -1: every line of the listing,
// Icalc / (Scale Lp) summed over its entries, is one factor (the scattering
// length's square and the Fourier convention) times numpy's sum of
// f^2 |M_perp|^2 over the scattering vectors H + k and H - k of its spacing,
// the origin satellite's too. One structure of two arms given with Nvk 2 and
// with Nvk -2 gives one pattern; a line of its vectors repeated, which
// would shift every vector after it, is refused naming the line.
#include <gtest/gtest.h>

#include <algorithm>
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

const fs::path Data = fs::path(QS_TEST_DATA);

// The fixture's lines of a case: spacing (to 1e-5 A) -> numpy's sum.
std::map<double, double> Numpy_Lines(const std::string& name) {
  std::map<double, double> v;
  std::ifstream in(Data / "origin_satellites.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag, c;
    double d = 0, sum = 0;
    if ((w >> tag >> c >> d >> sum) && tag == "line" && c == name) v[d] = sum;
  }
  return v;
}

// The listing's entries of a calculation summed per spacing (as printed):
// Icalc over the scale, the Lorentz factor 1/(2 sin^2(theta) cos(theta)) of
// a neutron pattern and the entry's correction.
std::map<double, double> Listed_Lines(const std::string& out, double scale) {
  std::map<double, double> v;
  for (const std::string& line : qd2k_job::Lines(out)) {
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (w.size() != 18 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
    const double two_theta = std::stod(w[9]), icalc = std::stod(w[10]), d = std::stod(w[16]);
    const double corr = std::stod(w[17]);
    const double th = two_theta * M_PI / 360.0;
    const double lp = 1.0 / (2.0 * std::sin(th) * std::sin(th) * std::cos(th));
    v[d] += icalc / (scale * lp * corr);
  }
  return v;
}

fs::path Calculated(const std::string& job) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-origin-" + job + "-");
  fs::copy_file(Data / (job + ".pcr"), dir / (job + ".pcr"));
  EXPECT_EQ(qd2k_job::Run(dir, job), 0) << Bytes(dir / "qd2k.screen");
  return dir;
}

TEST(Origin_Satellites, LinesOfTheAugmentedListAreNumpysSums) {
  for (const std::string name : {"helix", "sine"}) {
    SCOPED_TRACE(name);
    const fs::path dir = Calculated("origin_" + name);
    const std::map<double, double> want = Numpy_Lines(name);
    const std::map<double, double> got = Listed_Lines(Bytes(dir / ("origin_" + name + ".out")), 40000.0);
    ASSERT_GT(want.size(), 10u);
    ASSERT_EQ(got.size(), want.size());
    // The factor of the line of largest spacing, the origin satellite: every
    // other line has it, to the printed digits of its Icalc.
    ASSERT_NEAR(got.rbegin()->first, want.rbegin()->first, 1e-5);
    const double top = std::max_element(want.begin(), want.end(), [](const auto& a, const auto& b) {
                         return a.second < b.second;
                       })->second;
    const double factor = got.rbegin()->second / want.rbegin()->second;
    auto listed = got.begin();
    for (const auto& [d, sum] : want) {
      ASSERT_NEAR(listed->first, d, 1e-5) << "d " << d;
      if (sum >= 1e-2 * top) {
        EXPECT_NEAR(listed->second / sum, factor, 5e-4 * factor) << "d " << d;
      }
      ++listed;
    }
    if (!HasFailure()) fs::remove_all(dir);
  }
}

TEST(Origin_Satellites, TwoArmsWithOrWithoutTheirOppositesGiveOnePattern) {
  const fs::path plain = Calculated("origin_arms"), augmented = Calculated("origin_arms_augmented");
  const std::vector<double> a = qd2k_job::Calculated_Column(Bytes(plain / "origin_arms.prf"));
  const std::vector<double> b = qd2k_job::Calculated_Column(Bytes(augmented / "origin_arms_augmented.prf"));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 2000u);
  const double top = *std::max_element(a.begin(), a.end());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * top) << "point " << i + 1;
  if (!HasFailure()) {
    fs::remove_all(plain);
    fs::remove_all(augmented);
  }
}

TEST(Origin_Satellites, ARepeatedLineOfTheVectorsIsRefused) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-origin-repeated-");
  const std::string pcr = Bytes(Data / "origin_arms.pcr");
  const std::string first = "      0.1800000   0.0000000   0.0000000      Propagation Vector  1\n";
  const std::string codes = "    0.000000    0.000000    0.000000\n";
  for (const std::string& twice : {first, codes}) {
    std::string repeated = pcr;
    const std::size_t at = repeated.find(first) + (twice == first ? 0 : first.size());
    ASSERT_NE(repeated.find(first), std::string::npos);
    repeated.insert(at, twice);
    std::ofstream(dir / "repeated.pcr", std::ios::binary) << repeated;
    EXPECT_NE(qd2k_job::Run(dir, "repeated"), 0);
    const std::string screen = Bytes(dir / "qd2k.screen");
    EXPECT_NE(screen.find("propagation vector"), std::string::npos) << screen;
    EXPECT_NE(screen.find("labelled \"Propagation Vector"), std::string::npos) << screen;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
