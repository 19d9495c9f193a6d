// The seven rhombohedral groups in hexagonal and in rhombohedral axes: the
// reflection file of a neutron calculation of one small model lists the
// unique reflections cctbx lists, each once, with cctbx's multiplicity and
// F^2; in rhombohedral axes the lattice is primitive.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "one_phase_job.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;

using Hkl = std::array<int, 3>;

struct Oracle_Reflection {
  int mult = 0;
  // Decides whether the test expects the reflection inside the pattern's range.
  double f2 = 0, d = 0;
};

// One group and setting of the fixture: the model and its reflections,
// every equivalent index mapped to its unique reflection.
struct Oracle_Group {
  // The fixture fills only the cell and the atoms; the test adds the symbol, job, hkl and data
  // before it writes the control file.
  one_phase_job::Phase phase;
  std::vector<Oracle_Reflection> reflections;
  // The value is a position in reflections, so equivalent indices share one entry there.
  std::map<Hkl, std::size_t> unique_of;
};

// Keeps only the lines between the wanted group's header and the next header. A symbol the fixture
// does not hold gives an empty group and no error here; the test's first assertions on atoms and
// reflections catch that.
Oracle_Group Read_Oracle(const std::string& symbol) {
  Oracle_Group g;
  bool in = false;
  for (const std::string& line : Lines(Bytes(std::string(QS_TEST_DATA) + "/rhombohedral_f2_cctbx.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    if (line.rfind("group ", 0) == 0) {
      // The next header ends the wanted group, so a later group of the same name would not be
      // read.
      if (in) break;
      // The symbol, then the six cell constants.
      const std::vector<std::string> words = qd2k_job::Words(line);
      std::string name;
      // The symbol may hold spaces, so its words are all those between "group" and the last six.
      // For "group R 3 2" and six constants there are 10 words, i runs from 1 to 3 and the name is
      // "R 3 2".
      for (std::size_t i = 1; i + 6 < words.size(); ++i) name += (i > 1 ? " " : "") + words[i];
      in = name == symbol;
      if (!in) continue;
      for (std::size_t i = 0; i < 6; ++i) g.phase.cell[i] = std::stod(words[words.size() - 6 + i]);
    } else if (in && line.rfind("atom ", 0) == 0) {
      std::string word;
      one_phase_job::Atom a;
      w >> word >> a.label >> a.x >> a.y >> a.z >> a.occ;
      a.type = a.label;
      g.phase.atoms.push_back(a);
    } else if (in) {
      Oracle_Reflection r;
      // One line holds a unique reflection: multiplicity, F^2 and d, then its equivalent indices
      // as triples up to the end of the line.
      w >> r.mult >> r.f2 >> r.d;
      Hkl h;
      while (w >> h[0] >> h[1] >> h[2]) g.unique_of[h] = g.reflections.size();
      // Must follow the loop above, which took the size before this push as the new entry's
      // position.
      g.reflections.push_back(r);
    }
  }
  return g;
}

// The symbol and the oracle name differ only where the control file spells a setting in another
// way, as ":r" for ":R".
struct Setting_Case {
  const char* name;
  const char* symbol;  // as the control file gives it
  const char* oracle;  // the fixture's group
};

void PrintTo(const Setting_Case& c, std::ostream* os) { *os << c.symbol; }

class Rhombohedral_Axes : public ::testing::TestWithParam<Setting_Case> {};

TEST_P(Rhombohedral_Axes, ReflectionsMultiplicitiesAndF2EqualCctbxs) {
  const Setting_Case& c = GetParam();
  Oracle_Group oracle = Read_Oracle(c.oracle);
  ASSERT_EQ(oracle.phase.atoms.size(), 2u);
  ASSERT_GT(oracle.reflections.size(), 20u);
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-rhombohedral-");
  one_phase_job::Write_Flat_Data(dir, "flat.dat");
  one_phase_job::Phase& p = oracle.phase;
  p.symbol = c.symbol;
  p.job = 3;
  p.hkl = 5;
  p.data = "flat.dat";
  std::ofstream(dir / "job.pcr") << one_phase_job::Control(p);
  ASSERT_EQ(qd2k_job::Run(dir, "job"), 0) << Bytes(dir / "qd2k.screen");

  // Taken from the oracle name, since the symbol may carry a lower-case ":r" that this search
  // would miss.
  const bool rhombohedral = std::string(c.oracle).find(":R") != std::string::npos;
  const std::string out = Bytes(dir / "job.out");
  EXPECT_NE(out.find(rhombohedral ? " -> Lattice type  P: { 000 }" : " -> Lattice type  R: {"),
            std::string::npos);
  EXPECT_NE(out.find(rhombohedral ? "Bravais Lattice: P" : "Bravais Lattice: R"), std::string::npos);

  std::vector<int> seen(oracle.reflections.size(), 0);
  const std::vector<std::string> lines = Lines(Bytes(dir / "job.hkl"));
  ASSERT_GT(lines.size(), 3u);
  // The first three lines are skipped; every later line must be a full record of nine numbers.
  for (std::size_t n = 3; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    Hkl h;
    int mult;
    double f, tt, d, q, f2;
    ASSERT_EQ(std::sscanf(l.c_str(), "%d %d %d %d %lf %lf %lf %lf %lf", &h[0], &h[1], &h[2], &mult, &f, &tt,
                          &d, &q, &f2),
              9)
        << l;
    // Looked up through all equivalents, so the program may list another member of the family than
    // the fixture puts first.
    const auto it = oracle.unique_of.find(h);
    ASSERT_NE(it, oracle.unique_of.end()) << l;
    const Oracle_Reflection& r = oracle.reflections[it->second];
    // Counted per unique reflection, so two equivalent indices listed separately show up as 2.
    ++seen[it->second];
    EXPECT_EQ(mult, r.mult) << l;
    // The absolute term leaves room for rounding where F^2 is zero or nearly so and the relative
    // term vanishes.
    EXPECT_NEAR(f2, r.f2, 1e-4 * r.f2 + 1e-5) << l;
    EXPECT_NEAR(d, r.d, 1e-5 * r.d) << l;
  }
  // Every unique reflection of the pattern's range (2theta below 99.5
  // degrees), once.
  const double d_end = 1.54056 / (2.0 * std::sin(99.5 / 2.0 * 3.14159265358979 / 180.0));
  // The limit is Bragg's law at theta 49.75 degrees, about 1.0092 angstrom; a larger d lies at a
  // lower angle.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const bool in_range = oracle.reflections[i].d > d_end;
    // Past the limit a reflection may be absent or listed once: 0 and 1 equal their own minimum
    // with 1, while 2 is compared with 1 and fails.
    EXPECT_EQ(seen[i], in_range ? 1 : std::min(seen[i], 1)) << "d " << oracle.reflections[i].d;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

// Test names may hold only letters, digits and underscores, so the name field spells the settings
// without the symbols' spaces, minus signs and colons.
INSTANTIATE_TEST_SUITE_P(
    SevenGroups, Rhombohedral_Axes,
    ::testing::Values(Setting_Case{"R3_H", "R 3", "R 3"}, Setting_Case{"R3_R", "R 3:R", "R 3:R"},
                      Setting_Case{"Rm3_H", "R -3", "R -3"}, Setting_Case{"Rm3_R", "R -3:R", "R -3:R"},
                      Setting_Case{"R32_H", "R 3 2", "R 3 2"}, Setting_Case{"R32_R", "R 3 2:R", "R 3 2:R"},
                      Setting_Case{"R3m_H", "R 3 m", "R 3 m"}, Setting_Case{"R3m_R", "R 3 m:R", "R 3 m:R"},
                      Setting_Case{"R3c_H", "R 3 c", "R 3 c"}, Setting_Case{"R3c_R", "R 3 c:R", "R 3 c:R"},
                      Setting_Case{"Rm3m_H", "R -3 m", "R -3 m"},
                      Setting_Case{"Rm3m_R", "R -3 m:R", "R -3 m:R"},
                      // As the structure-file converter writes it.
                      Setting_Case{"Rm3m_R_Lower", "R -3 m:r", "R -3 m:R"},
                      Setting_Case{"Rm3c_H", "R -3 c", "R -3 c"},
                      Setting_Case{"Rm3c_R", "R -3 c:R", "R -3 c:R"}),
    [](const ::testing::TestParamInfo<Setting_Case>& i) { return std::string(i.param.name); });

}  // namespace
