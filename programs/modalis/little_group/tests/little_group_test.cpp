// The irreps of little groups against GAP's characters of G_k / K
// (tools/modalis/make_fixtures.py): the same set of character rows once
// each operator's translation is related to the fixture's; on every case
// the matrices multiply as the group does up to the phase of k, the
// characters are their traces and the squared dimensions add up to the
// order. The pieces of the construction and its refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modalis/little_group/little_group.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

namespace lg = modalis::little_group;
using Cd = std::complex<double>;

// One operator as the fixture writes it: the rotation row by row (entry a is row a / 3, column a %
// 3), the translation in whole twenty-fourths, so t = 12 is half a period.
struct Fixture_Op {
  std::array<int32_t, 9> r{};
  std::array<int32_t, 3> t{};
};
// The order of ops is the key to the character rows: entry j of an irrep's second member belongs
// to ops[j]. The first member is its dimension.
struct Fixture_Case {
  std::string symbol;
  lg::Vec3 k{};
  std::vector<Fixture_Op> ops;
  std::vector<std::pair<int32_t, std::vector<Cd>>> irreps;
};

// Calls on(tag, the rest of the record, the record, the file) for every
// record of a fixture that is no comment; on may read further records.
template <class On>
void For_Each_Record(const std::string& name, On on) {
  // A file that does not open gives no records and no failure here; the callers notice through
  // their own count of what was read.
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    // This filter sees only the first line of a record. Lines that the callback reads from the
    // file itself must follow without blanks or comments between them.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    // The stream s holds its own copy of the text, so a callback may overwrite line with further
    // input and still go on reading s.
    on(tag, s, line, in);
  }
}

// The records are ordered: a "case" opens an entry, and the "ops" and "irrep" records after it are
// added to the last one opened. One of them ahead of the first case would call back() on an empty
// vector.
std::vector<Fixture_Case> Read_Cases() {
  std::vector<Fixture_Case> cases;
  For_Each_Record("gap_irreps.txt",
                  [&](const std::string& tag, std::istringstream& s, std::string& line, std::ifstream& in) {
                    if (tag == "case") {
                      Fixture_Case c;
                      const std::size_t bar = line.find('|');
                      // The symbol contains blanks, so it is cut out by position instead of read
                      // with >>. In "case P 4/m m m|0.5 0 0" the bar is at 14, and the 14 - 5 = 9
                      // characters from 5 on are the symbol.
                      c.symbol = line.substr(5, bar - 5);
                      std::istringstream ks(line.substr(bar + 1));
                      ks >> c.k[0] >> c.k[1] >> c.k[2];
                      cases.push_back(c);
                    } else if (tag == "ops") {
                      int n = 0;
                      s >> n;
                      for (int i = 0; i < n; ++i) {
                        std::getline(in, line);
                        std::istringstream o(line);
                        Fixture_Op op;
                        for (auto& v : op.r) o >> v;
                        for (auto& v : op.t) o >> v;
                        cases.back().ops.push_back(op);
                      }
                    } else if (tag == "irrep") {
                      int32_t d = 0;
                      s >> d;
                      std::vector<Cd> chi;
                      double re = 0, im = 0;
                      while (s >> re >> im) chi.emplace_back(re, im);
                      // The pairs of real and imaginary part run to the end of the record, with no
                      // count; the comparison later indexes them up to the number of operators.
                      cases.back().irreps.emplace_back(d, chi);
                    }
                  });
  return cases;
}

// Turns the stored polar form into a complex number. Phases in Built_Irrep are fractions of a
// turn, not the twenty-fourths of the construction: modulus 1 with phase 0.25 is i.
Cd Element(const lg::Built_Irrep& ir, std::size_t op, std::size_t a, std::size_t c) {
  const std::size_t d = static_cast<std::size_t>(ir.dim);
  return std::polar(static_cast<double>(ir.modulus[op][a * d + c]),
                    2.0 * M_PI * static_cast<double>(ir.phase[op][a * d + c]));
}

// True when v differs from one of the centring vectors by whole periods. With the centring (1/2,
// 1/2, 0), v = (0.5, -0.5, 1) leaves (0, -1, 1) and passes. A purely whole v needs the zero vector
// in the list.
bool Is_Lattice(const std::array<double, 3>& v, const vdl::symmetry::Space_Group& g) {
  for (const auto& c : g.Centring_Vectors) {
    bool ok = true;
    for (std::size_t i = 0; i < 3; ++i) {
      const double x = v[i] - static_cast<double>(c[i]);
      ok = ok && std::fabs(x - std::round(x)) < 1e-4;
    }
    if (ok) return true;
  }
  return false;
}

class Little_Group_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seed, test name and process id together keep tests that run at the same time from writing
    // into one another's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("modalis_lg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    // The construction lists on this unit, so it has to be open before a test calls it; a fatal
    // failure here keeps the test body from running.
    ASSERT_EQ(records::Open(Unit, (dir_ / "listing.bsr").string(), o), records::Ok);
  }
  void TearDown() override {
    // The listing lies in the directory removed next, so its unit is closed first.
    records::Close_All();
    std::filesystem::remove_all(dir_);
  }
  static constexpr int Unit = 2;
  std::filesystem::path dir_;
};

TEST_F(Little_Group_Test, CharactersEqualGapsAndMatricesFormTheProjectiveGroup) {
  const std::vector<Fixture_Case> cases = Read_Cases();
  // Without this bound an absent or cut fixture would leave the loop little or nothing to do and
  // the test would pass.
  ASSERT_GE(cases.size(), 50u);
  for (const Fixture_Case& fc : cases) {
    SCOPED_TRACE(fc.symbol + " k = " + std::to_string(fc.k[0]) + " " + std::to_string(fc.k[1]) + " " +
                 std::to_string(fc.k[2]));
    lg::Little_Group g;
    ASSERT_TRUE(lg::Set_Little_Group_Irreps(g, Unit, fc.k, "XX", fc.symbol, false, fc.symbol)) << g.message;
    const std::size_t n = g.operators.size();
    ASSERT_EQ(n, fc.ops.size());
    int32_t sum_d2 = 0;
    for (const auto& ir : g.irreps) sum_d2 += ir.dim * ir.dim;
    // For a complete set of irreps the squared dimensions add up to the order, also with the phase
    // factors of k: order 8 may split as 4 + 1 + 1 + 1 + 1 or as 4 + 4. A lost or repeated irrep
    // breaks the sum.
    EXPECT_EQ(sum_d2, static_cast<int32_t>(n));
    ASSERT_EQ(g.irreps.size(), fc.irreps.size());

    // Our operator i is the fixture's operator map[i] shifted by L[i].
    std::vector<std::size_t> map(n);
    // The factor exp(2 pi i k.L) that takes a fixture character to the translation chosen here.
    // With k = (0.5, 0, 0) and L = (1, 0, 0) it is -1, so the two characters have opposite signs.
    std::vector<Cd> shift(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& op = g.operators[i];
      bool found = false;
      for (std::size_t j = 0; j < n && !found; ++j) {
        bool same = true;
        for (std::size_t a = 0; a < 9; ++a) same = same && op.Rotation[a / 3][a % 3] == fc.ops[j].r[a];
        if (!same) continue;
        std::array<double, 3> L{};
        double kl = 0;
        for (std::size_t a = 0; a < 3; ++a) {
          // The two translations are in different units: fractions of a period on our side,
          // twenty-fourths in the fixture.
          L[a] = static_cast<double>(op.Translation[a]) - fc.ops[j].t[a] / 24.0;
          kl += static_cast<double>(fc.k[a]) * L[a];
        }
        // Equal rotations are not enough. A difference that is no lattice vector means another
        // operator, and k.L would then be no valid phase between the two.
        ASSERT_TRUE(Is_Lattice(L, g.space_group)) << "operator " << i + 1 << " has another translation";
        map[i] = j;
        shift[i] = std::polar(1.0, 2.0 * M_PI * kl);
        found = true;
      }
      ASSERT_TRUE(found) << "operator " << i + 1;
    }
    // A fixture row may serve once. As the numbers of irreps are equal, a match for each of ours
    // makes the pairing one to one.
    std::vector<bool> used(fc.irreps.size(), false);
    for (const auto& ir : g.irreps) {
      std::vector<Cd> chi(n);
      for (std::size_t i = 0; i < n; ++i) {
        Cd tr = 0;
        for (std::size_t a = 0; a < static_cast<std::size_t>(ir.dim); ++a) tr += Element(ir, i, a, a);
        chi[i] = tr;
        // Ties the character formed during the construction to the matrices delivered beside it;
        // the comparison with the fixture below uses the trace.
        EXPECT_LT(std::abs(tr - Cd(ir.character[i])), 2e-3) << "trace of operator " << i + 1;
      }
      bool matched = false;
      for (std::size_t f = 0; f < fc.irreps.size() && !matched; ++f) {
        if (used[f] || fc.irreps[f].first != ir.dim) continue;
        bool all = true;
        for (std::size_t i = 0; i < n && all; ++i)
          all = std::abs(chi[i] - fc.irreps[f].second[map[i]] * shift[i]) < 2e-3;
        if (all) used[f] = matched = true;
      }
      EXPECT_TRUE(matched) << "an irrep of dimension " << ir.dim << " is none of GAP's";
    }

    // D(x) D(y) = exp(2 pi i k.T) D(z), z the operator with the rotation of x y.
    for (const auto& ir : g.irreps) {
      // Characters alone would not show a wrong off-diagonal element, so the products of the
      // matrices are checked for each ordered pair of operators.
      const std::size_t d = static_cast<std::size_t>(ir.dim);
      for (std::size_t x = 0; x < n; ++x)
        for (std::size_t y = 0; y < n; ++y) {
          const auto& ox = g.operators[x];
          const auto& oy = g.operators[y];
          vdl::symmetry::Rot3 rz{};
          std::array<double, 3> tz{};
          for (std::size_t a = 0; a < 3; ++a) {
            // The product of (Rx, tx) and (Ry, ty) has rotation Rx Ry and translation tx + Rx ty;
            // tz starts from tx and the loop over b adds the rest.
            tz[a] = static_cast<double>(ox.Translation[a]);
            for (std::size_t b = 0; b < 3; ++b) {
              tz[a] += ox.Rotation[a][b] * static_cast<double>(oy.Translation[b]);
              for (std::size_t c = 0; c < 3; ++c) rz[a][b] += ox.Rotation[a][c] * oy.Rotation[c][b];
            }
          }
          // The value n stands for "not found"; the assertion after the search means that the
          // rotations are closed under multiplication.
          std::size_t z = n;
          for (std::size_t c = 0; c < n; ++c)
            if (g.operators[c].Rotation == rz) z = c;
          ASSERT_LT(z, n);
          double kt = 0;
          for (std::size_t a = 0; a < 3; ++a)
            kt += static_cast<double>(fc.k[a]) * (tz[a] - static_cast<double>(g.operators[z].Translation[a]));
          // The product can land a lattice vector T away from the listed operator z. Two screws
          // with a half translation along c give T = (0, 0, 1), and at k = (0, 0, 0.5) the factor
          // is -1.
          const Cd f = std::polar(1.0, 2.0 * M_PI * kt);
          double worst = 0;
          for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = 0; b < d; ++b) {
              Cd s = 0;
              for (std::size_t u = 0; u < d; ++u) s += Element(ir, x, a, u) * Element(ir, y, u, b);
              // Only the largest deviation is kept, so a failure reports one line for a pair of
              // operators and not one per matrix element.
              worst = std::max(worst, std::abs(s - f * Element(ir, z, a, b)));
            }
          ASSERT_LT(worst, 2e-3) << "operators " << x + 1 << " and " << y + 1;
        }
    }
  }
}

// At the zone centre the characters, with each complex irrep summed with
// its conjugate, are the rows of the point group's Mulliken table.
TEST_F(Little_Group_Test, ZoneCentreCharactersAreMullikensRows) {
  // A table of one point group: classes[c] lists the rotations of class c, and rows[f][c] is the
  // real character of row f on that class. Both follow the order of the records.
  struct Group {
    std::string symbol;
    std::vector<std::vector<std::array<int32_t, 9>>> classes;
    std::vector<std::vector<double>> rows;
  };
  std::vector<Group> groups;
  For_Each_Record("phonopy_gamma.txt",
                  [&](const std::string& tag, std::istringstream& s, std::string& line, std::ifstream& in) {
                    if (tag == "group") {
                      groups.push_back({line.substr(6, line.find('|') - 6), {}, {}});
                    } else if (tag == "class") {
                      std::string name;
                      int n = 0;
                      s >> name >> n;
                      // The class is opened before its rotations are read, so its index is its
                      // place among the "class" records, the column that the irrep rows use.
                      groups.back().classes.emplace_back();
                      for (int i = 0; i < n; ++i) {
                        std::getline(in, line);
                        std::istringstream r(line);
                        std::array<int32_t, 9> m{};
                        for (auto& v : m) r >> v;
                        groups.back().classes.back().push_back(m);
                      }
                    } else if (tag == "irrep") {
                      std::string label;
                      s >> label;
                      std::vector<double> row;
                      double x = 0;
                      while (s >> x) row.push_back(x);
                      groups.back().rows.push_back(row);
                    }
                  });
  // There are 32 crystallographic point groups, one table for each.
  ASSERT_EQ(groups.size(), 32u);
  for (const Group& gr : groups) {
    SCOPED_TRACE(gr.symbol);
    lg::Little_Group g;
    // With k = 0 the phase of any translation is 1 and the k test lets the whole point group
    // through. Comparing rotations is therefore enough below, with no shift factor.
    ASSERT_TRUE(lg::Set_Little_Group_Irreps(g, Unit, {0, 0, 0}, "GM", gr.symbol, false, gr.symbol))
        << g.message;
    const std::size_t n = g.operators.size();
    // The number of classes marks an operator that no class has claimed; the assertion after the
    // loops keeps that value from being used as a column index.
    std::vector<std::size_t> cls(n, gr.classes.size());
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t c = 0; c < gr.classes.size(); ++c)
        for (const auto& m : gr.classes[c]) {
          bool same = true;
          for (std::size_t a = 0; a < 9; ++a) same = same && g.operators[i].Rotation[a / 3][a % 3] == m[a];
          if (same) cls[i] = c;
        }
    for (std::size_t i = 0; i < n; ++i) ASSERT_LT(cls[i], gr.classes.size()) << "operator " << i + 1;
    // Our rows on the operators, conjugate pairs summed.
    std::vector<std::vector<Cd>> chi;
    // These are the characters as the construction formed them, not traces; the test against GAP's
    // characters ties the two together.
    for (const auto& ir : g.irreps) chi.emplace_back(ir.character.begin(), ir.character.end());
    std::vector<bool> taken(chi.size(), false);
    std::vector<bool> matched(gr.rows.size(), false);
    for (std::size_t r = 0; r < chi.size(); ++r) {
      if (taken[r]) continue;
      taken[r] = true;
      std::vector<Cd> row = chi[r];
      bool complex = false;
      // The table is real, so a row with an imaginary part must be joined to its conjugate first.
      // In the cyclic group of order 3, (1, w, w*) and (1, w*, w) with w = exp(2 pi i / 3) add up
      // to (2, -1, -1).
      for (const Cd& v : row) complex = complex || std::fabs(v.imag()) > 1e-3;
      if (complex) {
        for (std::size_t q = r + 1; q < chi.size(); ++q) {
          bool conj = !taken[q];
          // A complex row without a partner is left as it is and then fails below, since its
          // imaginary part exceeds the tolerance against a real row.
          for (std::size_t i = 0; i < n && conj; ++i) conj = std::abs(chi[q][i] - std::conj(row[i])) < 1e-3;
          if (conj) {
            taken[q] = true;
            for (std::size_t i = 0; i < n; ++i) row[i] += chi[q][i];
            // The search has to end here: row now holds the sum, and conj(row) would no longer
            // describe the partner sought.
            break;
          }
        }
      }
      bool found = false;
      for (std::size_t f = 0; f < gr.rows.size() && !found; ++f) {
        if (matched[f]) continue;
        bool all = true;
        for (std::size_t i = 0; i < n && all; ++i) all = std::abs(row[i] - Cd(gr.rows[f][cls[i]])) < 1e-3;
        if (all) matched[f] = found = true;
      }
      EXPECT_TRUE(found) << "irrep " << r + 1 << " is no row of the table";
    }
    // Summing the pairs makes the number of our rows differ from the number of irreps, so the
    // table is checked from its own side too; otherwise a row nobody produced would go unnoticed.
    for (std::size_t f = 0; f < matched.size(); ++f)
      EXPECT_TRUE(matched[f]) << "row " << f + 1 << " unmatched";
  }
}

TEST_F(Little_Group_Test, PiecesOfTheConstruction) {
  // Modulus and phase, the small values keeping the sign of their sine.
  struct Case {
    std::complex<float> z;
    float modulus, phase;
  };
  // Phases follow from the angle: -1 is half a turn, 12; -i three quarters, 18; (0.01, -0.01) is
  // 315 degrees, 21. The last case lies just below a full turn and has to come out as 0, not as
  // nearly 24.
  for (const Case& c : {Case{{-1, 0}, 1, 12}, Case{{0, -1}, 1, 18}, Case{{0.01f, -0.01f}, 0.0141421f, 21},
                        Case{{0, 0}, 0, 0}, Case{{1, -1e-8f}, 1, 0}}) {
    float m = 0, p = 0;
    lg::Complex_To_Modulus_Phase(c.z, m, p);
    EXPECT_NEAR(m, c.modulus, 1e-5);
    EXPECT_NEAR(p, c.phase, 1e-3);
  }
  // The cyclic extension: an element already in H adds nothing.
  lg::Seitz_List list{};
  // Slot 1 holds the identity and m = 2 says that H ends there; slot 0 is not used.
  list[1] = lg::Identity_Seitz();
  lg::Seitz two = lg::Identity_Seitz();
  two[0][0] = two[1][1] = -1;
  // Half a period along z makes this a two-fold screw. Its square has the identity's rotation and
  // the translation 24, one whole period, and must count as the identity: n ends at 3, the order 2
  // plus 1.
  two[2][3] = 12;
  int32_t n = 2;
  ASSERT_TRUE(lg::Extend_Group_Cyclic(two, list, n, 2));
  EXPECT_EQ(n, 3);
  // Now H is the group of two just built, so the same element leaves n where it was on entry.
  int32_t again = 3;
  ASSERT_TRUE(lg::Extend_Group_Cyclic(two, list, again, 3));
  EXPECT_EQ(again, 3);
  // k . (tA - tB) in twenty-fourths, reduced.
  lg::Seitz a = lg::Identity_Seitz(), b = lg::Identity_Seitz();
  a[0][3] = 12;
  // The difference along x is 12 - 36 = -24. Times 0.5 it is -12, reduced to 12; times 1 it is
  // -24, reduced to 0.
  b[0][3] = 36;
  EXPECT_FLOAT_EQ(lg::Get_Translation_Phase({0.5f, 0, 0}, a, b), 12.0f);
  EXPECT_FLOAT_EQ(lg::Get_Translation_Phase({1.0f, 0, 0}, a, b), 0.0f);
}

// The generator list of a group built from its Hall symbol: its own
// generators, the inversion and the centring translations.
std::string Generator_List(const vdl::symmetry::Space_Group& g) {
  std::vector<std::string> texts;
  texts.emplace_back("x,y,z");
  for (int32_t j = 1; j <= g.Num_Generators && static_cast<std::size_t>(j) < g.Operator_Texts.size(); ++j)
    texts.push_back(std::string(vdl::Used(g.Operator_Texts.at(static_cast<std::size_t>(j)))));
  // The texts are counted from 0, so index Num_Reduced_Ops is the first operator after the reduced
  // set, taken as the inversion. Code 1 is the case in which none is added.
  if (g.Centrosymmetry_Code != 1)
    texts.push_back(std::string(vdl::Used(g.Operator_Texts.at(static_cast<std::size_t>(g.Num_Reduced_Ops)))));
  static const std::array<const char*, 3> axes = {"x", "y", "z"};
  // Entry 0 is passed over as the zero vector, and two more are enough: for an F lattice the third
  // centring is the sum of the other two, (0, 1/2, 1/2) + (1/2, 0, 1/2) = (1/2, 1/2, 0) up to
  // whole periods.
  for (std::size_t c = 1; c < g.Centring_Vectors.size() && c <= 2; ++c) {
    std::string t;
    for (std::size_t a = 0; a < 3; ++a) {
      // Counts in sixths, which covers the halves and thirds of the centrings. Rounding absorbs
      // the float error: 0.333333 times 6 gives 2, the text "+1/3".
      const int sixths = static_cast<int>(std::lround(static_cast<double>(g.Centring_Vectors[c][a]) * 6.0));
      static const std::array<const char*, 6> parts = {"", "+1/6", "+1/3", "+1/2", "+2/3", "+5/6"};
      // The double remainder brings a negative component into 0..5: -1/3 is -2 sixths, which
      // becomes 4, "+2/3", the same translation up to a period.
      t += std::string(a ? "," : "") + axes[a] + parts[static_cast<std::size_t>(((sixths % 6) + 6) % 6)];
    }
    texts.push_back(t);
  }
  std::string list;
  for (const auto& t : texts) list += (list.empty() ? "" : ";") + t;
  return list;
}

// The same group of k with the same irreps: every operator of a has one
// of b with its rotation and a translation that differs by a lattice
// vector, and every irrep of a is one of b once that vector's phase is
// taken out.
void Expect_Same_Analysis(const lg::Little_Group& a, const lg::Little_Group& b, const lg::Vec3& k) {
  // A failed assertion in this helper returns from the helper only; the caller continues with its
  // next symbol.
  const std::size_t n = a.operators.size();
  ASSERT_EQ(n, b.operators.size());
  ASSERT_EQ(a.irreps.size(), b.irreps.size());
  // The value n means that no partner is known yet; it also ends the inner search as soon as one
  // is found.
  std::vector<std::size_t> map(n, n);
  std::vector<Cd> shift(n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n && map[i] == n; ++j) {
      if (a.operators[i].Rotation != b.operators[j].Rotation) continue;
      std::array<double, 3> L{};
      double kl = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        L[c] = static_cast<double>(a.operators[i].Translation[c]) -
               static_cast<double>(b.operators[j].Translation[c]);
        kl += static_cast<double>(k[c]) * L[c];
      }
      ASSERT_TRUE(Is_Lattice(L, b.space_group)) << "operator " << i + 1 << " has another translation";
      map[i] = j;
      shift[i] = std::polar(1.0, 2.0 * M_PI * kl);
    }
  for (std::size_t i = 0; i < n; ++i) ASSERT_LT(map[i], n) << "operator " << i + 1 << " is not in the other";
  // One flag per operator is enough room for the irreps of b, because their squared dimensions add
  // up to the order n.
  std::vector<bool> used(n, false);
  for (const auto& ir : a.irreps) {
    bool matched = false;
    for (std::size_t f = 0; f < b.irreps.size() && !matched; ++f) {
      if (used[f] || b.irreps[f].dim != ir.dim) continue;
      bool all = true;
      for (std::size_t i = 0; i < n && all; ++i)
        all = std::abs(Cd(ir.character[i]) - Cd(b.irreps[f].character[map[i]]) * shift[i]) < 2e-3;
      if (all) used[f] = matched = true;
    }
    EXPECT_TRUE(matched) << "an irrep of dimension " << ir.dim << " is not in the other";
  }
}

// A symbol that is no standard one is read alone, in full form or in any
// setting, and gives the analysis of the group's generators: every row of
// the settings table, and symbols the table does not hold beside the row
// of their group.
class Symbol_Alone_Test : public Little_Group_Test {
 protected:
  // Runs the whole list of symbols at one k. A fatal assertion in it ends the run at that symbol.
  static void Check(const lg::Vec3& k);
};

void Symbol_Alone_Test::Check(const lg::Vec3& k) {
  namespace sgt = vdl::space_group_tables;
  // The table has to be filled before the loops below read it.
  sgt::Set_Settings_Table();
  std::vector<std::pair<std::string, std::string>> cases;  // symbol, the table's symbol of its group
  for (const auto& row : sgt::Settings_Table) cases.emplace_back(row.HM_Symbol, row.HM_Symbol);
  // Spellings on the left, the table's row of the same group on the right. They differ in case, in
  // short against full form ("P 21/n" and "P 1 21/N 1") or in how the setting is appended (":R").
  const std::vector<std::pair<std::string, std::string>> others = {
      {"P b n m", "P B N M"},          {"P 1 2 1", "P 1 2 1"},         {"C 1 2/c 1", "C 1 2/C 1"},
      {"P 1 21/n 1", "P 1 21/N 1"},    {"P 1 21/a 1", "P 1 21/A 1"},   {"P 21/n", "P 1 21/N 1"},
      {"P 21/b 1 1", "P 21/B 1 1"},    {"P 1 1 21/b", "P 1 1 21/B"},   {"P 2/m 2/m 2/m", "P M M M"},
      {"P 21/n 21/m 21/a", "P N M A"}, {"P 4/m 2/m 2/m", "P 4/M M M"}, {"R -3 m :R", "R -3 M:R"},
      {"r -3 m:r", "R -3 M:R"},        {"F 4/m -3 2/m", "F M -3 M"},   {"P 63/m 2/m 2/c", "P 63/M M C"}};
  cases.insert(cases.end(), others.begin(), others.end());
  for (const auto& c : cases) {
    const std::string& symbol = c.first;
    const std::string& table_symbol = c.second;
    SCOPED_TRACE(symbol);
    const auto row = std::find_if(sgt::Settings_Table.begin(), sgt::Settings_Table.end(),
                                  [&](const auto& r) { return vdl::Used(r.HM_Symbol) == table_symbol; });
    ASSERT_NE(row, sgt::Settings_Table.end()) << table_symbol;
    vdl::symmetry::Space_Group hall;
    // The reference is built from the Hall symbol in mode HAL, so it does not depend on how the
    // Hermann-Mauguin symbol under test is read.
    vdl::symmetry::Set_SpaceGroup(row->Hall_Symbol, hall, std::nullopt, std::nullopt, "HAL");
    // The builder reports through this shared flag and not through a return value, so it is read
    // before another call can change it.
    ASSERT_FALSE(vdl::symmetry::Err_Symmetry) << vdl::symmetry::Err_Symmetry_Mess;
    const std::string generators = Generator_List(hall);
    SCOPED_TRACE(generators + " k = " + std::to_string(k[0]) + " " + std::to_string(k[2]));
    lg::Little_Group alone, given;
    // The empty standard symbol makes the construction read the text by itself. In the second call
    // the flag true says that the text is a generator list.
    ASSERT_TRUE(lg::Set_Little_Group_Irreps(alone, Unit, k, "XX", symbol, false, "")) << alone.message;
    ASSERT_TRUE(lg::Set_Little_Group_Irreps(given, Unit, k, "XX", generators, true, "")) << given.message;
    // The analysis covers only operators that keep k, so two different groups could agree in it;
    // the multiplicities compare the groups as a whole.
    ASSERT_EQ(alone.space_group.General_Multiplicity, hall.General_Multiplicity);
    ASSERT_EQ(given.space_group.General_Multiplicity, hall.General_Multiplicity);
    Expect_Same_Analysis(alone, given, k);
  }
}

// At the zone centre the whole point group, at (1/2 0 1/2) the k test with
// the lattice's centring.
TEST_F(Symbol_Alone_Test, AtTheZoneCentre) { Check({0.0f, 0.0f, 0.0f}); }
// Here the centring decides. Inversion changes k by (1, 0, 1), whole numbers, but with the C
// centring (1/2, 1/2, 0) the product is 1/2, so k and -k are not equivalent there, while in a
// primitive lattice they are.
TEST_F(Symbol_Alone_Test, AtAZoneBoundary) { Check({0.5f, 0.0f, 0.5f}); }

TEST_F(Little_Group_Test, IdentityAloneAndRefusals) {
  lg::Little_Group g;
  ASSERT_TRUE(
      lg::Set_Little_Group_Irreps(g, Unit, {0.1f, 0.2f, 0.3f}, "GP", "P 4/m m m", false, "P 4/m m m"));
  // The components are nonzero, differ in size and none is a half, so no rotation of 4/mmm but the
  // identity keeps this k.
  ASSERT_EQ(g.operators.size(), 1u);
  ASSERT_EQ(g.irreps.size(), 1u);
  EXPECT_EQ(g.irreps[0].dim, 1);
  // The identity alone needs no generator, yet the construction must still deliver its one irrep
  // of dimension 1.
  EXPECT_EQ(g.num_generators, 0);

  lg::Little_Group bad;
  EXPECT_FALSE(lg::Set_Little_Group_Irreps(bad, Unit, {0, 0, 0}, "GM", "Q 9/z", false, ""));
  // The refusal has to quote the symbol, so that the user sees which input was not understood.
  EXPECT_NE(bad.message.find("Q 9/z"), std::string::npos) << bad.message;
  // Nine texts, the identity included, one more than Max_Generator_Texts. They describe a valid
  // group of 16 rotations, so it is their number that is refused and not the group.
  lg::Little_Group many;
  EXPECT_FALSE(lg::Set_Little_Group_Irreps(
      many, Unit, {0, 0, 0}, "GM", "x,y,z;-x,y,z;x,-y,z;x,y,-z;-x,-y,z;x,-y,-z;-x,y,-z;-x,-y,-z;y,x,z", true,
      ""));
  EXPECT_NE(many.message.find("at most 8"), std::string::npos) << many.message;
}

}  // namespace
