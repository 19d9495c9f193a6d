// The species list and the pair tables built from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/species.hpp"
#include "vdl/bond_valence/tables.hpp"

namespace vdl::bond_valence {
namespace {

struct Site {
  const char* label;
  const char* symbol;
  float charge;
  float occ = 1.0f;
  int mult = 1;
};

Atom_Species_List Make_List(const std::vector<Site>& sites) {
  Atom_Species_List list;
  Allocate_Atom_Species_List(static_cast<int32_t>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    atoms::Atom& a = list.Atoms[i];
    a.Label = sites[i].label;
    a.Chem_Symbol = sites[i].symbol;
    a.Charge = sites[i].charge;
    a.Occ = sites[i].occ;
    a.Multiplicity = sites[i].mult;
  }
  return list;
}

TEST(BondValenceSpecies, SpeciesOrderIndicesAndRadii) {
  Init_Err_Bond_Valence();
  Atom_Species_List list = Make_List({{"Fe1", "Fe", 3.0f},
                                      {"O1", "O", -2.0f},
                                      {"O2", "O", -2.0f},
                                      {"Na1", "Na", 1.0f},
                                      {"Cl1", "Cl", -1.0f}});
  Set_Species_List(list);
  ASSERT_FALSE(Err_Bond_Valence);
  EXPECT_EQ(list.Species, (std::vector<std::string>{"FE+3", "NA+1", "CL-1", "O-2"}));
  EXPECT_EQ(list.Num_Cations, 2);
  EXPECT_EQ(list.Num_Anions, 2);
  EXPECT_EQ(list.Num_Species, 4);
  const int expected[] = {1, 4, 4, 2, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Atoms[i].Aux_Index[0], expected[i]) << i;
  EXPECT_FLOAT_EQ(list.Radii[3], 1.40f);  // anions from the module's own table
  EXPECT_FLOAT_EQ(list.Radii[2], 1.67f);
  EXPECT_GT(list.Radii[0], 0.01f);  // the element table's ionic radius
  // Both options: the ion table's radii (built on first need).
  Free_BV_Ion_Table();
  Set_Species_List(list, {}, {}, true, true);
  EXPECT_FALSE(BV_Ion_Table.empty());
  EXPECT_FLOAT_EQ(list.Radii[0], 1.26f);  // FE+3
  EXPECT_FLOAT_EQ(list.Radii[3], 1.33f);  // O-2
}

TEST(BondValenceSpecies, ChargesRoundHalfAwayAndZeroIsRefused) {
  EXPECT_EQ(Species_Charge(2.5f), 3);
  EXPECT_EQ(Species_Charge(-2.5f), -3);
  EXPECT_EQ(Species_Charge(0.4f), 0);
  Init_Err_Bond_Valence();
  Atom_Species_List list = Make_List({{"Fe1", "Fe", 2.0f}, {"Fe2", "Fe", 3.0f}, {"X1", "O", 0.4f}});
  Set_Species_List(list);
  ASSERT_TRUE(Err_Bond_Valence);
  EXPECT_EQ(Err_Bond_Valence_Mess, " The Atom X1                  has not charge");
  EXPECT_EQ(list.Num_Species, 0);  // counts keep their former values
  Init_Err_Bond_Valence();
  Atom_Species_List two = Make_List({{"Fe1", "Fe", 2.0f}, {"Fe2", "Fe", 3.0f}});
  Set_Species_List(two);
  EXPECT_EQ(two.Species, (std::vector<std::string>{"FE+2", "FE+3"}));
  // A charge of two digits has no species symbol.
  Atom_Species_List big = Make_List({{"Os1", "Os", 10.0f}});
  Set_Species_List(big);
  EXPECT_TRUE(Err_Bond_Valence);
  Init_Err_Bond_Valence();
}

TEST(BondValenceSpecies, NormalisedOccupancies) {
  Atom_Species_List list = Make_List({{"A1", "Na", 1.0f, 0.5f, 4}, {"A2", "Cl", -1.0f, 0.25f, 4}});
  list.Atoms[1].Occ_Sigma = 0.01f;
  Set_Species_List(list, 8);
  EXPECT_FLOAT_EQ(list.Atoms[0].Free_Values[0], 1.0f);
  EXPECT_FLOAT_EQ(list.Atoms[1].Free_Values[0], 0.5f);
  EXPECT_FLOAT_EQ(list.Atoms[1].Free_Values[1], 0.02f);
  EXPECT_FLOAT_EQ(list.N_Atoms_UCell, 6.0f);
  Set_Species_List(list, {}, 10.0f);
  EXPECT_FLOAT_EQ(list.Atoms[1].Free_Values[0], 0.25f);
  EXPECT_FLOAT_EQ(list.N_Atoms_UCell, 3.0f);
  EXPECT_FLOAT_EQ(list.Tolerance, 10.0f);
  Deallocate_Atom_Species_List(list);
  Allocate_Atom_Species_List(3, list);
  EXPECT_EQ(list.Atoms.size(), 3u);
  EXPECT_FLOAT_EQ(list.Tolerance, 20.0f);
}

TEST(BondValencePairs, TableValuesBothOrders) {
  Init_Err_Bond_Valence();
  Atom_Species_List list = Make_List(
      {{"Fe1", "Fe", 3.0f}, {"Ag1", "Ag", 1.0f}, {"O1", "O", -2.0f}, {"I1", "I", -1.0f}});
  Set_Species_List(list);
  Set_BVS_Table(list);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  // Species: AG+1, FE+3, I-1, O-2.
  const auto& t = BVS_Pair_Table;
  EXPECT_FLOAT_EQ(t.d0(2, 4), 1.759f);
  EXPECT_FLOAT_EQ(t.d0(4, 2), 1.759f);
  EXPECT_FLOAT_EQ(t.B0(2, 4), 0.37f);
  EXPECT_EQ(BV_Pair_Ref(4, 2), 1);
  EXPECT_FLOAT_EQ(t.d0(1, 3), 0.0f);  // AG+1 with I-1: no parameter, no error
  EXPECT_EQ(BV_Pair_Ref(1, 3), 0);
  EXPECT_FLOAT_EQ(t.d0(1, 2), 0.0f);  // two cations keep the initial values
  EXPECT_FLOAT_EQ(t.B0(3, 4), 0.37f);
  EXPECT_TRUE(BVS_Par_Table.empty());  // released at the normal end
  // Soft parameters first: AG+1 O-2 from the soft table, N-3 pairs empty.
  Set_BVS_Table(list, {}, {}, true);
  EXPECT_FLOAT_EQ(t.d0(1, 4), 1.78239f);
  EXPECT_FLOAT_EQ(t.B0(1, 4), 0.394f);
  EXPECT_EQ(BV_Pair_Ref(1, 4), 33);
  EXPECT_TRUE(BVEL_Par_Table.empty());
}

TEST(BondValencePairs, Failures) {
  struct Case {
    std::vector<Site> sites;
    std::vector<std::string> user;
    bool with_user;
    const char* message;
  };
  const Case cases[] = {
      {{{"Br1", "Br", -2.0f}, {"Fe1", "Fe", 3.0f}}, {}, false, " Anion not found on the internal list: BR-2"},
      {{{"X1", "Fe", 5.0f}, {"O1", "O", -2.0f}}, {}, false, " Cation not found on the internal list: FE+5"},
      {{{"X1", "Fe", 5.0f}, {"O1", "O", -2.0f}},
       {"fe+5"},
       true,
       "Cation-Anion D0,b parameters must be provided"},
      {{{"X1", "Fe", 5.0f}, {"O1", "O", -2.0f}},
       {"FE+5 F-1 2.0"},
       true,
       "The given Cation or Anion cannot be found in the atom list"},
      {{{"X1", "Fe", 5.0f}, {"O1", "O", -2.0f}, {"F1", "F", -1.0f}},
       {"O-2 F-1 2.0"},
       true,
       "One of the given cations is not found in the atom list"},
  };
  for (const Case& c : cases) {
    Init_Err_Bond_Valence();
    Atom_Species_List list = Make_List(c.sites);
    Set_Species_List(list);
    if (c.with_user)
      Set_BVS_Table(list, static_cast<int32_t>(c.user.size()), c.user);
    else
      Set_BVS_Table(list);
    EXPECT_TRUE(Err_Bond_Valence) << c.message;
    EXPECT_EQ(Err_Bond_Valence_Mess, c.message);
  }
  Init_Err_Bond_Valence();
  Atom_Species_List empty;
  Set_BVS_Table(empty);
  EXPECT_EQ(Err_Bond_Valence_Mess, " The number of different species is zero, tables cannot be set");
  Init_Err_Bond_Valence();
}

TEST(BondValencePairs, UserLines) {
  Init_Err_Bond_Valence();
  Atom_Species_List list = Make_List({{"X1", "Fe", 5.0f}, {"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
  Set_Species_List(list);  // FE+3, FE+5, O-2
  // FE+5 has no row; user lines that do not name it leave its pairs at the
  // initial values, without an error.
  const std::vector<std::string> none = {"fe+3 o-2 1.80"};
  Set_BVS_Table(list, 1, none);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  EXPECT_FLOAT_EQ(BVS_Pair_Table.d0(2, 3), 0.0f);
  EXPECT_FLOAT_EQ(BVS_Pair_Table.B0(2, 3), 0.37f);
  // The lines are applied when FE+5 is met, after FE+3 took its row's
  // value: the user's value stands.
  EXPECT_FLOAT_EQ(BVS_Pair_Table.d0(1, 3), 1.80f);
  const std::vector<std::string> lines = {"", "o-2 fe+3 1.80 0.40", "FE+5 O-2 2.1234567890123 0.35"};
  Set_BVS_User_Pars(list, 3, lines);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  EXPECT_FLOAT_EQ(BVS_Pair_Table.d0(3, 1), 1.80f);
  EXPECT_FLOAT_EQ(BVS_Pair_Table.B0(1, 3), 0.40f);
  EXPECT_EQ(BV_Pair_Ref(1, 3), 0);
  EXPECT_FLOAT_EQ(BVS_Pair_Table.d0(2, 3), 2.123456f);  // the first ten characters
  // Two cations are accepted; a value that is not a number is refused.
  const std::vector<std::string> more = {"FE+5 FE+3 3.0", "FE+5 O-2 abc"};
  Set_BVS_User_Pars(list, 2, more);
  EXPECT_FLOAT_EQ(BVS_Pair_Table.d0(1, 2), 3.0f);
  EXPECT_TRUE(Err_Bond_Valence);
  Init_Err_Bond_Valence();
}

}  // namespace
}  // namespace vdl::bond_valence
