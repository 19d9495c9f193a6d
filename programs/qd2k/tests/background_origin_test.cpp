// qd2k with the origin of the background polynomial (Bkpos) moved: another
// origin re-expresses the same polynomial, so every origin reaches one
// minimum (the "Current global Chi2" the rewritten control file holds, to
// its printed digits), on a PbSO4 pattern made with cctbx on a flat
// background (tools/qd2k/background_origin_pattern.py, started at the
// model) over 100-155 and 10-155 degrees, and on the example's neutron
// data. The control file a run rewrites holds the background it refined:
// a run of one cycle from it starts at the Chi2 the run ended with (to the
// Lorentz-polarisation factors the run keeps from its start cell).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

// The patterns: the made one whole or from 100 degrees, and the example's.
enum class Data { Made, Made_From_100, Example };

struct Origin_Case {
  const char* name;
  Data data;
  std::vector<float> origins;
};

void PrintTo(const Origin_Case& c, std::ostream* os) { *os << c.name; }

// The control file of the pattern with the origin at bkpos, and its data
// file in dir.
std::string Job_At(const fs::path& dir, Data data, float bkpos) {
  std::string pcr;
  if (data == Data::Example) {
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", dir / "data.dat",
                  fs::copy_options::overwrite_existing);
    pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4_single.pcr");
  } else {
    // The data from 100 degrees: the comment lines and the points from there.
    std::ofstream out(dir / "data.dat", std::ios::binary);
    for (const std::string& line :
         qd2k_job::Lines(Bytes(fs::path(QS_TEST_DATA) / "pbso4_flat_background.dat"))) {
      double x = 0.0;
      const bool point = !line.empty() && line[0] != '!' && std::sscanf(line.c_str(), "%lf", &x) == 1;
      if (!point || data == Data::Made || x >= 99.9995) out << line << '\n';
    }
    pcr = Bytes(fs::path(QS_TEST_DATA) / "pbso4_flat_background.pcr");
    if (data == Data::Made_From_100)
      Replace(pcr, "     10.0000   0.100000   155.0000", "    100.0000   0.100000   155.0000");
  }
  char origin[16];
  std::snprintf(origin, sizeof origin, "%9.3f", bkpos);
  Replace(pcr, "   70.000  8.0000", std::string(origin) + "  8.0000");
  return pcr;
}

// The run of the control file text in dir: its screen, and the Chi2 of the
// model it ended with, as the rewritten control file holds it (NAN when
// there is none).
float Run_Job(const fs::path& dir, const std::string& pcr, std::string& screen) {
  std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
  const int rc = qd2k_job::Run(dir, "job data.dat");
  screen = Bytes(dir / "qd2k.screen");
  EXPECT_EQ(rc, 0) << screen;
  return static_cast<float>(
      qd2k_job::Value_After(Bytes(dir / "job.pcr"), "Current global Chi2 (Bragg contrib.) ="));
}

// The line of text that begins at at (none for npos).
std::string Line_At(const std::string& text, std::size_t at) {
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

// The four numbers after the colon of an agreement line.
std::vector<double> Agreement(const std::string& line) {
  std::istringstream in(line.substr(line.find(':') + 1));
  std::vector<double> v;
  for (double x = 0.0; in >> x;) v.push_back(x);
  return v;
}

class Background_Origin : public ::testing::TestWithParam<Origin_Case> {};

TEST_P(Background_Origin, EveryOriginReachesOneMinimum) {
  const Origin_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qd2k_origin_");
  std::vector<float> chi2;
  for (const float bkpos : c.origins) {
    SCOPED_TRACE(testing::Message() << "Bkpos " << bkpos);
    std::string screen;
    chi2.push_back(Run_Job(dir, Job_At(dir, c.data, bkpos), screen));
    EXPECT_NE(screen.find("Convergence reached"), std::string::npos) << screen;
    // The rewritten background is the refined one: a cycle from it starts
    // where the run ended, the profile's Chi2 and Rwp as the last listing
    // gave them (the model the run ended with).
    const std::string ended = Bytes(dir / "job.out");
    std::string again = Bytes(dir / "job.pcr");
    Replace(again, "\n 15  0.10", "\n  1  0.10");
    std::string rerun;
    (void)Run_Job(dir, again, rerun);
    const std::string started = Bytes(dir / "job.out");
    const std::string all = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
    const std::string agreement = " => Conventional Rietveld Rp,Rwp,Re and Chi2:";
    ASSERT_NE(ended.rfind(all), std::string::npos);
    ASSERT_NE(started.find(all), std::string::npos);
    // Rp, Rwp, Re and Chi2: the same, but for the Lorentz-polarisation
    // factors of a 2theta pattern, which the run keeps from the start cell
    // while they lie within 1e-4 of the refined cell's and the rerun forms
    // on the written one.
    const std::vector<double> first = Agreement(Line_At(started, started.find(agreement, started.find(all))));
    const std::vector<double> last = Agreement(Line_At(ended, ended.find(agreement, ended.rfind(all))));
    ASSERT_EQ(first.size(), 4u) << "the rerun of the rewritten file";
    ASSERT_EQ(last.size(), 4u);
    EXPECT_NEAR(first[1], last[1], 0.01 * last[1]) << "Rwp of the rerun of the rewritten file";
    EXPECT_NEAR(first[3], last[3], 3e-4 * last[3]) << "Chi2 of the rerun of the rewritten file";
    fs::remove(dir / "job.out");
  }
  // One value to its last printed digit (four significant ones).
  for (std::size_t k = 1; k < chi2.size(); ++k)
    EXPECT_NEAR(chi2[k], chi2[0], 1.5e-4 * chi2[0])
        << "Bkpos " << c.origins[k] << " against " << c.origins[0];
}

INSTANTIATE_TEST_SUITE_P(
    Origins, Background_Origin,
    ::testing::Values(Origin_Case{"made_from_100", Data::Made_From_100, {100.0f, 127.0f, 155.0f}},
                      Origin_Case{"made_whole", Data::Made, {10.0f, 155.0f}},
                      Origin_Case{"example", Data::Example, {10.0f, 70.0f, 155.0f}}),
    [](const testing::TestParamInfo<Origin_Case>& i) { return std::string(i.param.name); });

}  // namespace
