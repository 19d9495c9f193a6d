/*
 * Checks how atom records and lists are initialised, allocated, copied and released, and how
 * U_Equiv is worked out from U. Much of it turns on N_Atoms and the Atoms array being separate:
 * the count can be negative or outlive the array, and Atoms_In_Use then reports 0. Several tests
 * dirty a record or list first, so that a routine which leaves old values behind fails.
 */
#include "vdl/atoms/records.hpp"

#include <gtest/gtest.h>

#include "vdl/cell/metrics.hpp"

namespace {

using namespace vdl::atoms;

TEST(AtomRecords, FreshAtomsHoldTheirInitialValues) {
  Atom a;
  a.Label = "Fe1";
  a.Occ = 0.5f;
  a.U[2] = 0.01f;
  Init_Atom(a);
  EXPECT_EQ(a.Label, "");
  EXPECT_EQ(a.Site_Letter, ".");
  EXPECT_TRUE(a.Active);
  EXPECT_EQ(a.ADP_Kind, "none");
  EXPECT_EQ(a.Thermal_Kind, "isotr");
  EXPECT_EQ(a.Info, "None");
  EXPECT_EQ(a.Occ, 0.0f);
  EXPECT_EQ(a.Multiplicity, 0);
  EXPECT_EQ(a.U[2], 0.0f);

  Magnetic_Atom m;
  // Non-zero values deep inside the arrays show that the reset reaches beyond their first
  // elements.
  m.Rk[11][2] = 3.0f;
  m.Basis_Coef_Code[4][7] = 9;
  Init_Magnetic_Atom(m);
  EXPECT_EQ(m.Multiplicity, 1);
  EXPECT_EQ(m.Info, "");
  EXPECT_EQ(m.Site_Letter, ".");
  EXPECT_EQ(m.Chi_Kind, "none");
  EXPECT_EQ(m.Rk[11][2], 0.0f);
  EXPECT_EQ(m.Basis_Coef_Code[4][7], 0);
}

TEST(AtomLists, AllocationCountsAndReplacement) {
  Atom_List list;
  EXPECT_FALSE(list.Allocated);
  // Starts at 7 so that the 0 expected below must have been written by the call.
  int32_t status = 7;
  Allocate_Atom_List(3, list, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(list.Atoms.size(), 3u);
  list.Atoms[1].Label = "O2";
  Allocate_Atom_List(2, list);
  ASSERT_EQ(list.N_Atoms, 2);
  EXPECT_EQ(list.Atoms[1].Label, "");  // nothing of the old atoms survives

  Allocate_Atom_List(0, list);
  EXPECT_TRUE(list.Allocated);
  EXPECT_EQ(list.Atoms.size(), 0u);
  // A negative request is kept as the count but gives an empty array, so N_Atoms alone does not
  // tell how many atoms can be indexed.
  Allocate_Atom_List(-4, list);
  EXPECT_EQ(list.N_Atoms, -4);
  EXPECT_EQ(list.Atoms.size(), 0u);
  EXPECT_EQ(Atoms_In_Use(list), 0u);

  Allocate_Atom_List(5, list);
  Deallocate_Atom_List(list);
  EXPECT_EQ(list.N_Atoms, 5);  // the caller resets the count
  EXPECT_FALSE(list.Allocated);
  EXPECT_EQ(Atoms_In_Use(list), 0u);
}

TEST(AtomLists, CopyIsIndependent) {
  Atom_List a, b;
  Allocate_Atom_List(2, a);
  a.Atoms[0].Label = "Si1";
  a.Atoms[1].Coords = {0.1f, 0.2f, 0.3f};
  // The target starts longer than the source, so the copy must shrink it from 9 atoms to 2.
  Allocate_Atom_List(9, b);
  Copy_Atom_List(a, b);
  ASSERT_EQ(b.N_Atoms, 2);
  ASSERT_EQ(b.Atoms.size(), 2u);
  EXPECT_EQ(b.Atoms[0].Label, "Si1");
  EXPECT_EQ(b.Atoms[1].Coords[2], 0.3f);
  a.Atoms[0].Label = "changed";
  EXPECT_EQ(b.Atoms[0].Label, "Si1");

  // A count larger than the source's array: the rest are fresh atoms.
  Deallocate_Atom_List(a);
  Copy_Atom_List(a, b);
  EXPECT_EQ(b.N_Atoms, 2);
  ASSERT_EQ(b.Atoms.size(), 2u);
  EXPECT_EQ(b.Atoms[0].Label, "");
}

TEST(AtomLists, MagneticHeader) {
  Magnetic_Atom_List m;
  Allocate_Magnetic_Atom_List(2, m, 3.5f);
  EXPECT_TRUE(m.Field_Induced);
  EXPECT_EQ(m.Applied_Field, 3.5f);
  EXPECT_EQ(m.Field_Direction, (Vec3R{0.0f, 0.0f, 1.0f}));
  ASSERT_EQ(m.Atoms.size(), 2u);
  EXPECT_EQ(m.Atoms[1].Multiplicity, 1);
  // The second allocation omits the field, which must clear the flag and the 3.5 left by the
  // first.
  Allocate_Magnetic_Atom_List(1, m, std::nullopt, Vec3R{1.0f, 0.0f, 0.0f});
  EXPECT_FALSE(m.Field_Induced);
  EXPECT_EQ(m.Applied_Field, 0.0f);
  EXPECT_EQ(m.Field_Direction[0], 1.0f);
  Deallocate_Magnetic_Atom_List(m);
  EXPECT_EQ(m.N_Atoms, 1);
  EXPECT_TRUE(m.Atoms.empty());
}

TEST(AtomLists, UEquivFromTheSixU) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Atom_List list;
  Allocate_Atom_List(2, list);
  list.Atoms[0].Biso = 1.2f;  // isotropic with U zero: U_Equiv 0 whatever Biso
  list.Atoms[1].U = {0.01f, 0.02f, 0.03f, 0.0f, 0.0f, 0.0f};
  list.Atoms[1].ADP_Kind = "beta";  // not consulted
  Set_U_Equiv_List(cell, list);
  EXPECT_EQ(list.Atoms[0].U_Equiv, 0.0f);
  // With right-angled axes the value is the mean of the diagonal, (0.01 + 0.02 + 0.03) / 3 = 0.02.
  EXPECT_NEAR(list.Atoms[1].U_Equiv, 0.02f, 1e-6f);
}

}  // namespace
