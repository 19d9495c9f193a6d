/*
 * Checks that a reset zeroes refinement codes and multipliers in the models passed by pointer and
 * leaves the refined values alone. The first test fills an atom list, a crystal, a molecule and a
 * non-atomic list, resets them in one call and compares the atoms with a copy taken before. The
 * second does the same for magnetic domains. Both put codes past a model's own count to show where
 * the reset stops.
 */
#include "vdl/refinement_codes/reset.hpp"

#include <gtest/gtest.h>

namespace rc = vdl::refinement_codes;

TEST(Reset, CodesAndMultipliersOfEachModel) {
  vdl::atoms::Atom_List atoms;
  vdl::atoms::Allocate_Atom_List(2, atoms);
  for (auto& a : atoms.Atoms) {
    a.Coords = {0.1f, 0.2f, 0.3f};
    a.Coords_Code = {1, 2, 3};
    a.Coords_Multiplier = {1, 1, 1};
    a.Occ_Code = 4;
    a.Occ_Multiplier = 0.5f;
    a.Biso_Code = 5;
    a.Biso_Multiplier = 1;
    a.U_Code = {6, 6, 7, 0, 0, 0};
    a.U_Multiplier = {1, 1, 1, 0, 0, 0};
  }
  // Copied once the codes are set, so it can prove that coordinates and U survive and can also
  // give the crystal a free atom with codes to clear.
  const auto before = atoms;
  vdl::molecules::Molecular_Crystal crystal;
  crystal.Free_Count = 1;
  crystal.Free_Atoms = {before.Atoms[0]};
  crystal.Mol_Count = 1;  // no molecule records: that part is left alone
  vdl::molecules::Molecule mol;
  vdl::molecules::Allocate_Molecule_Atoms(mol, 2);
  mol.Centre_Refs = {1, 2, 3};
  mol.Centre_Codes = {11.0f, 21.0f, 31.0f};
  mol.Atom_Biso_Ref = {4, 4};
  mol.Atom_Coord_Refs[1] = {5, 0, 0};
  rc::NonAtomic_List list;
  // One less than the records stored: the reset has to go by this count and not by the size of the
  // vector.
  list.Num_NonAtomic = 1;
  list.NonAtomic_Params = {{2.0f, 0.1f, 1, 1.0f, "Scalef"}, {3.0f, 0.0f, 2, 1.0f, "beyond"}};

  rc::Reset_Refinement_Codes();  // nothing given, nothing done
  rc::Reset_Refinement_Codes(&atoms, nullptr, nullptr, &crystal, &mol, &list);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& a = atoms.Atoms[i];
    EXPECT_EQ(a.Coords, before.Atoms[i].Coords);
    EXPECT_EQ(a.Coords_Code, (vdl::atoms::Vec3I{0, 0, 0}));
    EXPECT_EQ(a.Coords_Multiplier, (vdl::atoms::Vec3R{0, 0, 0}));
    EXPECT_EQ(a.Occ_Code + a.Biso_Code, 0);
    EXPECT_EQ(a.Occ_Multiplier, 0.0f);
    EXPECT_EQ(a.U_Code, (vdl::atoms::Codes6{}));
    EXPECT_EQ(a.U, before.Atoms[i].U);
  }
  EXPECT_EQ(crystal.Free_Atoms[0].Coords_Code, (vdl::atoms::Vec3I{0, 0, 0}));
  EXPECT_EQ(mol.Centre_Refs, (vdl::atoms::Vec3I{0, 0, 0}));
  EXPECT_EQ(mol.Centre_Codes, (vdl::atoms::Vec3R{0, 0, 0}));
  EXPECT_EQ(mol.Atom_Biso_Ref, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(mol.Atom_Coord_Refs[1], (vdl::atoms::Vec3I{0, 0, 0}));
  EXPECT_EQ(list.NonAtomic_Params[0].Par_Code, 0);
  EXPECT_EQ(list.NonAtomic_Params[0].Par_Value, 2.0f);
  EXPECT_EQ(list.NonAtomic_Params[1].Par_Code, 2);  // beyond the count
}

// Both populations of the domains held are cleared, chirality or not; the
// domains beyond the count keep theirs.
TEST(Reset, DomainPopulationsUpToTheDomainCount) {
  vdl::magnetic::Magnetic_Domain d;
  d.n_domains = 3;
  d.chirality = false;
  for (std::size_t i = 0; i < 4; ++i) {
    // Index 0 gets codes 1 and 2, index 3 gets 7 and 8. Since n_domains is 3, that last pair must
    // come through unchanged.
    d.population_code[i] = {static_cast<int32_t>(2 * i + 1), static_cast<int32_t>(2 * i + 2)};
    d.population_multiplier[i] = {1.0f, 0.5f};
    d.population[i] = {0.25f, 0.0f};
  }
  // A null pointer leaves that model out, so domains can be reset without any atoms.
  rc::Reset_Refinement_Codes(nullptr, nullptr, &d);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.population_code[i], (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(d.population_multiplier[i], (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_EQ(d.population[i][0], 0.25f);
  }
  EXPECT_EQ(d.population_code[3], (std::array<int32_t, 2>{7, 8}));
}
