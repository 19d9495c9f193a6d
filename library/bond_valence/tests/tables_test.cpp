// The built-in tables: builders and release routines, the rows the library
// documents, and the invariants the data must keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "vdl/bond_valence/tables.hpp"

namespace vdl::bond_valence {
namespace {

// Returns a pointer into the ion table, or null when no key matches exactly. The pointer must not
// be used after the table is released.
const BV_Ion* Ion(const std::string& key) {
  for (const BV_Ion& row : BV_Ion_Table)
    if (key == row.Symb) return &row;
  return nullptr;
}

TEST(BondValenceTables, BuildersRefillInPlaceAndReleaseIsIdempotent) {
  // Starting with a release makes the test independent of what an earlier test left in the table.
  Free_BV_Ion_Table();
  Free_BV_Ion_Table();  // twice: nothing happens
  EXPECT_TRUE(BV_Ion_Table.empty());
  Set_BV_Ion_Table();
  const BV_Ion* first = BV_Ion_Table.data();
  // Spoils one value so that the next build has to prove it rewrites rows; the radius must come
  // back as 0.37.
  BV_Ion_Table[0].Radius = 9.0f;
  Set_BV_Ion_Table();
  // Pointers into the table stay usable across a second build, which holds only if the builder
  // does not reallocate.
  EXPECT_EQ(BV_Ion_Table.data(), first);  // same storage, values rewritten
  EXPECT_EQ(BV_Ion_Table.size(), 183u);
  EXPECT_FLOAT_EQ(BV_Ion_Table[0].Radius, 0.37f);
  Set_BVS_Par_Table();
  Set_BVEL_Par_Table();
  EXPECT_EQ(BVS_Par_Table.size(), 246u);
  EXPECT_EQ(BVEL_Par_Table.size(), 168u);
  Free_BVS_Par_Table();
  Free_BVEL_Par_Table();
  EXPECT_TRUE(BVS_Par_Table.empty() && BVEL_Par_Table.empty());
}

TEST(BondValenceTables, IonTableRowsAndRules) {
  Set_BV_Ion_Table();
  struct Row {
    int n;
    const char* symb;
    int z, charge, nominal;
    float mass;
    int principal, group, block;
    float radius, softness;
  };
  const Row rows[] = {
      {1, "H+1", 1, 1, 1, 1.0079f, 1, 1, 0, 0.37f, 0.0f},
      {2, "HX+1", 1, 1, 1, 1.008f, 1, 1, 0, 0.37f, 0.0f},
      {3, "D+1", 1, 1, 1, 2.0141f, 1, 1, 0, 0.37f, 0.0f},
      {4, "LI+1", 3, 1, 1, 6.941f, 1, 1, 1, 1.31f, 0.02847f},
      {12, "O-2", 8, -2, -2, 15.9994f, 2, 6, 1, 1.33f, 0.14752f},
      {13, "OX-2", 8, -2, -2, 15.9994f, 2, 6, 1, 1.33f, 0.14752f},
      {29, "AR-0", 18, 0, 0, 39.948f, 3, 8, 1, 0.0f, 0.99999f},
      {51, "FE+3", 26, 3, 3, 55.845f, 4, 8, 2, 1.26f, 0.08271f},
      {125, "LA+3", 57, 3, 3, 138.906f, 6, 0, 3, 1.81f, 0.065f},
      {142, "LU+3", 71, 3, 3, 174.967f, 6, 3, 2, 1.61f, 0.0822f},
      {180, "TH+4", 90, 4, 4, 232.04f, 7, 0, 3, 1.66f, 0.069f},
      {182, "NH+1", -1, 1, 1, 18.04f, 4, 1, 0, 2.1f, 0.06993f},
      {183, "DU-1", -1, -1, -1, 1.0079f, 1, 1, 0, 0.0f, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.symb);
    // The expected rows are numbered from 1. Their floats are compared exactly, since both sides
    // should come from the same decimal literal.
    const BV_Ion& t = BV_Ion_Table[r.n - 1];
    EXPECT_STREQ(t.Symb, r.symb);
    EXPECT_EQ(t.Z, r.z);
    EXPECT_EQ(t.Charge, r.charge);
    EXPECT_EQ(t.Nominal_Oxidation, r.nominal);
    EXPECT_EQ(t.Mass, r.mass);
    EXPECT_EQ(t.Principal_N, r.principal);
    EXPECT_EQ(t.Group, r.group);
    EXPECT_EQ(t.Block, r.block);
    EXPECT_EQ(t.Radius, r.radius);
    EXPECT_EQ(t.Softness, r.softness);
  }
  // Keys unique and upper case; the charge is the key's signed digit; the
  // element's fields agree on all its rows; values in their ranges.
  std::set<std::string> keys;
  // Maps the letters of a key to the first row seen with them, against which later rows of that
  // element are compared. The pointers hold because the table is not rebuilt during the loop.
  std::map<std::string, const BV_Ion*> element;
  for (const BV_Ion& t : BV_Ion_Table) {
    const std::string k = t.Symb;
    SCOPED_TRACE(k);
    EXPECT_TRUE(keys.insert(k).second);
    const std::size_t p = k.find_first_of("+-");
    ASSERT_NE(p, std::string::npos);
    // A key is letters, one sign and one digit, so the sign is the last character but one: in FE+3
    // it is at index 2 of 4 characters.
    EXPECT_EQ(p + 2, k.size());
    for (std::size_t i = 0; i < p; ++i) EXPECT_TRUE(k[i] >= 'A' && k[i] <= 'Z');
    // O-2 gives -1 * 2 = -2. AR-0 gives 0, so a neutral atom also needs a sign in its key.
    EXPECT_EQ(t.Charge, (k[p] == '-' ? -1 : 1) * (k[p + 1] - '0'));
    const std::string e = k.substr(0, p);
    // Only fields that do not depend on the charge are compared; radius and softness may differ
    // between FE+2 and FE+3.
    if (element.count(e)) {
      const BV_Ion& f = *element[e];
      EXPECT_EQ(f.Z, t.Z);
      EXPECT_EQ(f.Nominal_Oxidation, t.Nominal_Oxidation);
      EXPECT_EQ(f.Principal_N, t.Principal_N);
      EXPECT_EQ(f.Group, t.Group);
      EXPECT_EQ(f.Block, t.Block);
    } else {
      element[e] = &t;
    }
    EXPECT_GE(t.Mass, 1.0079f);
    EXPECT_LE(t.Mass, 238.03f);
    // These three have no radius and carry zero, which the range check below would reject.
    if (k == "AR-0" || k == "KR-0" || k == "DU-1") {
      EXPECT_EQ(t.Radius, 0.0f);
    } else {
      EXPECT_GE(t.Radius, 0.37f);
      EXPECT_LE(t.Radius, 2.46f);
    }
    // The value 0.99999 lies outside the normal softness range and is allowed for these three
    // only. Other block 0 rows must have zero, except NH+1, which has a softness of its own.
    if (k == "AR-0" || k == "KR-0" || k == "TB+4")
      EXPECT_EQ(t.Softness, 0.99999f);
    else if (t.Block == 0 && k != "NH+1")
      EXPECT_EQ(t.Softness, 0.0f);
    else
      EXPECT_TRUE(t.Softness >= 0.00333f && t.Softness <= 0.32162f);
  }
  // Missing ions: iron has charges 2, 3 and 4 only; lower case finds nothing.
  EXPECT_EQ(Ion("FE+1"), nullptr);
  EXPECT_EQ(Ion("fe+3"), nullptr);
  EXPECT_NE(Ion("FE+4"), nullptr);
}

// d0 / B0 / reference of one pair of a BVS row.
void Expect_Pair(const BVS_Par& row, int k, float d0, float b0, int ref) {
  // The anion number k counts from 1, as BV_Anion_Index() does, while the row's arrays count from
  // 0.
  EXPECT_EQ(row.d0[k - 1], d0) << row.Symb << " anion " << k;
  EXPECT_EQ(row.B0[k - 1], b0) << row.Symb << " anion " << k;
  EXPECT_EQ(row.Ref[k - 1], ref) << row.Symb << " anion " << k;
}

TEST(BondValenceTables, BvsRowsAsDocumented) {
  Set_BVS_Par_Table();
  const auto& t = BVS_Par_Table;
  // Rows printed whole: the listed pairs and nothing else.
  struct Pair {
    int k;
    float d0, b0;
    int ref;
  };
  // The keys are row numbers counted from 1. Pairs left out of a row's list are expected to be
  // empty, so a row must be listed in full.
  const std::map<int, std::vector<Pair>> whole = {
      {1, {{1, 2.24f, 0.37f, 2}, {2, 2.13f, 0.37f, 2}, {3, 2.63f, 0.37f, 2}, {4, 2.75f, 0.40f, 16}}},
      {2, {{1, 1.842f, 0.37f, 1}, {2, 1.80f, 0.37f, 2}, {3, 2.09f, 0.37f, 2}, {6, 2.119f, 0.37f, 1}}},
      {38, {{1, 2.07f, 0.37f, 2}, {2, 1.95f, 0.37f, 2}, {3, 2.45f, 0.37f, 2}, {4, 2.55f, 0.40f, 16}}},
      {75, {{14, 2.55f, 0.37f, 5}}},
      {83, {{1, 0.569f, 0.94f, 5}, {2, 0.70779f, 0.558f, 34}}},
      {223, {{13, 2.08f, 0.37f, 5}}},
      {227, {{1, 2.051f, 0.519f, 18}, {2, 1.98f, 0.40f, 16}, {3, 2.42f, 0.40f, 16}, {9, 1.93f, 0.35f, 5}}},
  };
  // Matched to the map by position: the map iterates in ascending row number, so row 1 is AC+3,
  // row 38 is CF+3 and row 227 is U+6. A new row needs its symbol inserted at the same place.
  const char* symbols[] = {"AC+3", "AG+1", "CF+3", "GA+1", "H+1", "U+2", "U+6"};
  int s = 0;
  for (const auto& [n, pairs] : whole) {
    const BVS_Par& row = t[n - 1];
    EXPECT_STREQ(row.Symb, symbols[s++]);
    // Every anion is visited, so a stray value in an unlisted pair fails too. An empty pair still
    // has B0 = 0.37, with d0 and the reference at zero.
    for (int k = 1; k <= BV_Anion_Count; ++k) {
      auto it = std::find_if(pairs.begin(), pairs.end(), [k](const Pair& p) { return p.k == k; });
      if (it == pairs.end())
        Expect_Pair(row, k, 0.0f, 0.37f, 0);
      else
        Expect_Pair(row, k, it->d0, it->b0, it->ref);
    }
  }
  const float cs[] = {2.417f, 2.33f, 2.791f, 2.95f, 3.18f, 2.89f, 2.98f, 3.16f, 2.83f, 2.93f, 3.04f, 2.44f};
  const int cs_ref[] = {1, 2, 1, 2, 2, 2, 2, 2, 5, 2, 2, 2};
  const float zr[] = {1.928f, 1.846f, 2.33f, 2.48f, 2.69f, 2.41f, 2.53f, 2.67f, 2.11f, 2.52f, 2.57f, 1.79f};
  const int zr_ref[] = {1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int k = 1; k <= 12; ++k) {
    // Direct indices count from 0: t[55] is row 56. Only the first twelve anions of these two rows
    // are compared.
    Expect_Pair(t[55], k, cs[k - 1], 0.37f, cs_ref[k - 1]);
    Expect_Pair(t[245], k, zr[k - 1], 0.37f, zr_ref[k - 1]);
  }
  EXPECT_STREQ(t[55].Symb, "CS+1");
  EXPECT_STREQ(t[245].Symb, "ZR+4");
  // Single pairs of other rows.
  EXPECT_STREQ(t[70].Symb, "FE+3");
  Expect_Pair(t[70], 1, 1.759f, 0.37f, 1);
  EXPECT_STREQ(t[73].Symb, "FE+9");
  Expect_Pair(t[73], 1, 1.74f, 0.38f, 15);
  Free_BVS_Par_Table();
}

TEST(BondValenceTables, BvsInvariants) {
  Set_BVS_Par_Table();
  std::set<std::string> no_pair;
  for (std::size_t r = 0; r < BVS_Par_Table.size(); ++r) {
    const BVS_Par& row = BVS_Par_Table[r];
    // Strictly increasing symbols prove both the order and the absence of duplicates in one
    // comparison.
    if (r > 0) {
      EXPECT_LT(std::string(BVS_Par_Table[r - 1].Symb), std::string(row.Symb));  // ordered, unique
    }
    int pairs = 0;
    for (int k = 0; k < BV_Anion_Count; ++k) {
      // A zero d0 is what marks a pair without parameters; B0 cannot serve for that, because it
      // keeps 0.37 there.
      if (row.d0[k] == 0.0f) {
        EXPECT_EQ(row.B0[k], 0.37f) << row.Symb;
        EXPECT_EQ(row.Ref[k], 0) << row.Symb;
        continue;
      }
      ++pairs;
      EXPECT_NE(row.Ref[k], 0) << row.Symb;
      EXPECT_GE(row.d0[k], 0.569f) << row.Symb;
      EXPECT_LE(row.d0[k], 3.18f) << row.Symb;
    }
    // Symbols are collected instead of failing at once, so the final check can name the first
    // offender.
    if (pairs == 0) no_pair.insert(row.Symb);
  }
  // Every cation has parameters: those of the accumulated table, else
  // those of the element parameters r, c.
  EXPECT_TRUE(no_pair.empty()) << *no_pair.begin();
  Free_BVS_Par_Table();
}

// The rows the library prints whole, and the printed pairs of other rows:
// they keep their values whatever the accumulated table holds.
bool Printed(const std::string& cation, const std::string& anion) {
  static const std::set<std::string> rows = {"AC+3", "AG+1", "CF+3", "CS+1", "GA+1",
                                             "H+1",  "U+2",  "U+6",  "ZR+4"};
  static const std::set<std::pair<std::string, std::string>> pairs = {
      {"FE+3", "O-2"}, {"FE+9", "O-2"}, {"CR+9", "O-2"}, {"V+9", "O-2"},
      {"MO+9", "O-2"}, {"CO+9", "O-2"}, {"PB+2", "O-2"}};
  // A cation in the first set matches whatever the anion, which exempts its whole row; the second
  // set exempts single pairs.
  return rows.count(cation) > 0 || pairs.count({cation, anion}) > 0;
}

TEST(BondValenceTables, BvsPairsAreThoseOfTheAccumulatedTable) {
  // The selected line of every pair of the accumulated table
  // (tools/bond_valence/make_table_sums.py): its d0, B0 and reference, the
  // references a to ag in rows 1 to 32 and the later ones from row 36 on.
  Set_BVS_Par_Table();
  // Holds pointers into the parameter table, so it must not be used after the release at the end
  // of the test.
  std::map<std::string, const BVS_Par*> row_of;
  for (const BVS_Par& row : BVS_Par_Table) row_of.emplace(row.Symb, &row);
  // No separate check that the file opens is needed: an unreadable file gives no lines, and the
  // count of checked pairs below then fails.
  std::ifstream in(std::string(QS_TEST_DATA) + "/accumulated_pairs.txt");
  std::set<std::pair<std::string, int>> given;
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string cation, anion, id;
    float d0 = 0.0f, b0 = 0.0f;
    int place = 0;
    w >> cation >> anion >> d0 >> b0 >> id >> place;
    const int k = BV_Anion_Index(anion);
    if (row_of.count(cation) == 0 || k == 0) continue;  // a pair the table has no place for
    // Remembers each pair the file supplies, printed ones included, so that the second loop can
    // tell which remaining values must be extrapolated.
    given.insert({cation, k});
    if (Printed(cation, anion)) continue;
    SCOPED_TRACE(line);
    // The three soft sources occupy references 33 to 35, so later places shift by three: place 32
    // stays 32, place 33 becomes 36.
    Expect_Pair(*row_of[cation], k, d0, b0, place <= 32 ? place : place + 3);
    ++checked;
  }
  // Guards against a truncated or misread file, with which the loop would pass after comparing
  // little or nothing.
  EXPECT_GT(checked, 1200);
  // The pairs the table does not give: d0 of the element parameters, cited
  // as extrapolated.
  for (const BVS_Par& row : BVS_Par_Table) {
    if (Printed(row.Symb, "")) continue;
    for (int k = 1; k <= BV_Anion_Count; ++k) {
      // Three kinds of pair are left out: those the file gave, those without parameters and those
      // printed one by one. What remains has to come from the element parameters.
      if (given.count({row.Symb, k}) > 0 || row.d0[k - 1] == 0.0f ||
          Printed(row.Symb, std::string(BV_Anions[k - 1])))
        continue;
      // Reference 2 is the entry whose text ends in "(extrapolated)".
      EXPECT_EQ(row.Ref[k - 1], 2) << row.Symb << " anion " << k;
      EXPECT_EQ(row.B0[k - 1], 0.37f) << row.Symb << " anion " << k;
    }
  }
  // The measured parameters the sums of real oxides need.
  EXPECT_EQ(row_of["SI+4"]->d0[0], 1.624f);
  EXPECT_EQ(row_of["MG+2"]->d0[0], 1.693f);
  EXPECT_EQ(row_of["ZN+2"]->d0[0], 1.704f);
  EXPECT_EQ(row_of["AL+3"]->d0[0], 1.620f);
  EXPECT_EQ(row_of["TI+4"]->Ref[0], 1);
  Free_BVS_Par_Table();
}

TEST(BondValenceTables, BvelRowsAndInvariants) {
  Set_BVEL_Par_Table();
  // Needed for the membership check below: every cation with soft parameters must also be in the
  // ion table.
  Set_BV_Ion_Table();
  const auto& t = BVEL_Par_Table;
  EXPECT_STREQ(t[0].Symb, "AG+1");
  const float ag_r0[] = {1.78239f, 1.58298f, 1.98819f, 2.03699f, 2.08036f, 2.11006f, 2.17409f, 2.34487f};
  // The last two coordinations are zero although their R0 is not, so a zero coordination does not
  // mean an empty pair.
  const float ag_cn[] = {4.438f, 9.0f, 5.667f, 5.0f, 4.692f, 3.308f, 0.0f, 0.0f};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(t[0].R0[k], ag_r0[k]);
    EXPECT_EQ(t[0].Av_Coord[k], ag_cn[k]);
    // The oxide parameters cite source 33, those of the other seven anions source 34.
    EXPECT_EQ(t[0].Ref[k], k == 0 ? 33 : 34);
  }
  EXPECT_EQ(t[0].R0[8], 0.0f);
  EXPECT_STREQ(t[167].Symb, "ZR+4");
  EXPECT_EQ(t[167].R0[0], 1.84505f);
  EXPECT_STREQ(t[54].Symb, "HX+1");
  EXPECT_EQ(t[54].R0[1], 0.66653f);
  const std::set<float> cutoffs = {4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f};
  for (std::size_t r = 0; r < t.size(); ++r) {
    const BVEL_Par& row = t[r];
    SCOPED_TRACE(row.Symb);
    if (r > 0) {
      EXPECT_LT(std::string(t[r - 1].Symb), std::string(row.Symb));
    }
    bool in_ion_table = false;
    for (const BV_Ion& ion : BV_Ion_Table) in_ion_table |= std::string(ion.Symb) == row.Symb;
    EXPECT_TRUE(in_ion_table);
    int pairs = 0;
    for (int k = 0; k < BV_Anion_Count; ++k) {
      // R0 alone decides whether a pair is present. An empty pair has B0 = 0 here, unlike the 0.37
      // kept by the other parameter table.
      if (row.R0[k] == 0.0f) {
        EXPECT_EQ(row.B0[k] + row.Av_Coord[k] + row.R_Cutoff[k], 0.0f);
        EXPECT_EQ(row.Ref[k], 0);
        continue;
      }
      ++pairs;
      EXPECT_LT(k, 9);  // only the first nine anions carry soft parameters
      EXPECT_GT(row.B0[k], 0.0f);
      EXPECT_TRUE(cutoffs.count(row.R_Cutoff[k]));
      // References 33 to 35 are reserved for the soft sources.
      EXPECT_TRUE(row.Ref[k] >= 33 && row.Ref[k] <= 35);
      EXPECT_TRUE(row.R0[k] >= 0.66653f && row.R0[k] <= 2.82304f);
    }
    EXPECT_GT(pairs, 0);
  }
  Free_BVEL_Par_Table();
}

TEST(BondValenceTables, AnionsAndReferences) {
  EXPECT_EQ(BV_Anion_Index("O-2"), 1);
  EXPECT_EQ(BV_Anion_Index("SE-1"), 14);
  // Zero means the anion is not listed, which is why valid numbers start at 1.
  EXPECT_EQ(BV_Anion_Index("BR-2"), 0);
  // Entry 0 is what the zero reference of an empty pair points to, so it must stay in first place.
  EXPECT_EQ(BV_References[0], "Unknown");
  for (std::string_view r : BV_References) EXPECT_LE(r.size(), 80u);
  EXPECT_TRUE(BV_References[1].ends_with("(empirical)"));
  EXPECT_TRUE(BV_References[2].ends_with("(extrapolated)"));
  EXPECT_TRUE(BV_References[3].ends_with("(includes second neighbours)"));
  // The accumulated table's references in its order, the soft sources
  // between its 32nd and 33rd.
  EXPECT_EQ(BV_References.size(), 63u);
  // The 63 entries are the unknown one, 32 accumulated references, 3 soft sources and 27 later
  // references. Tables store these positions as numbers, so inserting or moving an entry would
  // change what existing rows cite.
  EXPECT_TRUE(BV_References[5].starts_with("I.D.Brown Private communication"));
  EXPECT_TRUE(BV_References[32].starts_with("Hu & Zhou (2004)"));
  EXPECT_TRUE(BV_References[34].starts_with("H. Chen and S. Adams"));
  EXPECT_TRUE(BV_References[36].starts_with("Trzesowska, Kruszynski & Bartczak (2005)"));
  EXPECT_TRUE(BV_References[62].starts_with("Brown (2009)"));
}

}  // namespace
}  // namespace vdl::bond_valence
