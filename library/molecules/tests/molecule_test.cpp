/*
 * Checks that sizing a molecule or a molecular crystal replaces whatever it held with defaults.
 * Each test sizes one record several times, so that a value left over from an earlier call would
 * show.
 */
#include "vdl/molecules/molecule.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vdl::molecules;

TEST(MoleculeRecords, SizingAlwaysResets) {
  Molecule m;
  Allocate_Molecule_Atoms(m, 5);
  m.Mol_Name = "W";
  m.Coord_Kind = "Z";
  m.In_Crystal = true;
  m.Atom_Label[4] = "O1";
  m.Atom_Links[4] = {1, 2, 3};
  Allocate_Molecule_Atoms(m, 3);
  EXPECT_EQ(m.Atom_Count, 3);
  EXPECT_TRUE(Is_Sized(m));
  EXPECT_TRUE(m.Mol_Name.empty());
  EXPECT_TRUE(m.Coord_Kind.empty());
  EXPECT_FALSE(m.In_Crystal);
  EXPECT_EQ(m.Atom_Aux_List_B.size(), 3u);
  EXPECT_EQ(m.Atom_Links[2], (Vec3I{0, 0, 0}));
  EXPECT_EQ(m.Atom_Biso[0], 0.0f);
  for (const std::optional<int32_t> n :
       {std::optional<int32_t>{0}, std::optional<int32_t>{-2}, std::optional<int32_t>{}}) {
    Allocate_Molecule_Atoms(m, n);
    EXPECT_EQ(m.Atom_Count, 0);
    EXPECT_TRUE(m.Atom_Coord.empty());
    EXPECT_TRUE(Is_Sized(m));
  }
  // The stated count of 2 is not believed: with empty arrays the number in use is 0, so a loop
  // bounded by it stays inside them.
  m.Atom_Count = 2;  // a count that the arrays do not hold
  EXPECT_FALSE(Is_Sized(m));
  EXPECT_EQ(Atoms_In_Use(m), 0u);
}

TEST(MoleculeRecords, MolecularCrystalCounts) {
  Molecular_Crystal mc;
  Init_Molecular_Crystal(mc, std::nullopt, 2);
  EXPECT_EQ(mc.Mol_Count, 2);
  EXPECT_EQ(mc.Free_Count, 0);
  EXPECT_EQ(mc.Molecules.size(), 2u);
  EXPECT_TRUE(mc.Free_Atoms.empty());
  EXPECT_EQ(mc.Molecules[1].Atom_Count, 0);
  // An omitted count means zero, so asking for 3 free atoms alone must also drop the two molecules
  // of the call before.
  Init_Molecular_Crystal(mc, 3);
  EXPECT_EQ(mc.Mol_Count, 0);
  EXPECT_EQ(mc.Free_Count, 3);
  EXPECT_EQ(mc.Free_Atoms[2].Info, "None");
  Init_Molecular_Crystal(mc);
  EXPECT_EQ(mc.Free_Count + mc.Mol_Count + mc.Aux_Count_1 + mc.Aux_Count_2, 0);

  Set_Err_Molecule("x");
  Init_Err_Molecule();
  EXPECT_FALSE(Err_Molecule);
  EXPECT_TRUE(Err_Molecule_Mess.empty());
}

}  // namespace
