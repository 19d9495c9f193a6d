// qd2k's simulated annealing of a Z-matrix molecule: cimetidine
// (examples/cimetidine_anneal, written by tools/qd2k/cimetidine_anneal_data.py
// from cctbx X-ray F2 to d = 2 A of the solved structure of objcryst-fox's
// Cimetidine.xml), the molecule's centre, orientation and eight torsions
// from a random start. The Z-matrix's bond lengths and angles are not quite
// the solution's: refined against the intensities it reaches RF2 17.5 % with
// its atoms within 0.44 A of the solution, while random configurations stay
// above 116 % (the fixture's figures; the fit's atoms lie 0.15 A r.m.s. from
// the solution's). A found structure is therefore one below 30 % whose atoms
// lie within 0.5 A r.m.s. of the solution, allowing the operators of
// P 1 21/a 1 and its eight origins. Configurations drawn over
// the whole boxes score cctbx's agreement of the atoms the Z-matrix places.
// The full searches are long tests (set QS_LONG_TESTS); a short one checks
// that the search runs and lowers the cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/cimetidine_anneal";
constexpr double Found_Cost = 30.0;
constexpr double Found_Distance = 0.5;
const std::string Schedule = " 20.00000   0.9000  0.00100      120        3        0        1\n";

using Sites = std::map<std::string, std::array<double, 3>>;

// A configuration: the values of the limits lines, the RF2 of its atoms and
// the atoms.
struct Configuration {
  std::vector<double> values;
  double rf2 = 0.0;
  Sites atoms;
};

struct Known {
  std::array<double, 6> cell{};
  std::vector<std::string> labels;
  Sites atoms;
  std::vector<std::array<double, 12>> ops;
  double fit_rf2 = 0.0, floor_rf2 = 0.0;
  std::map<int, Configuration> configs;
};

Known Read_Known() {
  Known k;
  std::ifstream in(std::string(QS_TEST_DATA) + "/cimetidine_anneal_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "cell") {
      for (double& v : k.cell) w >> v;
    } else if (tag == "atom") {
      std::string label;
      std::array<double, 3> x{};
      w >> label >> x[0] >> x[1] >> x[2];
      k.labels.push_back(label);
      k.atoms[label] = x;
    } else if (tag == "op") {
      std::array<double, 12> op{};
      for (double& v : op) w >> v;
      k.ops.push_back(op);
    } else if (tag == "rf2") {
      std::string what;
      w >> what;
      if (what == "fit") w >> k.fit_rf2;
      if (what == "floor") w >> k.floor_rf2;
    } else if (tag.rfind("config", 0) == 0) {
      int n = 0;
      w >> n;
      Configuration& c = k.configs[n];
      if (tag == "config") {
        for (double v; w >> v;) c.values.push_back(v);
      } else if (tag == "config_rf2") {
        w >> c.rf2;
      } else {
        std::string label;
        std::array<double, 3> x{};
        w >> label >> x[0] >> x[1] >> x[2];
        c.atoms[label] = x;
      }
    }
  }
  return k;
}

// Fractional to Cartesian: a along x, b in the x-y plane.
std::array<std::array<double, 3>, 3> Orthogonal(const std::array<double, 6>& cell) {
  const double rad = std::acos(-1.0) / 180.0;
  const double ca = std::cos(cell[3] * rad), cb = std::cos(cell[4] * rad), cg = std::cos(cell[5] * rad);
  const double sb = std::sin(cell[4] * rad), sg = std::sin(cell[5] * rad);
  const double cas = (cb * cg - ca) / (sb * sg), sas = std::sqrt(std::max(0.0, 1.0 - cas * cas));
  return {{{cell[0], cell[1] * cg, cell[2] * cb},
           {0.0, cell[1] * sg, -cell[2] * sb * cas},
           {0.0, 0.0, cell[2] * sb * sas}}};
}

// The length in angstrom of a fractional difference.
double Length(const std::array<std::array<double, 3>, 3>& m, const std::array<double, 3>& d) {
  double d2 = 0.0;
  for (int r = 0; r < 3; ++r) {
    const double v = m[r][0] * d[0] + m[r][1] * d[1] + m[r][2] * d[2];
    d2 += v * v;
  }
  return std::sqrt(d2);
}

// The r.m.s. distance in angstrom of the found atoms from the known
// molecule, at the best operator and origin (each atom at its nearest
// lattice translation).
double Match(const Known& k, const Sites& found) {
  const auto m = Orthogonal(k.cell);
  double best = 1e9;
  for (const auto& op : k.ops)
    for (int o = 0; o < 8; ++o) {
      double sum = 0.0;
      for (const std::string& l : k.labels) {
        const std::array<double, 3>& x = k.atoms.at(l);
        const std::array<double, 3>& y = found.at(l);
        std::array<double, 3> d{};
        for (int r = 0; r < 3; ++r) {
          double v = op[9 + r] + ((o >> r & 1) ? 0.5 : 0.0) - y[r];
          for (int c = 0; c < 3; ++c) v += op[3 * r + c] * x[c];
          d[r] = v - std::round(v);
        }
        sum += std::pow(Length(m, d), 2);
      }
      best = std::min(best, std::sqrt(sum / static_cast<double>(k.labels.size())));
    }
  return best;
}

class Cimetidine_Anneal : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override { dir = qd2k_job::Fresh_Folder("qs-qd2k-cime-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  struct Outcome {
    double rf2 = -1.0, match = 1e9;
    std::string pcr, listing;
    Sites atoms;
  };

  // The search of the control file, with the schedule line given
  // (temperatures and seed) and the cycles per temperature when they are;
  // the control file and listing it leaves.
  Outcome Anneal(const std::string& schedule, int cycles,
                 const std::string& control = "cimetidine_anneal.pcr") const {
    std::string pcr = Bytes(Example / control);
    if (!schedule.empty()) {
      Replace(pcr, Schedule, schedule);
      Replace(
          pcr, "\n      40       3",
          "\n" + std::string(8 - std::to_string(cycles).size(), ' ') + std::to_string(cycles) + "       3");
    }
    return Run_Pcr(pcr);
  }

  // qd2k on the control file given, with the example's observations.
  Outcome Run_Pcr(const std::string& pcr) const {
    Outcome out;
    if (!qd2k_job::Run_Sxtal_Job(dir, Example / "cimetidine_anneal.int", pcr)) return out;
    out.pcr = Bytes(dir / "job.pcr");
    out.listing = Bytes(dir / "job.out");
    out.rf2 = qd2k_job::Value_After(out.pcr, "Current R_Bragg for Pattern#  1:");
    const Known k = Read_Known();
    out.atoms = qd2k_job::Atoms_Of(out.pcr, k.labels);
    if (out.atoms.size() == k.labels.size()) out.match = Match(k, out.atoms);
    return out;
  }
};

// The fitted molecule's control file holding the configuration v (the
// values in the order of its limits lines), searched with steps of 0 at
// fixed steps: the search only scores the configuration and writes it back.
std::string Holding(const std::string& fit, const std::vector<double>& v) {
  std::vector<std::string> lines = qd2k_job::Lines(fit);
  const auto line_of = [&](const std::string& label) {
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind(label + " ", 0) != 0) ++i;
    return i;
  };
  // Field f of the nine-column fields of a line that start at column first.
  const auto put = [&](std::size_t i, std::size_t first, std::size_t f, double value) {
    char b[16];
    std::snprintf(b, sizeof b, "%9.5f", value);
    lines.at(i).replace(first + 9 * f, 9, b);
  };
  const auto get = [&](std::size_t i, std::size_t first, std::size_t f) {
    return std::stod(lines.at(i).substr(first + 9 * f, 9));
  };
  // The first atom's line holds Theta and Phi, its internal line the
  // centre and Chi; a torsion is field 3 of its atom's internal line.
  const std::size_t m1 = line_of("M1"), m4 = line_of("M4") + 2, m7 = line_of("M7") + 2;
  put(m1, 12, 6, v.at(3));
  put(m1, 12, 7, v.at(4));
  for (std::size_t j = 0; j < 3; ++j) put(m1 + 2, 3, 3 + j, v.at(j));
  put(m1 + 2, 3, 6, v.at(5));
  const double half_turn = get(m7, 3, 2) - get(m4, 3, 2);  // M7 and M4 share a bond
  const std::array<int, 8> torsions = {4, 5, 8, 9, 10, 11, 12, 13};
  for (std::size_t t = 0; t < torsions.size(); ++t)
    put(line_of("M" + std::to_string(torsions[t])) + 2, 3, 2, v.at(6 + t));
  put(m7, 3, 2, v.at(6) + half_turn);
  std::string out;
  bool limits = false;
  for (std::string& l : lines) {
    if (l.rfind("!  T_ini", 0) == 0) limits = false;
    if (limits) l.replace(30, 10, "    0.0000");
    if (l.rfind("! Limits", 0) == 0) limits = true;
    if (l == "      40       3       0       1       0") l = "       2       3       0       1       2";
    out += l + "\n";
  }
  return out;
}

std::string With_Seed(std::string schedule, int seed) {
  const std::string s = std::to_string(seed);
  schedule.replace(schedule.size() - 1 - s.size(), s.size(), s);
  return schedule;
}

TEST_F(Cimetidine_Anneal, TheSolutionSitsBetweenTheFloorAndRandomConfigurations) {
  const Known k = Read_Known();
  ASSERT_EQ(k.labels.size(), 17u);
  // The known atoms match themselves, and under an operator and an origin
  // shift; the thresholds lie above what the Z-matrix can reach.
  EXPECT_LT(Match(k, k.atoms), 1e-9);
  auto moved = k.atoms;
  for (auto& [l, x] : moved) x = {-x[0] + 0.5 + 0.5, x[1] + 0.5, -x[2] + 1.0};
  EXPECT_LT(Match(k, moved), 1e-6);
  // A whole molecule moved by 0.1 along a (about 1 A) is not the solution.
  for (auto& [l, x] : moved) x[0] += 0.1;
  EXPECT_GT(Match(k, moved), 0.9);
  EXPECT_LT(k.floor_rf2, Found_Cost);
}

TEST_F(Cimetidine_Anneal, FromTheFittedMoleculeTheCostIsCctbxsAndTheSearchStaysThere) {
  // The molecule placed by its centre, orientation and torsions scores
  // what cctbx's intensities of the same atoms give; a cold temperature
  // only improves on it and keeps the molecule on the solution.
  const Known k = Read_Known();
  const Outcome out = Anneal("", 0, "cimetidine_fit.pcr");
  ASSERT_FALSE(out.pcr.empty());
  EXPECT_NEAR(qd2k_job::Value_After(out.listing, "Initial configuration cost: "), k.fit_rf2, 0.006)
      << out.listing;
  EXPECT_GT(out.rf2, 0.0);
  EXPECT_LE(out.rf2, k.fit_rf2 + 0.006);
  EXPECT_LT(out.match, Found_Distance) << out.pcr;
}

TEST_F(Cimetidine_Anneal, ConfigurationsOverTheBoxesPlaceTheZmatrixAndScoreCctbxsAgreement) {
  // Centres, orientations and torsions drawn over the whole boxes (angles
  // beyond pi included): the atoms qd2k places are the Z-matrix's own, and
  // their cost is cctbx's RF2.
  const Known k = Read_Known();
  ASSERT_EQ(k.configs.size(), 3u);
  const std::string fit = Bytes(Example / "cimetidine_fit.pcr");
  const auto m = Orthogonal(k.cell);
  for (const auto& [n, c] : k.configs) {
    SCOPED_TRACE("configuration " + std::to_string(n));
    const Outcome out = Run_Pcr(Holding(fit, c.values));
    ASSERT_EQ(out.atoms.size(), k.labels.size()) << out.pcr;
    EXPECT_NEAR(qd2k_job::Value_After(out.listing, "Initial configuration cost: "), c.rf2, 0.006);
    EXPECT_NEAR(out.rf2, c.rf2, 0.006);
    double worst = 0.0;
    for (const std::string& l : k.labels) {
      std::array<double, 3> d{};
      for (int j = 0; j < 3; ++j) d[j] = out.atoms.at(l)[j] - c.atoms.at(l)[j];
      worst = std::max(worst, Length(m, d));
    }
    EXPECT_LT(worst, 0.002) << out.pcr;
  }
}

TEST_F(Cimetidine_Anneal, AShortSearchRunsAndLowersTheCost) {
  // Three temperatures of five cycles, one seed.
  const Outcome out = Anneal(
      With_Seed(" 20.00000   0.9000  0.00100        3        1        0        1\n", 4011), 5);
  ASSERT_FALSE(out.pcr.empty());
  const double initial = qd2k_job::Value_After(out.listing, "Initial configuration cost: ");
  EXPECT_GT(initial, 0.0) << out.listing;
  EXPECT_GT(out.rf2, 0.0);
  EXPECT_LT(out.rf2, initial) << out.listing;
  EXPECT_TRUE(fs::exists(dir / "job.anl"));
}

TEST_F(Cimetidine_Anneal, WithTheTorsionsHeldTheSearchFindsThePlacement) {
  if (!std::getenv("QS_LONG_TESTS"))
    GTEST_SKIP() << "eight annealings of the centre and orientation: set QS_LONG_TESTS to run them";
  // The centre and orientation alone (the torsions at the fit's) from random
  // starts, the control file's schedule: of seeds 101-124, 6 found the
  // molecule (102, 104, 106, 107, 114, 118); of these eight, four.
  std::string report;
  int found = 0;
  for (int seed = 101; seed <= 108; ++seed) {
    const Outcome out = Anneal(With_Seed(Schedule, seed), 40, "cimetidine_placement.pcr");
    report += "seed " + std::to_string(seed) + ": RF2 " + std::to_string(out.rf2) + ", match " +
              std::to_string(out.match) + " A\n";
    if (out.rf2 >= 0.0 && out.rf2 < Found_Cost && out.match < Found_Distance) ++found;
  }
  EXPECT_GE(found, 2) << report;
  std::cout << report;
}

TEST_F(Cimetidine_Anneal, TheSearchFindsTheMolecule) {
  if (!std::getenv("QS_LONG_TESTS"))
    GTEST_SKIP() << "a full annealing of 14 parameters: set QS_LONG_TESTS to run it";
  // This search does not find the molecule yet: the cost has no slope
  // towards it until nearly every parameter is right (the fitted molecule
  // with two or three of its torsions drawn at random costs about what a
  // random configuration costs), and no seed or schedule tried, up to
  // 600 000 evaluations a run, came within the thresholds.
  std::string report;
  int found = 0;
  for (int seed : {1007, 2007, 3007}) {
    const Outcome out = Anneal(With_Seed(Schedule, seed), 40);
    report += "seed " + std::to_string(seed) + ": RF2 " + std::to_string(out.rf2) + ", match " +
              std::to_string(out.match) + " A\n";
    if (out.rf2 >= 0.0 && out.rf2 < Found_Cost && out.match < Found_Distance) ++found;
  }
  EXPECT_GE(found, 1) << report;
  std::cout << report;
}

}  // namespace
