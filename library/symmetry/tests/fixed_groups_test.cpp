// Every setting of the settings table built from cctbx's complete operator
// list (tools/symmetry/make_fixed_groups.py) against cctbx's own analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::symmetry {
namespace {

// A point with the multiplicity and the stabilizer order expected for it.
struct Site {
  Vec3R x{};
  int32_t mult = 0;
  int32_t stab = 0;
};

// One row of the data file. texts and ops hold the same operators in the same order, once as text
// for the builder and once decoded for the comparison.
struct Case {
  std::string hall;
  std::vector<std::string> texts;
  std::vector<Sym_Op> ops;
  int32_t order = 0, n_ltr = 0, centro = 0;
  std::string laue, pg;
  std::vector<Site> sites;
};

// Empty items between separators are kept, but a trailing separator adds none: "a||b|" gives "a",
// "", "b". An empty string gives an empty list.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// Needs at least twelve characters: nine signs for the matrix row by row, where anything but '+'
// and '-' is 0, then three letters counting twenty-fourths from 'a', so 'g' is 6/24 = 0.25.
Sym_Op Decode(const std::string& code) {
  Sym_Op op;
  for (int k = 0; k < 9; ++k)
    op.Rotation[k / 3][k % 3] = code[static_cast<std::size_t>(k)] == '+'   ? 1
                                : code[static_cast<std::size_t>(k)] == '-' ? -1
                                                                           : 0;
  for (int i = 0; i < 3; ++i)
    op.Translation[i] = static_cast<float>(code[static_cast<std::size_t>(9 + i)] - 'a') / 24.0f;
  return op;
}

// Rows without exactly nine fields are dropped silently, and a missing file gives an empty list.
// The test's check on the number of cases catches both.
std::vector<Case> Load() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/fixed_groups.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Split(line, '|');
    if (f.size() != 9) continue;
    Case c;
    c.hall = f[0];
    c.texts = Split(f[1], ';');
    for (const std::string& code : Split(f[2], ' ')) c.ops.push_back(Decode(code));
    c.order = std::stoi(f[3]);
    c.n_ltr = std::stoi(f[4]);
    c.centro = std::stoi(f[5]);
    c.laue = f[6];
    c.pg = f[7];
    for (const std::string& s : Split(f[8], ';')) {
      Site site;
      // A site reads "x,y,z=multiplicity/order"; "0,0,0.25=2/4" gives 2 and 4. The coordinates
      // must be decimals, since a fraction would put the first slash ahead of the '='.
      const std::size_t eq = s.find('='), slash = s.find('/');
      const std::vector<std::string> xyz = Split(s.substr(0, eq), ',');
      for (int i = 0; i < 3; ++i) site.x[i] = std::stof(xyz[static_cast<std::size_t>(i)]);
      site.mult = std::stoi(s.substr(eq + 1, slash - eq - 1));
      site.stab = std::stoi(s.substr(slash + 1));
      c.sites.push_back(site);
    }
    cases.push_back(c);
  }
  return cases;
}

// Our finer names of the same classes, as cctbx names them.
std::string Coarse(const std::string& name) {
  // Applied to both sides of a comparison, so "312" and "32" count as equal there. Names outside
  // the map are returned unchanged.
  static const std::map<std::string, std::string> same = {{"-31m", "-3m"}, {"312", "32"},  {"31m", "3m"},
                                                          {"2mm", "mm2"},  {"m2m", "mm2"}, {"-4m2", "-42m"},
                                                          {"-6m2", "-62m"}};
  const auto it = same.find(name);
  return it == same.end() ? name : it->second;
}

// Rotations must agree exactly, translations up to whole cells: 0.99999 against 0 differs from the
// integer 1 by 0.00001 and passes.
bool Same_Op_Mod1(const Sym_Op& a, const Sym_Op& b) {
  if (a.Rotation != b.Rotation) return false;
  for (int i = 0; i < 3; ++i) {
    const float d = a.Translation[i] - b.Translation[i];
    if (std::fabs(d - std::round(d)) > 1.0e-4f) return false;
  }
  return true;
}

TEST(FixedGroups, EverySettingMatchesTheOracle) {
  const std::vector<Case> cases = Load();
  ASSERT_EQ(cases.size(), 612u);
  // All groups are kept until the second loop, which needs them after the last build has changed
  // any shared state.
  std::vector<Space_Group> groups(cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    Space_Group& g = groups[k];
    SCOPED_TRACE(c.hall);
    Set_SpaceGroup("", g, c.texts, static_cast<int32_t>(c.texts.size()), "FIX");
    ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    EXPECT_EQ(g.General_Multiplicity, c.order);
    EXPECT_EQ(g.Num_Centring_Vectors, c.n_ltr);
    EXPECT_EQ(g.Centrosymmetry_Code, c.centro);
    EXPECT_EQ(Coarse(g.Laue_Class), Coarse(c.laue));
    EXPECT_EQ(Coarse(g.Point_Group), Coarse(c.pg));
    // This has to be an ASSERT, since the loop below indexes both lists. Equal position is
    // required as well, so the builder must keep the order of the given operators.
    ASSERT_EQ(g.Operators.size(), c.ops.size());
    for (std::size_t i = 0; i < c.ops.size(); ++i)
      EXPECT_TRUE(Same_Op_Mod1(g.Operators[i], c.ops[i])) << "operator " << i + 1 << " " << c.texts[i];
    // The centring vectors are the pure translations of the list.
    for (const Vec3R& v : g.Centring_Vectors) {
      Sym_Op t;
      t.Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      t.Translation = v;
      // Each centring vector is looked up as an operator with a unit matrix, modulo whole cells.
      bool found = false;
      for (const Sym_Op& op : c.ops) found = found || Same_Op_Mod1(op, t);
      EXPECT_TRUE(found);
    }
  }
  // Multiplicities after all builds: each group answers with its own
  // lattice, not that of the group built last.
  std::array<int32_t, 192> numbers{};
  // Room for 192 entries, the largest number of operators a space group has in its conventional
  // cell. Both arrays are reused from site to site and only the order is compared.
  std::array<Vec3R, 192> shifts{};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].hall);
    for (const Site& s : cases[k].sites) {
      EXPECT_EQ(Get_Site_Multiplicity(s.x, groups[k]), s.mult) << s.x[0] << "," << s.x[1] << "," << s.x[2];
      int32_t order = 0;
      Get_Stabilizer(s.x, groups[k], order, numbers, shifts);
      EXPECT_EQ(order, s.stab) << s.x[0] << "," << s.x[1] << "," << s.x[2];
    }
  }
}

}  // namespace
}  // namespace vdl::symmetry
