/*
 * Checks the atom listings as exact text: a writer runs under Capture, which hands it a unit
 * number and returns the written lines, and these are compared by index, so one added line shifts
 * the expectations after it. The atom tables share the pair built by Two_Atoms, one isotropic with
 * many defaults left in place and one anisotropic. The conventional-cell test also checks the
 * filled result, where symmetry images that coincide must be merged before they are counted and
 * labelled.
 */
#include "vdl/atoms/listings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace vdl::atoms;
using fixture::Capture;

Atom_List Two_Atoms() {
  Atom_List list;
  Allocate_Atom_List(2, list);
  Atom& a = list.Atoms[0];
  a.Label = "Fe1";
  a.Chem_Symbol = "Fe";
  a.Coords = {0.1f, 0.2f, 0.3f};
  a.Biso = 0.5f;
  a.Occ = 1.0f;
  a.Multiplicity = 4;
  Atom& b = list.Atoms[1];
  // The label has 14 characters and would fill columns 5 to 18. The symbol, O and a blank, covers
  // columns 16 and 17, so the final 1 stays visible and the line reads O_long_labeO 1.
  b.Label = "O_long_label_1";
  b.Chem_Symbol = "O";
  b.Coords = {-0.25f, 0.5f, 0.0f};
  b.Occ = 0.5f;
  b.Multiplicity = 2;
  b.Active = false;
  b.Charge = -2.0f;
  b.Info = "from map";
  b.Thermal_Kind = "aniso";
  b.ADP_Kind = "u_ij";
  b.U = {0.01f, 0.02f, 0.04f, 0.0f, 0.0f, 0.0f};
  return list;
}

TEST(AtomListing, EmptyList) {
  EXPECT_EQ(Capture([](int u) { Write_Atom_List(Atom_List{}, 0, u); }),
            (std::vector<std::string>{"", "  => No atoms provided!", ""}));
}

TEST(AtomListing, AtomTablesOfBothLevels) {
  const Atom_List list = Two_Atoms();
  const auto l0 = Capture([&](int u) { Write_Atom_List(list, std::nullopt, u); });
  ASSERT_GE(l0.size(), 8u);
  EXPECT_EQ(l0[1], "        Atoms information:");
  EXPECT_EQ(l0[4], "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
  EXPECT_EQ(l0[5], "    " + std::string(75, '='));
  EXPECT_EQ(l0[6], "    Fe1        Fe       0.1000    0.2000    0.3000    0.5000    1.0000        4  None");
  // A long label is overwritten by the symbol from column 16.
  EXPECT_EQ(l0[7],
            "    O_long_labeO 1     -0.2500    0.5000    0.0000    0.0000    0.5000        2  from map");

  const auto l1 = Capture([&](int u) { Write_Atom_List(list, 1, u); });
  ASSERT_GE(l1.size(), 8u);
  EXPECT_EQ(l1[5], "    " + std::string(102, '='));
  EXPECT_EQ(l1[7],
            "    O_long_labeO 1     -0.2500    0.5000    0.0000    0.0000    0.5000    0.0000   -2.0000"
            "     -        2  from map");
  // Index 95 is where the inactive second atom shows its dash in the line checked above; the
  // active first atom leaves it blank.
  EXPECT_EQ(l1[6].substr(95, 1), " ");

  // Level 2: titles and the anisotropic table, no atom lines.
  const auto l2 = Capture([&](int u) { Write_Atom_List(list, 2, u); });
  ASSERT_EQ(l2.size(), 10u);
  EXPECT_EQ(l2[6],
            "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  EXPECT_EQ(l2[8],
            "    O_long_labeu_ij    0.010000    0.020000    0.040000    0.000000    0.000000    0.000000");
  EXPECT_EQ(l2[9].substr(0, 19), "               B_ij");
}

TEST(AtomListing, PrincipalAxesOfADiagonalTensor) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Atom_List list = Two_Atoms();
  const auto l = Capture([&](int u) { Write_Atom_List(list, 0, u, &cell); });
  ASSERT_EQ(l.size(), 22u);
  EXPECT_EQ(l[15],
            "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  // The order of the eigenvalues is not part of the check, so they are sorted first. The cell axes
  // are at right angles and the tensor is diagonal, so the eigenvalues equal the entries 0.01,
  // 0.02 and 0.04 of U.
  std::vector<float> values;
  for (int i = 16; i < 19; ++i) values.push_back(std::stof(l[static_cast<std::size_t>(i)].substr(15, 10)));
  std::sort(values.begin(), values.end());
  EXPECT_NEAR(values[0], 0.01f, 1e-5f);
  EXPECT_NEAR(values[1], 0.02f, 1e-5f);
  EXPECT_NEAR(values[2], 0.04f, 1e-5f);
  EXPECT_EQ(l[19], "               Isotropic temperature factor Uequiv(A**2):   0.0233");
  // Uequiv is the mean, (0.01 + 0.02 + 0.04) / 3 = 0.0233, and Bequiv is 8 pi^2 times that, 78.957
  // * 0.02333 = 1.8423.
  EXPECT_EQ(l[20], "               Isotropic temperature factor Bequiv(A**2):   1.8423");

  // A beta atom without a cell gives its own line only.
  list.Atoms[1].ADP_Kind = "beta";
  const auto b = Capture([&](int u) { Write_Atom_List(list, 0, u); });
  EXPECT_EQ(b.size(), 13u);
}

TEST(ConventionalCell, PositionsLabelsAndListing) {
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Set_SpaceGroup("P 21/c", g);
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Atom_List list;
  Allocate_Atom_List(3, list);
  list.Atoms[0].Label = "C1";
  list.Atoms[0].Chem_Symbol = "C";
  list.Atoms[0].Coords = {0.1f, 0.2f, 0.3f};
  list.Atoms[1].Label = "Fe";
  list.Atoms[1].Coords = {0.0f, 0.5f, 0.5f};
  // On the inversion centre, but 0.0005 off: the image falls at 0.9995,
  // across the cell face from the atom, and is the same position.
  list.Atoms[2].Label = "Cu";
  list.Atoms[2].Coords = {0.0005f, 0.0f, 0.0f};
  Atom_Equiv_Positions_List result;
  const auto l = Capture([&](int u) { Write_Atoms_Conventional_Cell(g, cell, list, result, u); });
  ASSERT_EQ(result.N_Atoms, 3);
  EXPECT_EQ(result.Entries[0].N_Pos, 4);
  EXPECT_EQ(result.Entries[0].Chem_Symbol, "C");
  EXPECT_EQ(result.Entries[0].Pos_Labels[3], "C1_4");
  // The four operators send (0, 0.5, 0.5) either to itself or to (0, 0, 0) after reduction into
  // the cell, so two positions remain.
  EXPECT_EQ(result.Entries[1].N_Pos, 2);
  EXPECT_EQ(result.Entries[2].N_Pos, 2);  // the 2-fold screw image stays distinct
  ASSERT_GE(l.size(), 8u);
  EXPECT_EQ(l[1], "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
  EXPECT_EQ(l[5], " => Equivalent positions of atom: C1                  ");
  // The last three numbers are Cartesian: 0.1 * 5, 0.2 * 6 and 0.3 * 7 along the orthogonal edges.
  EXPECT_EQ(l[7],
            "       C1_1                     0.10000   0.20000   0.30000     0.50000   1.20000   2.10000");
  EXPECT_EQ(l.back(), "");

  // Two-digit suffixes in a big orbit.
  vdl::symmetry::Set_SpaceGroup("F m -3 m", g);
  Set_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell);
  list.Atoms[0].Coords = {0.11f, 0.23f, 0.37f};
  Write_Atoms_Conventional_Cell(g, cell, list, result);
  // The 48 point operations times the 4 face-centring translations give 192 images, none of which
  // coincide for this general point.
  EXPECT_EQ(result.Entries[0].N_Pos, 192);
  // The array counts from 0 but the suffix from 1, so index 9 holds _10.
  EXPECT_EQ(result.Entries[0].Pos_Labels[9], "C1_10");
  EXPECT_EQ(result.Entries[0].Pos_Labels[191], "C1_192");
}

}  // namespace
