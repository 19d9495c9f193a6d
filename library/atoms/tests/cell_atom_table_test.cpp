/*
 * Exercises the table of all atoms in a cell: its sizing, its filling from an atom list by
 * symmetry, the copies between table and list, and the matching of species pairs. The filling test
 * runs as a chain, since the table filled first is later changed, copied to a list and written
 * back from it. P -1 keeps the numbers small, as a general position there has just two images.
 */
#include "vdl/atoms/cell_atom_table.hpp"

#include <gtest/gtest.h>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::atoms;
using symmetry_testing::Group;

Atom_List One(const std::string& label, Vec3R x) {
  Atom_List list;
  Allocate_Atom_List(1, list);
  list.Atoms[0].Label = label;
  list.Atoms[0].Coords = x;
  list.Atoms[0].Charge = 2.0f;
  list.Atoms[0].Moment = 1.5f;
  return list;
}

TEST(CellAtomTable, AllocationSizesAnew) {
  Cell_Atom_Table t;
  Allocate_Cell_Atom_Table(2, 4, 5.5f, t);
  // 2 atoms times 4 operators. The neighbour capacity need not equal this product: it is 93 here
  // but 480 = 10 * 48 below.
  EXPECT_EQ(t.N_Atoms, 8);
  EXPECT_EQ(t.Neighbour_Capacity, 93);
  Allocate_Cell_Atom_Table(10, 48, 5.5f, t);
  EXPECT_EQ(t.Neighbour_Capacity, 480);
  EXPECT_EQ(t.Labels.size(), 480u);  // a second call sizes the table anew
  Allocate_Cell_Atom_Table(1, 2, 5.5f, t);
  EXPECT_EQ(t.Labels.size(), 2u);
}

TEST(CellAtomTable, FillListingAndCopies) {
  Atom_List list = One("Fe1", {-0.1f, 0.2f, 0.3f});
  Cell_Atom_Table t;
  Allocate_Cell_Atom_Table(1, 2, 3.0f, t);
  const auto lines = fixture::Capture(
      [&](int unit) { Fill_Cell_Atom_Table(unit, true, false, Group("P -1"), list, t); });
  ASSERT_EQ(t.N_Atoms, 2);
  EXPECT_EQ(t.Labels[0], "Fe1_1");
  EXPECT_EQ(t.Labels[1], "Fe1_2");
  EXPECT_EQ(t.Coords[0], (Vec3R{-0.1f, 0.2f, 0.3f}));  // the first row keeps the atom's position
  // The inversion turns (-0.1, 0.2, 0.3) into (0.1, -0.2, -0.3), and reduction to the cell makes
  // the second coordinate 0.8.
  EXPECT_NEAR(t.Coords[1][0], 0.1f, 1e-6);
  EXPECT_NEAR(t.Coords[1][1], 0.8f, 1e-6);
  // Filling also writes to the input list: the multiplicity was 0 after allocation.
  EXPECT_EQ(list.Atoms[0].Multiplicity, 2);
  EXPECT_EQ(lines[1], "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
  EXPECT_EQ(lines[5], " => Equivalent positions of atom: Fe1  ");
  EXPECT_EQ(lines[6], "       Fe1_1    -0.10000   0.20000   0.30000   M =  1.500 Q =  2.000");

  // No room for the second image: reported, the first row kept.
  Cell_Atom_Table small;
  Allocate_Cell_Atom_Table(1, 1, 3.0f, small);
  // The error flag is shared by the module, so it is cleared first to tie the check below to this
  // call.
  Init_Err_Atoms();
  Fill_Cell_Atom_Table(6, false, true, Group("P -1"), list, small);
  EXPECT_TRUE(Err_Atoms);
  EXPECT_EQ(small.N_Atoms, 1);

  Atom_List back;
  Allocate_Atom_List(2, back);
  t.Free_Values[1][9] = 7.0f;
  Cell_Atom_Table_To_List(t, back);
  EXPECT_EQ(back.Atoms[1].Label, "Fe1_2");
  // One sets neither Chem_Symbol nor Occ, so "Fe" and 1.0 are supplied on the way through the
  // table.
  EXPECT_EQ(back.Atoms[1].Chem_Symbol, "Fe");
  EXPECT_EQ(back.Atoms[1].Occ, 1.0f);
  EXPECT_EQ(back.Atoms[1].Free_Values[9], 7.0f);
  EXPECT_EQ(back.Atoms[1].Charge, 2.0f);
  back.Atoms[0].Label = "O_9";
  Atom_List_To_Cell_Atom_Table(back, t);
  EXPECT_EQ(t.Labels[0], "O_9");
}

TEST(CellAtomTable, SpeciesPairs) {
  EXPECT_TRUE(Same_Species_Pair("Fe_1", "O_3", {"O", "Fe"}));
  EXPECT_TRUE(Same_Species_Pair("Fe_1", "O_3", {"Fe", "O"}));
  // The text before the underscore must match in full: "Fe1" is not "Fe", and "Oxygen" is not
  // "Oxyg". An empty text, as in "_1", is accepted.
  EXPECT_FALSE(Same_Species_Pair("Fe1", "O_3", {"Fe", "O"}));
  EXPECT_FALSE(Same_Species_Pair("Oxygen_1", "O_3", {"Oxyg", "O"}));
  EXPECT_TRUE(Same_Species_Pair("_1", "O_3", {"Fe", "O"}));
  // Without an underscore the whole name counts, cut to four characters.
  EXPECT_EQ(Species_Pair_Text("Fe_1", "Oxygen"), (Species_Pair{"Fe", "Oxyg"}));
}

}  // namespace
