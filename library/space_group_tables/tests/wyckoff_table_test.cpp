#include "vdl/space_group_tables/wyckoff_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "test_support.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"

namespace sgt = vdl::space_group_tables;

namespace {

const sgt::Wyckoff_Row& Row(int n) { return sgt::Wyckoff_Table.at(n - 1); }

// The users' lookup: the first row whose 12 characters equal the first 12
// characters of the symbol, compared exactly; 0 when none.
int Lookup(std::string_view symbol) {
  std::string key = vdl::Padded(symbol, sgt::Wyckoff_Symbol_Length);
  for (int i = 0; i < sgt::Wyckoff_Rows; ++i)
    if (vdl::Padded(sgt::Wyckoff_Table[i].Symbol, sgt::Wyckoff_Symbol_Length) == key) return i + 1;
  return 0;
}

// Operators (centrings included) of the settings row with this H-M symbol.
const std::vector<sgt_test::Op>& Group_Of(const std::string& hm) {
  static std::map<std::string, std::vector<sgt_test::Op>> by_hm;
  if (by_hm.empty()) {
    sgt::Set_Settings_Table();
    std::map<std::string, std::vector<sgt_test::Op>> by_hall;
    for (auto& [hall, g] : sgt_test::Read_Hall_Operators()) by_hall[hall] = g.ops;
    for (const sgt::Space_Group_Setting& s : sgt::Settings_Table)
      if (!by_hm.count(s.HM_Symbol)) by_hm[s.HM_Symbol] = by_hall.at(s.Hall_Symbol);
  }
  return by_hm.at(hm);
}

sgt_test::Op Parse(const std::string& text) {
  sgt_test::Op op;
  EXPECT_TRUE(sgt_test::Parse_Op(text, op)) << text;
  return op;
}

// Multiplicity as the library counts it: the distinct triplets (translations
// modulo 1) that the operators make of the entry.
int Multiplicity(const std::vector<sgt_test::Op>& ops, const std::string& text) {
  sgt_test::Op s = Parse(text);
  std::set<sgt_test::Op> seen;
  for (const sgt_test::Op& g : ops) seen.insert(sgt_test::Multiply(g, s));
  return static_cast<int>(seen.size());
}

// Rank of the columns of m (3 x n, row-major with n columns), in doubles.
int Rank(std::vector<std::array<double, 4>> m, int n) {
  int rank = 0;
  for (int c = 0; c < n && rank < 3; ++c) {
    int piv = -1;
    for (int r = rank; r < 3; ++r)
      if (std::fabs(m[r][c]) > 1e-9 && (piv < 0 || std::fabs(m[r][c]) > std::fabs(m[piv][c]))) piv = r;
    if (piv < 0) continue;
    std::swap(m[rank], m[piv]);
    for (int r = 0; r < 3; ++r)
      if (r != rank) {
        double f = m[r][c] / m[rank][c];
        for (int k = 0; k < n; ++k) m[r][k] -= f * m[rank][k];
      }
    ++rank;
  }
  return rank;
}

// True when some operator maps the position of a onto a point of the
// position of b: the two entries name the same Wyckoff position.
bool Same_Position(const std::vector<sgt_test::Op>& ops, const std::string& a, const std::string& b) {
  sgt_test::Op sa = Parse(a), sb = Parse(b);
  const double p[3] = {0.0731, 0.1873, 0.2917};  // a point of b off every special place
  double q[3];
  for (int i = 0; i < 3; ++i) {
    q[i] = sb.t[i] / 24.0;
    for (int j = 0; j < 3; ++j) q[i] += sb.r[3 * i + j] * p[j];
  }
  for (const sgt_test::Op& g : ops) {
    sgt_test::Op f = sgt_test::Multiply(g, sa);
    std::vector<std::array<double, 4>> m(3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = f.r[3 * i + j];
    int r = Rank(m, 3);
    for (int n0 = -2; n0 <= 2; ++n0)
      for (int n1 = -2; n1 <= 2; ++n1)
        for (int n2 = -2; n2 <= 2; ++n2) {
          const int n[3] = {n0, n1, n2};
          for (int i = 0; i < 3; ++i) m[i][3] = q[i] - f.t[i] / 24.0 - n[i];
          if (Rank(m, 4) == r) return true;
        }
  }
  return false;
}

std::vector<std::string> Entries(const sgt::Wyckoff_Row& row) {
  return {row.Orbits.begin(), row.Orbits.begin() + row.Num_Orbits};
}

}  // namespace

TEST(WyckoffTable, BuildAllocatesOnceAndFreeReleases) {
  sgt::Free_Wyckoff_Table();
  sgt::Free_Wyckoff_Table();  // harmless when not allocated
  EXPECT_TRUE(sgt::Wyckoff_Table.empty());
  sgt::Set_Wyckoff_Table();
  ASSERT_EQ(sgt::Wyckoff_Table.size(), 273u);
  const std::vector<sgt::Wyckoff_Row> first = sgt::Wyckoff_Table;
  const sgt::Wyckoff_Row* storage = sgt::Wyckoff_Table.data();
  sgt::Wyckoff_Table[58].Orbits[25] = "X";  // a build rewrites every entry, blank ones too
  sgt::Wyckoff_Table[0].Orbits[0] = "X";
  sgt::Wyckoff_Table[0].Num_Orbits = 5;
  sgt::Set_Wyckoff_Table();
  EXPECT_EQ(sgt::Wyckoff_Table.data(), storage);
  sgt::Free_Wyckoff_Table();
  EXPECT_TRUE(sgt::Wyckoff_Table.empty());
  sgt::Set_Wyckoff_Table();
  ASSERT_EQ(sgt::Wyckoff_Table.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(sgt::Wyckoff_Table[i].Symbol, first[i].Symbol);
    EXPECT_EQ(sgt::Wyckoff_Table[i].Num_Orbits, first[i].Num_Orbits);
    EXPECT_EQ(sgt::Wyckoff_Table[i].Orbits, first[i].Orbits);
  }
  sgt::Wyckoff_Table.resize(3);  // a table cut by a caller is filled whole again
  sgt::Set_Wyckoff_Table();
  ASSERT_EQ(sgt::Wyckoff_Table.size(), 273u);
  EXPECT_EQ(Row(273).Symbol, "I A -3 D");
}

// The rows fixed by hand, entry by entry, with their
// multiplicities under the row's own group.
TEST(WyckoffTable, PrintedRowsExactly) {
  sgt::Set_Wyckoff_Table();
  auto rows = sgt_test::Read_Tsv("printed_wyckoff_rows.tsv");
  ASSERT_EQ(rows.size(), 33u);
  for (const auto& f : rows) {
    const sgt::Wyckoff_Row& row = Row(std::stoi(f[0]));
    SCOPED_TRACE(f[1]);
    EXPECT_EQ(row.Symbol, f[1]);
    EXPECT_EQ(row.Num_Orbits, std::stoi(f[2]));
    EXPECT_EQ(Entries(row), sgt_test::Split(f[3], ';'));
    std::vector<std::string> mult;
    for (const std::string& e : Entries(row))
      mult.push_back(std::to_string(Multiplicity(Group_Of(row.Symbol), e)));
    EXPECT_EQ(mult, sgt_test::Split(f[4], ','));
  }
}

// Symbols and counts of all rows, the totals, the blank tail of every row,
// and every symbol naming exactly one settings row.
TEST(WyckoffTable, RowNamesCountsAndSettings) {
  sgt::Set_Wyckoff_Table();
  sgt::Set_Settings_Table();
  auto names = sgt_test::Read_Tsv("printed_wyckoff_names.tsv");
  ASSERT_EQ(names.size(), 273u);
  int total = 0;
  std::set<std::string> symbols;
  for (int i = 1; i <= sgt::Wyckoff_Rows; ++i) {
    const sgt::Wyckoff_Row& row = Row(i);
    SCOPED_TRACE(row.Symbol);
    EXPECT_EQ(std::to_string(i), names[i - 1][0]);
    EXPECT_EQ(row.Symbol, names[i - 1][1]);
    EXPECT_EQ(row.Num_Orbits, std::stoi(names[i - 1][2]));
    EXPECT_LE(row.Symbol.size(), sgt::Wyckoff_Symbol_Length);
    for (int k = 0; k < sgt::Max_Orbits; ++k) EXPECT_EQ(row.Orbits[k].empty(), k >= row.Num_Orbits) << k + 1;
    total += row.Num_Orbits;
    EXPECT_TRUE(symbols.insert(row.Symbol).second);
    int settings = 0;
    for (const sgt::Space_Group_Setting& s : sgt::Settings_Table) settings += (s.HM_Symbol == row.Symbol);
    EXPECT_EQ(settings, 1);
  }
  EXPECT_EQ(total, 1783);
}

// Every entry in the triplet grammar: constants 0 or the listed fractions,
// parameter terms x y z -x -y 2x, the listed shifted terms, each parameter
// named after the component of its first occurrence.
TEST(WyckoffTable, EntriesKeepTheTripletGrammar) {
  sgt::Set_Wyckoff_Table();
  const std::string c = "(0|1/8|1/6|1/4|1/3|3/8|1/2|5/8|2/3|3/4|5/6|7/8)";
  const std::string t = "(x|y|z|-x|-y|2x|x\\+1/2|x\\+1/4|-x\\+1/2|y\\+1/2|y\\+1/4|-y\\+1/2|-y\\+1/4)";
  const std::regex comp("(" + c + "|" + t + ")");
  for (const sgt::Wyckoff_Row& row : sgt::Wyckoff_Table)
    for (const std::string& e : Entries(row)) {
      SCOPED_TRACE(row.Symbol + " " + e);
      EXPECT_LE(e.size(), sgt::Orbit_Text_Length);
      std::vector<std::string> parts = sgt_test::Split(e, ',');
      ASSERT_EQ(parts.size(), 3u);
      std::string seen;
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(parts[i], comp)) << parts[i];
        for (char v : parts[i])
          if (v >= 'x' && v <= 'z' && seen.find(v) == std::string::npos) {
            EXPECT_EQ(v, "xyz"[i]);
            seen += v;
          }
      }
    }
}

// Under the row's own group: one position per entry, never the same one
// twice, every entry special, multiplicities never decreasing; the
// multiplicities agree with spglib's for every entry, and spglib's letters
// agree with the entry order except where it letters the other cells, the
// other origin and the two 24-fold axes of P n -3 m otherwise.
TEST(WyckoffTable, PositionsAgainstTheGroupAndSpglib) {
  sgt::Set_Wyckoff_Table();
  auto ref = sgt_test::Read_Tsv("wyckoff_spglib.tsv");
  ASSERT_EQ(ref.size(), 273u);
  const std::set<std::string> other_letters = {
      "A 2/M",        "I 2/M",        "P 21/N",       "P 21/A",   "A 2/N",      "C C C A:1", "P 42/N N M:1",
      "P 42/N M C:1", "P 42/N C M:1", "I 41/A M D:1", "P N -3:1", "P N -3 M:1", "P N -3 M"};
  const std::vector<sgt_test::Op>& pmmm = Group_Of("P M M M");
  ASSERT_TRUE(Same_Position(pmmm, "x,1/2,0", "-x,1/2,0"));  // the check itself
  ASSERT_FALSE(Same_Position(pmmm, "0,0,z", "0,1/2,z"));
  std::set<std::string> differing;
  for (int i = 1; i <= sgt::Wyckoff_Rows; ++i) {
    const sgt::Wyckoff_Row& row = Row(i);
    SCOPED_TRACE(row.Symbol);
    ASSERT_EQ(ref[i - 1][1], row.Symbol);
    const std::vector<sgt_test::Op>& ops = Group_Of(row.Symbol);
    std::vector<std::string> entries = Entries(row);
    std::vector<std::string> mult;
    int last = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      int m = Multiplicity(ops, entries[k]);
      EXPECT_LT(m, static_cast<int>(ops.size())) << entries[k];
      EXPECT_GE(m, last) << entries[k];
      last = m;
      mult.push_back(std::to_string(m));
      for (std::size_t l = 0; l < k; ++l)
        EXPECT_FALSE(Same_Position(ops, entries[l], entries[k])) << entries[l] << " " << entries[k];
    }
    EXPECT_EQ(mult, sgt_test::Split(ref[i - 1][3], ','));
    if (ref[i - 1][2] != std::string("abcdefghijklmnopqrstuvwxyz").substr(0, entries.size()))
      differing.insert(row.Symbol);
  }
  EXPECT_EQ(differing, other_letters);
}

TEST(WyckoffTable, LookupByTwelveCharacters) {
  sgt::Set_Wyckoff_Table();
  EXPECT_EQ(Lookup("P 2/M"), 14);
  EXPECT_EQ(Lookup("P 1 2/M 1"), 0);  // full symbols have no row
  EXPECT_EQ(Lookup("p 2/m"), 0);      // case counts
  EXPECT_EQ(Lookup(" P 2/M"), 0);     // blanks count
  EXPECT_EQ(Lookup("R 3"), 176);
  EXPECT_EQ(Lookup("R 3:R"), 177);
  EXPECT_EQ(Lookup("P 42/N B C:1 and more"), 157);  // only 12 characters are compared
  EXPECT_EQ(Lookup("P 42/N B C"), 158);
  EXPECT_EQ(Row(Lookup("P 21 21 21")).Num_Orbits, 0);
  EXPECT_EQ(Row(Lookup("P M M M")).Num_Orbits, 26);
}

// Entries that the rows store as another triplet than the first one of the
// position, or whose place among the positions is fixed by hand.
TEST(WyckoffTable, EntriesFixedOneByOne) {
  sgt::Set_Wyckoff_Table();
  auto fixed = sgt_test::Read_Tsv("printed_wyckoff_entries.tsv");
  ASSERT_EQ(fixed.size(), 13u);
  for (const auto& f : fixed) {
    int row = Lookup(f[0]);
    ASSERT_NE(row, 0) << f[0];
    int k = std::stoi(f[1]);
    ASSERT_LE(k, Row(row).Num_Orbits) << f[0];
    EXPECT_EQ(Row(row).Orbits[k - 1], f[2]) << f[0] << " entry " << k;
  }
}
