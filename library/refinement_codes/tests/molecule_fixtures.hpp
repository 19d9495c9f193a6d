#pragma once
// Molecular crystals and molecules for the tests, with the vector of
// refinable parameters emptied and allocated.
#include <string>

#include "test_groups.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace refcodes_test {

namespace rc = vdl::refinement_codes;

// Free atoms O1 and O2, then molecules of two atoms each (C1, C2, then C3,
// C4, ...), in the group given; coordinates general unless changed.
inline vdl::molecules::Molecular_Crystal Crystal(int32_t n_mol, const std::string& group = "P 1",
                                                 const char* coord_kind = "F") {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(80);
  vdl::molecules::Molecular_Crystal c;
  vdl::molecules::Init_Molecular_Crystal(c, 2, n_mol);
  c.Spg = refcodes_test::Group(group);
  for (std::size_t i = 0; i < 2; ++i) {
    c.Free_Atoms[i].Label = "O" + std::to_string(i + 1);
    c.Free_Atoms[i].Coords = {0.11f, 0.23f, 0.37f + 0.1f * static_cast<float>(i)};
    c.Free_Atoms[i].Occ = 0.5f;
    c.Free_Atoms[i].U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  }
  for (std::size_t m = 0; m < static_cast<std::size_t>(n_mol); ++m) {
    auto& mol = c.Molecules[m];
    vdl::molecules::Allocate_Molecule_Atoms(mol, 2);
    mol.Coord_Kind = coord_kind;
    mol.Centre = {0.1f * static_cast<float>(m + 1), 0.2f, 0.3f};
    mol.Angles = {10.0f, 20.0f, 30.0f + static_cast<float>(m)};
    for (std::size_t k = 0; k < 2; ++k) {
      mol.Atom_Label[k] = "C" + std::to_string(2 * m + k + 1);
      mol.Atom_Coord[k] = {0.13f, 0.29f, 0.41f};
      mol.Atom_Occ[k] = 1.0f;
      mol.Atom_Biso[k] = 2.0f;
    }
  }
  return c;
}

// One molecule of three atoms C1, C2, C3 in fractional coordinates of P 4/m
// m m, C1 on the four-fold axis (0, 0, z).
inline vdl::molecules::Molecule One_Molecule() {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(40);
  vdl::molecules::Molecule mol;
  vdl::molecules::Allocate_Molecule_Atoms(mol, 3);
  mol.Coord_Kind = "F";
  mol.Centre = {0.25f, 0.5f, 0.75f};
  mol.Angles = {10.0f, 20.0f, 30.0f};
  for (std::size_t k = 0; k < 3; ++k) {
    mol.Atom_Label[k] = "C" + std::to_string(k + 1);
    mol.Atom_Coord[k] = {0.12f, 0.27f, 0.33f};
    mol.Atom_Occ[k] = 1.0f;
    mol.Atom_Biso[k] = 1.5f;
  }
  mol.Atom_Coord[0] = {0.0f, 0.0f, 0.31f};
  return mol;
}

}  // namespace refcodes_test
