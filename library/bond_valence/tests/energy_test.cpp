// The oxide energy-landscape table and the Morse parameters of species pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "vdl/bond_valence/energy_tables.hpp"
#include "vdl/bond_valence/tables.hpp"

namespace vdl::bond_valence {
namespace {

// Scans the ion table for an exact, case-sensitive key and returns a pointer into that table, so
// the result lasts only until the table is released. An absent key or an empty table gives null.
const BV_Ion* Ion(const std::string& key) {
  for (const BV_Ion& row : BV_Ion_Table)
    if (key == row.Symb) return &row;
  return nullptr;
}

TEST(BondValenceEnergy, CationTableRowsAndRelations) {
  Set_BVEL_Cation_Table();
  // Ion() searches this second table; left empty, the O-2 lookup below would yield null and be
  // dereferenced.
  Set_BV_Ion_Table();
  ASSERT_EQ(BVEL_Cation_Table.size(), 132u);
  struct Row {
    int n;
    const char* symb;
    float cn, r0, rc, d0, rmin, alpha;
  };
  const Row rows[] = {{1, "H+1", 1.923f, 0.87045f, 4.0f, 1.8858f, 1.12768f, 2.188184f},
                      {2, "LI+1", 5.021f, 1.17096f, 5.5f, 0.98816f, 1.94001f, 1.937984f},
                      {9, "NH4+1", 3.467f, 2.0338f, 6.0f, 0.40537f, 2.45364f, 2.262443f},
                      {40, "FE+3", 5.733f, 1.7084f, 5.0f, 1.66681f, 1.86647f, 2.380952f},
                      {70, "RE+3", 6.0f, 2.2071f, 6.0f, 0.81067f, 2.33218f, 2.493766f},
                      {132, "W+6", 5.688f, 1.90641f, 5.0f, 1.84267f, 1.77713f, 2.493766f}};
  for (const Row& r : rows) {
    // Row numbers in the list count from 1, the table's elements from 0.
    const BVEL_Cation& t = BVEL_Cation_Table[r.n - 1];
    EXPECT_STREQ(t.Symb, r.symb);
    EXPECT_EQ(t.Av_Coord, r.cn);
    EXPECT_EQ(t.R0, r.r0);
    EXPECT_EQ(t.R_Cutoff, r.rc);
    EXPECT_EQ(t.D0, r.d0);
    EXPECT_EQ(t.Rmin, r.rmin);
    EXPECT_EQ(t.Alpha, r.alpha);
  }
  // Every row cites reference 33, has an allowed cut-off, and (but RE+3)
  // follows the Morse relations with its ions' data.
  const std::set<float> cutoffs = {4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 6.5f};
  const float sigma_o = Ion("O-2")->Softness;
  std::set<std::string> keys;
  for (const BVEL_Cation& t : BVEL_Cation_Table) {
    const std::string k = t.Symb;
    SCOPED_TRACE(k);
    EXPECT_TRUE(keys.insert(k).second);
    EXPECT_EQ(t.Ref, 33);
    EXPECT_TRUE(cutoffs.count(t.R_Cutoff));
    EXPECT_TRUE(t.Av_Coord >= 1.0f && t.Av_Coord <= 11.79f);
    EXPECT_TRUE(t.Alpha >= 1.74216f && t.Alpha <= 2.95858f);
    if (k == "RE+3") continue;
    // The two tables spell ammonium differently: NH4+1 here is NH+1 among the ions.
    const BV_Ion* ion = Ion(k == "NH4+1" ? "NH+1" : k);
    ASSERT_NE(ion, nullptr);
    const double b = 1.0 / t.Alpha;
    // LI+1 has principal number 1 in the ion table, but its D0 follows the relation with 2: 14.4 *
    // 0.516^2 / (sqrt(4) * 1.94001) = 0.98816.
    const double n = (k == "LI+1" || k == "B+3") ? 2.0 : ion->Principal_N;
    const double v = ion->Charge;
    // For LI+1, b is 0.516 and the softnesses are 0.02847 and 0.14752, so Rmin = 0.9457 * 1.17096
    // + 0.516 * ln(5.021) = 1.9400.
    const double rmin = (0.9185 + 0.2285 * std::fabs(ion->Softness - sigma_o)) * t.R0 -
                        b * std::log(v / t.Av_Coord);
    EXPECT_NEAR(t.Rmin, rmin, 1.5e-5);
    // Blocks 0 and 1 take the first form, higher blocks the second. FE+3 is in block 2 with n = 4
    // and b = 0.42: 14.4 * sqrt(6) * 0.1764 / (2 * 1.86647) = 1.6668.
    const double d0 = ion->Block <= 1 ? 14.4 * v * b * b / (std::sqrt(2.0 * n) * t.Rmin)
                                      : 14.4 * std::sqrt(2.0 * v) * b * b / (std::sqrt(n) * t.Rmin);
    EXPECT_NEAR(t.D0, d0, 2e-5 * d0);
  }
  Free_BVEL_Cation_Table();
  // A second release must leave an already empty table empty.
  Free_BVEL_Cation_Table();
  EXPECT_TRUE(BVEL_Cation_Table.empty());
}

// Builds a list of fully occupied sites, each labelled with its own symbol. The error state is
// cleared before the species are set, so an error seen afterwards comes from this list or from the
// table call under test.
Atom_Species_List Species(const std::vector<std::pair<const char*, float>>& atoms) {
  Atom_Species_List list;
  Allocate_Atom_Species_List(static_cast<int32_t>(atoms.size()), list);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    list.Atoms[i].Label = atoms[i].first;
    list.Atoms[i].Chem_Symbol = atoms[i].first;
    list.Atoms[i].Charge = atoms[i].second;
    list.Atoms[i].Occ = 1.0f;
    list.Atoms[i].Multiplicity = 1;
  }
  Init_Err_Bond_Valence();
  Set_Species_List(list);
  return list;
}

TEST(BondValenceEnergy, PlainModeCopiesTheOxideRow) {
  Atom_Species_List list = Species({{"Li", 1.0f}, {"O", -2.0f}});
  Set_BVEL_Table(list);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  const auto& t = BVEL_Pair_Table;
  // Cations are numbered before anions, so Li is 1 and O is 2; the pair must read the same in
  // either order.
  for (auto [i, j] : {std::pair{1, 2}, std::pair{2, 1}}) {
    EXPECT_EQ(t.Av_Coord(i, j), 5.021f);
    EXPECT_EQ(t.R0(i, j), 1.17096f);
    EXPECT_EQ(t.R_Cutoff(i, j), 5.5f);
    EXPECT_EQ(t.D0(i, j), 0.98816f);
    EXPECT_EQ(t.Rmin(i, j), 1.94001f);
    EXPECT_EQ(t.Alpha(i, j), 1.937984f);
    EXPECT_EQ(BV_Pair_Ref(i, j), 33);
  }
  EXPECT_TRUE(BVEL_Cation_Table.empty());
  Atom_Species_List fluoride = Species({{"Li", 1.0f}, {"F", -1.0f}});
  Set_BVEL_Table(fluoride);
  EXPECT_EQ(Err_Bond_Valence_Mess, " Anion not found on the internal list: F-1");
  // Ammonium's five-character key is never found; a lower-case key neither.
  Atom_Species_List missing = Species({{"Ti", 2.0f}, {"O", -2.0f}});
  Init_Err_Bond_Valence();
  Set_BVEL_Table(missing);
  EXPECT_EQ(Err_Bond_Valence_Mess, " Cation not found on the internal list: TI+2");
  Init_Err_Bond_Valence();
}

TEST(BondValenceEnergy, SoftModeDerivesTheMorseParameters) {
  Atom_Species_List list = Species({{"Mg", 2.0f}, {"O", -2.0f}});
  // The two empty arguments mean no user lines; the final true selects the soft parameters.
  Set_BVEL_Table(list, {}, {}, true);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  const auto& t = BVEL_Pair_Table;
  EXPECT_EQ(t.R0(1, 2), 1.484f);
  EXPECT_EQ(t.Av_Coord(2, 1), 5.897f);
  // Alpha is the inverse of b: 1.95312 = 1 / 0.512. Derived values get a tolerance, while R0 and
  // the coordination above are compared exactly.
  EXPECT_NEAR(t.Alpha(1, 2), 1.95312f, 1e-5);
  EXPECT_NEAR(t.Rmin(1, 2), 1.95628f, 1e-5);
  EXPECT_NEAR(t.D0(1, 2), 1.57552f, 1e-5);
  EXPECT_EQ(BV_Pair_Ref(1, 2), 33);
  EXPECT_TRUE(BVEL_Par_Table.empty() && BV_Ion_Table.empty());  // both released
  struct Case {
    std::vector<std::pair<const char*, float>> atoms;
    const char* message;
  };
  const Case cases[] = {
      {{{"Ag", 2.0f}, {"Cl", -1.0f}}, " Bond-Valence parameters not found for pair: AG+2-CL-1"},
      {{{"Li", 1.0f}, {"P", -3.0f}}, " Anion not found on the internal list: P-3"},
      {{{"Fe", 5.0f}, {"O", -2.0f}}, " Cation not found on the internal list: FE+5"},
  };
  for (const Case& c : cases) {
    Atom_Species_List l = Species(c.atoms);
    Set_BVEL_Table(l, {}, {}, true);
    EXPECT_TRUE(Err_Bond_Valence);
    EXPECT_EQ(Err_Bond_Valence_Mess, c.message);
  }
  Init_Err_Bond_Valence();
}

TEST(BondValenceEnergy, UserLines) {
  Atom_Species_List list = Species({{"Fe", 5.0f}, {"O", -2.0f}});
  // Two ions and five numbers: the sixth number, alpha, is missing, so the line is refused.
  const std::vector<std::string> seven = {"FE+5 O-2 4 1.7 5 1.5 1.9"};
  Set_BVEL_Table(list, 1, seven);
  EXPECT_EQ(Err_Bond_Valence_Mess, "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
  // The list is reused without another call of Species(), so the refusal has to be cleared here
  // before the next call is judged.
  Init_Err_Bond_Valence();
  // The numbers are coordination, R0, cut-off, D0, Rmin and alpha, in that order. The ions may
  // come in either order and in lower case, and a ninth word does no harm.
  const std::vector<std::string> nine = {"o-2 fe+5 4 1.7 5 1.5 1.9 2.1 ignored"};
  Set_BVEL_Table(list, 1, nine);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  const auto& t = BVEL_Pair_Table;
  EXPECT_EQ(t.Av_Coord(2, 1), 4.0f);
  EXPECT_EQ(t.R0(1, 2), 1.7f);
  EXPECT_EQ(t.R_Cutoff(1, 2), 5.0f);
  EXPECT_EQ(t.D0(1, 2), 1.5f);
  EXPECT_EQ(t.Rmin(1, 2), 1.9f);
  EXPECT_EQ(t.Alpha(1, 2), 2.1f);
  // Reference 0 marks values that were not taken from a table.
  EXPECT_EQ(BV_Pair_Ref(1, 2), 0);
  EXPECT_EQ(t.D0(1, 1), 0.0f);  // two cations: untouched
  Atom_Species_List empty;
  Set_BVEL_Table(empty);
  EXPECT_EQ(Err_Bond_Valence_Mess, " The number of different species is zero, tables cannot be set");
  Init_Err_Bond_Valence();
}

}  // namespace
}  // namespace vdl::bond_valence
