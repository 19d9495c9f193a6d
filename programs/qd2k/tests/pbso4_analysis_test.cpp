// The refinement analysis of a short PbSO4 neutron run (10-90 degrees,
// Ana 1): the number of reflections, the effective numbers at the three
// levels and the four region sums of the summary equal those of a numpy
// model (tools/final_output/analysis_reference.py) recomputed from the
// run's committed column profile file and rewritten control file.
#include <gtest/gtest.h>

#include <cstdlib>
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

// The numbers after a label on the first line of text holding it.
std::vector<double> After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  EXPECT_NE(at, std::string::npos) << label;
  if (at == std::string::npos) return {};
  const std::size_t from = at + label.size();
  std::istringstream w(text.substr(from, text.find('\n', from) - from));
  std::vector<double> v;
  for (double x; w >> x;) v.push_back(x);
  return v;
}

TEST(PbSO4_Analysis, EffectiveReflectionsAndRegionsMatchTheModel) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-analysis-", pcr);
  // The first 1601 points of the example's pattern: 10 to 90 degrees.
  {
    std::istringstream in(Bytes(dir / "neutron.dat"));
    std::string line;
    std::getline(in, line);
    std::ofstream out(dir / "short.dat");
    out << "10.000 0.050 90.00 PbSO4 D1A, 10-90 degrees\n";
    int n = 0;
    for (double y; n < 1601 && in >> y; ++n) out << ' ' << y << (n % 10 == 9 ? "\n" : "");
    out << "\n";
    ASSERT_EQ(n, 1601);
  }
  Replace(pcr, "\nneutron.dat\n", "\nshort.dat\n");
  // The ten cycles of the committed files.
  Replace(pcr, "\n 15  0.10", "\n 10  0.10");
  Replace(pcr, "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1",
          "   0   0   1   0   0   0   3   0   0   0   1  !-> Patt#: 1");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 short.dat"), 0) << Bytes(dir / "qd2k.screen");

  // The model's inputs are the run's files.
  for (const char* f : {"pbso4.prf", "pbso4.pcr"}) {
    const fs::path committed = fs::path(QS_TEST_DATA) /
                               (std::string("pbso4_analysis") + fs::path(f).extension().string());
    if (std::getenv("QS_WRITE_FIXTURES") != nullptr)
      fs::copy_file(dir / f, committed, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Bytes(dir / f), Bytes(committed)) << f;
  }

  std::map<std::string, std::vector<double>> model;
  std::istringstream ref(Bytes(fs::path(QS_TEST_DATA) / "pbso4_analysis_reference.txt"));
  for (std::string line; std::getline(ref, line);) {
    std::istringstream w(line);
    std::string tag;
    if (!(w >> tag) || tag[0] == '#') continue;
    for (double x; w >> x;) model[tag].push_back(x);
  }
  ASSERT_EQ(model["enref"].size(), 3u);
  ASSERT_EQ(model["regions"].size(), 4u);

  const std::string sum = Bytes(dir / "pbso4.sum");
  EXPECT_EQ(After(sum, " => Total number of \"independent\" reflections: "), model["nind"]);
  // The phase table lists the effective numbers to two decimals (one phase:
  // those of the pattern); the global lines to one.
  const std::vector<double> table = After(
      sum,
      " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)\n"
      "                                         R:p=1  R:p=1/2  R:p=1/4\n");
  ASSERT_EQ(table.size(), 8u) << sum;
  for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(table[5 + q], model["enref"][q], 0.0051) << q;
  const char* levels[3] = {"at level p=1.00  :", "at level p=0.50  :", "at level p=0.25  :"};
  for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(After(sum, levels[q]).at(0), model["enref"][q], 0.051) << q;
  // The column file holds Yobs and Ycal to two decimals.
  const std::vector<double> regions = After(sum, " => Sum(Yiobs-Yical): ");
  ASSERT_GE(regions.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(regions[k], model["regions"][k], 0.5) << k;
  fs::remove_all(dir);
}

}  // namespace
