// qd2k's simulated annealing on the single-crystal PbSO4 example
// (examples/pbso4_anneal, written by tools/qd2k/pbso4_anneal_data.py from
// cctbx F2 to d = 1 A): the eleven free coordinates, boxed over [0, 1) with
// periodic boundaries, from random starts. A good seed ends at RF2 below 1 %
// on the known structure within 0.05 A (allowing the space-group
// equivalents, the origins of P n m a and the O1/O2 swap), and the rewritten
// control file refines to it. Of ten fixed seeds at least one succeeds (a
// long test: set QS_LONG_TESTS).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_anneal";
constexpr std::array<double, 3> Cell = {8.482, 5.398, 6.959};
const std::vector<std::string> Labels = {"Pb", "S", "O1", "O2", "O3"};

struct Known {
  std::map<std::string, std::array<double, 3>> atoms;
  std::vector<std::array<double, 12>> ops;
};

Known Read_Known() {
  Known k;
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_anneal_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "atom") {
      std::string label;
      std::array<double, 3> x{};
      w >> label >> x[0] >> x[1] >> x[2];
      k.atoms[label] = x;
    } else if (tag == "op") {
      std::array<double, 12> op{};
      for (double& v : op) w >> v;
      k.ops.push_back(op);
    }
  }
  return k;
}

// The shortest distance in angstrom from y to the images of x under the
// operators, lattice translations included.
double Distance(const Known& k, const std::array<double, 3>& x, const std::array<double, 3>& y) {
  double best = 1e9;
  for (const auto& op : k.ops) {
    double d2 = 0.0;
    for (int r = 0; r < 3; ++r) {
      double v = op[9 + r] - y[r];
      for (int c = 0; c < 3; ++c) v += op[3 * r + c] * x[c];
      v -= std::round(v);
      d2 += v * v * Cell[r] * Cell[r];
    }
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

// The largest distance of a found structure from the known one, at the best
// of the eight origins of the group and with O1 and O2 swapped or not.
double Match(const Known& k, const std::map<std::string, std::array<double, 3>>& found) {
  double best = 1e9;
  for (int o = 0; o < 8; ++o)
    for (bool swap : {false, true}) {
      double worst = 0.0;
      for (const std::string& l : Labels) {
        const std::string known = swap && l == "O1" ? "O2" : swap && l == "O2" ? "O1" : l;
        std::array<double, 3> x = found.at(l);
        for (int c = 0; c < 3; ++c) x[c] += (o >> c & 1) ? 0.5 : 0.0;
        worst = std::max(worst, Distance(k, x, k.atoms.at(known)));
      }
      best = std::min(best, worst);
    }
  return best;
}

// A seed whose search ends below 1 % (five of the ten seeds of the long test
// reach the structure, two of them below 1 %).
constexpr int Good_Seed = 6007;

class PbSO4_Anneal : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override { dir = qd2k_job::Fresh_Folder("qs-qd2k-anneal-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  struct Outcome {
    double rf2 = -1.0, match = 1e9;
    std::string pcr;
  };

  // The search with the seed; the control file it leaves.
  Outcome Anneal(int seed) const {
    std::string pcr = Bytes(Example / "pbso4_anneal.pcr");
    Replace(pcr, " 20.00000   0.9000  0.00100      120        3        0        1\n",
            " 20.00000   0.9000  0.00100      120        3        0" +
                std::string(9 - std::to_string(seed).size(), ' ') + std::to_string(seed) + "\n");
    Outcome out;
    if (!qd2k_job::Run_Sxtal_Job(dir, Example / "pbso4_anneal.int", pcr)) return out;
    out.pcr = Bytes(dir / "job.pcr");
    out.rf2 = qd2k_job::Value_After(out.pcr, "Current R_Bragg for Pattern#  1:");
    const auto atoms = qd2k_job::Atoms_Of(out.pcr, Labels);
    if (atoms.size() == Labels.size()) out.match = Match(Read_Known(), atoms);
    return out;
  }
};

TEST_F(PbSO4_Anneal, AGoodSeedFindsTheStructureAndItsControlFileRefinesToIt) {
  const Known k = Read_Known();
  const Outcome out = Anneal(Good_Seed);
  ASSERT_FALSE(out.pcr.empty());
  EXPECT_GE(out.rf2, 0.0);
  EXPECT_LT(out.rf2, 1.0) << out.pcr;
  EXPECT_LT(out.match, 0.05) << out.pcr;
  // The listing reports the search; the log has one record per temperature.
  const std::string listing = Bytes(dir / "job.out");
  EXPECT_NE(listing.find("SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "job.anl"));
  EXPECT_TRUE(fs::exists(dir / "job.cfg"));
  // The best configuration is also the first configuration file.
  const auto so1 = qd2k_job::Atoms_Of(Bytes(dir / "job.so1"), Labels);
  ASSERT_EQ(so1.size(), Labels.size());
  EXPECT_LT(Match(k, so1), 0.05);

  // The rewritten control file, made a refinement of the intensities (Cry
  // 1, no limits), refines to the model.
  std::string refine = out.pcr;
  refine = refine.substr(0, refine.find("! Limits for selected parameters"));
  Replace(refine, "   0   0   0  11   3   0   0   0   0", "   0   0   0   0   1   0   0   0   0");
  Replace(refine, "\n  1  0.10", "\n 20  0.01");
  std::ofstream(dir / "job.pcr", std::ios::binary) << refine;
  ASSERT_EQ(qd2k_job::Run(dir, "job"), 0) << Bytes(dir / "qd2k.screen");
  const auto atoms = qd2k_job::Atoms_Of(Bytes(dir / "job.pcr"), Labels);
  ASSERT_EQ(atoms.size(), Labels.size());
  EXPECT_LT(Match(k, atoms), 0.002);
}

TEST_F(PbSO4_Anneal, OneOfTenSeedsFindsTheStructure) {
  if (!std::getenv("QS_LONG_TESTS")) GTEST_SKIP() << "ten annealing runs: set QS_LONG_TESTS to run them";
  int found = 0;
  std::string report;
  for (int seed = 1; seed <= 10; ++seed) {
    const Outcome out = Anneal(seed * 1000 + 7);
    report += "seed " + std::to_string(seed * 1000 + 7) + ": RF2 " + std::to_string(out.rf2) + ", match " +
              std::to_string(out.match) + " A\n";
    if (out.rf2 >= 0.0 && out.rf2 < 1.0 && out.match < 0.05) ++found;
  }
  EXPECT_GE(found, 1) << report;
  std::cout << report;
}

}  // namespace
