/*
 * Checks how refinement requests number, name, tie and remove the parameters of molecules, both
 * inside a crystal with free atoms and on their own. A request writes parameter numbers into the
 * model and puts names, values, bounds and owners into the shared rc::Refinable_Parameters
 * vectors; the tests compare the two sides. Numbers are given in request order, so an expected
 * number depends on the calls before it. Building a new model with Crystal or One_Molecule starts
 * the numbering at 1 again. Removing a parameter closes the gap, so higher numbers must drop
 * everywhere in the model.
 */
#include "vdl/refinement_codes/molecular_codes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "molecule_fixtures.hpp"
#include "request_cases.hpp"
#include "test_groups.hpp"
#include "vdl/refinement_codes/atom_codes.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Vec3I;
using vdl::molecules::Molecular_Crystal;

namespace {

using refcodes_test::Crystal;

int32_t Count() { return rc::Refinable_Parameters.Count; }
// Parameter numbers start at 1 and the vectors at 0, so number n lives in slot n - 1. Number 0
// means "no parameter" and must not be passed here: the cast would turn -1 into a huge index.
std::string Name(int32_t n) { return rc::Refinable_Parameters.Name[static_cast<std::size_t>(n - 1)]; }
// The owner is the atom number for an atom parameter. In a crystal a molecule's centre has minus
// the molecule number, and in a lone molecule it has 0.
int32_t Owner(int32_t n) { return rc::Refinable_Parameters.Owner_Index[static_cast<std::size_t>(n - 1)]; }

}  // namespace

TEST(MolecularCrystalRemoval, EveryCodeOfTheCrystalRenumbered) {
  Molecular_Crystal c = Crystal(2);
  // Only the count is set by hand; the codes below are then spread over free atom, angles, T, S
  // and occupancy so that a place skipped by the renumbering shows.
  rc::Refinable_Parameters.Count = 6;
  auto& o1 = c.Free_Atoms[0];
  o1.Coords_Code = {2, 3, 5};
  o1.Coords_Multiplier = {1, 1, 1};
  c.Molecules[0].Angles_Refs = {0, 1, 0};
  c.Molecules[1].Angles_Refs = {0, 1, 0};
  // In a molecule the _Refs fields hold parameter numbers and the _Codes fields hold the
  // multipliers, unlike the free atoms, where _Code is the number.
  c.Molecules[0].Angles_Codes = {0, 1, 0};
  c.Molecules[1].T_Refs[2] = 3;
  c.Molecules[1].S_Refs[2][1] = 6;
  c.Molecules[1].Atom_Occ_Ref[1] = 4;
  // Number 3 goes: holders of 3 become 0 and larger numbers drop by one, so {2, 3, 5} turns into
  // {2, 0, 4}, 6 into 5 and 4 into 3.
  rc::Delete_Molecular_Crystal_Parameter(3, c);
  EXPECT_EQ(o1.Coords_Code, (Vec3I{2, 0, 4}));
  EXPECT_EQ(o1.Coords_Multiplier[1], 0.0f);
  EXPECT_EQ(c.Molecules[1].T_Refs[2], 0);
  EXPECT_EQ(c.Molecules[1].S_Refs[2][1], 5);
  EXPECT_EQ(c.Molecules[1].Atom_Occ_Ref[1], 3);
  EXPECT_EQ(Count(), 5);
  // Two molecules hold one number: both cleared, the parameter goes once.
  rc::Delete_Molecular_Crystal_Parameter(1, c);
  EXPECT_EQ(c.Molecules[0].Angles_Refs, (Vec3I{0, 0, 0}));
  EXPECT_EQ(c.Molecules[1].Angles_Refs, (Vec3I{0, 0, 0}));
  EXPECT_EQ(c.Molecules[0].Angles_Codes[1], 0.0f);
  // The second removal acts on the numbers left by the first: {2, 0, 4} becomes {1, 0, 3}, and the
  // 0 must not be lowered to -1.
  EXPECT_EQ(o1.Coords_Code, (Vec3I{1, 0, 3}));
  EXPECT_EQ(Count(), 4);
}

TEST(MolecularCrystalCodes, CentreAndOrientationNamesAndOwners) {
  Molecular_Crystal c = Crystal(2);
  // The last argument selects the molecule: 0 takes them all, a positive number takes that one and
  // -1 takes none. Option 6 codes the three centre coordinates, molecule after molecule.
  rc::Set_Molecular_Crystal_Codes(6, "var", 1, 0, 0, 1, 0.01f, 0, c, 0);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  const char* names[] = {"Xc_entre_Mol1", "Yc_entre_Mol1", "Zc_entre_Mol1",
                         "Xc_entre_Mol2", "Yc_entre_Mol2", "Zc_entre_Mol2"};
  for (int32_t n = 1; n <= 6; ++n) {
    EXPECT_EQ(Name(n), names[n - 1]);
    EXPECT_EQ(Owner(n), n <= 3 ? -1 : -2);
  }
  EXPECT_EQ(c.Molecules[1].Centre_Refs, (Vec3I{4, 5, 6}));
  EXPECT_EQ(c.Molecules[1].Centre_Codes[0], 1.0f);
  EXPECT_EQ(rc::Refinable_Parameters.Value[3], c.Molecules[1].Centre[0]);

  c = Crystal(2);
  // Index 13 alone is the x of the centre. With selector 0 it gives one parameter per molecule
  // under the short name, while a request for a single molecule, as with index 14 below, uses the
  // long one.
  rc::Set_Molecular_Crystal_Codes(0, "var", 1, 13, 0, 1, 0.01f, 0, c, 0);
  EXPECT_EQ(Name(1), "Xc_Mol1");
  EXPECT_EQ(Name(2), "Xc_Mol2");
  rc::Set_Molecular_Crystal_Codes(0, "var", 1, 14, 0, 1, 0.01f, 0, c, 2);
  EXPECT_EQ(Name(3), "Yc_entre_Mol2");
  // Three parameters exist already (two Xc, one Yc), so the angles of molecule 2 become 4 to 6,
  // with Chi last in slot 5.
  rc::Set_Molecular_Crystal_Codes(7, "var", 1, 0, 0, 1, 0.01f, 0, c, 2);
  EXPECT_EQ(Name(4), "Theta_Orient_Mol2");
  EXPECT_EQ(Name(6), "Chi_Orient_Mol2");
  EXPECT_EQ(rc::Refinable_Parameters.Value[5], 31.0f);
  // The molecule number has room for two digits; 100 does not fit and is written as two asterisks.
  EXPECT_EQ(rc::Molecule_Parameter_Name("Xc_", "entre_Mol", 100), "Xc_entre_Mol**");
  // A fix of the orientations takes them away; again changes nothing.
  rc::Set_Molecular_Crystal_Codes(7, "fix", 1, 0, 0, 0, 0, 0, c, 0);
  // The orientations held 4 to 6, so the first fix leaves three parameters; the second finds only
  // zeros and must not remove others.
  rc::Set_Molecular_Crystal_Codes(7, "fix", 1, 0, 0, 0, 0, 0, c, 0);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(c.Molecules[1].Angles_Refs, (Vec3I{0, 0, 0}));
}

// Option 5 on a free atom: its own parameters, then the centres of every
// molecule, then their orientations.
TEST(MolecularCrystalCodes, AllOnAFreeAtomThenTheMolecules) {
  Molecular_Crystal c = Crystal(2);
  rc::Set_Molecular_Crystal_Codes(5, "var", 2, 0, 0, 1, 0.01f, 0, c, 0);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  // The atom gives 3 coordinates, an occupancy, a B and 6 anisotropic terms, 11 in all; two
  // molecules add 2 x 3 centre coordinates and 2 x 3 angles, 23 together.
  EXPECT_EQ(Count(), 11 + 6 + 6);
  EXPECT_EQ(Name(1), "X_O2");
  EXPECT_EQ(Name(4), "Occ_O2");
  EXPECT_EQ(Name(5), "B_O2");
  EXPECT_EQ(Name(6), "B11_O2");
  EXPECT_EQ(Name(12), "Xc_entre_Mol1");
  EXPECT_EQ(Name(15), "Xc_entre_Mol2");
  EXPECT_EQ(Name(18), "Theta_Orient_Mol1");
  EXPECT_EQ(Name(21), "Theta_Orient_Mol2");
  EXPECT_EQ(Owner(1), 2);
  // With no molecule selected the atom part stays and the request fails.
  c = Crystal(2);
  // The atom is coded before the molecule selector is looked at, so the failure does not roll the
  // 11 atom parameters back.
  rc::Set_Molecular_Crystal_Codes(5, "var", 1, 0, 0, 1, 0.01f, 0, c, -1);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Option Not defined");
  EXPECT_EQ(Count(), 11);
}

TEST(MolecularCrystalCodes, MoleculeAtomsAndRefusals) {
  Molecular_Crystal c = Crystal(3);
  // Atom 5 is the first atom of molecule 2 (C3); molecule 3 has as many atoms.
  rc::Set_Molecular_Crystal_Codes(1, "var", 5, 0, 0, 1, 0.01f, 0, c, -1);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(c.Molecules[1].Atom_Coord_Refs[0], (Vec3I{1, 2, 3}));
  EXPECT_EQ(c.Molecules[2].Atom_Coord_Refs[0], (Vec3I{0, 0, 0}));
  EXPECT_EQ(c.Molecules[0].Atom_Coord_Refs[0], (Vec3I{0, 0, 0}));
  EXPECT_EQ(Name(1), "X_C3");
  // The owner is the crystal-wide atom number, not the position inside the molecule.
  EXPECT_EQ(Owner(1), 5);
  rc::Set_Molecular_Crystal_Codes(0, "var", 8, 5, 0, 1, 0.01f, 0, c, -1);
  EXPECT_EQ(Name(4), "Occ_C6");
  EXPECT_EQ(c.Molecules[2].Atom_Occ_Ref[1], 4);
  rc::Set_Molecular_Crystal_Codes(3, "var", 8, 0, 0, 1, 0.01f, 0, c, -1);
  EXPECT_EQ(Name(5), "B_C6");
  // Fixing the coordinates of C3 renumbers molecule 3's codes.
  rc::Set_Molecular_Crystal_Codes(1, "fix", 5, 0, 0, 0, 0, 0, c, -1);
  EXPECT_EQ(c.Molecules[1].Atom_Coord_Refs[0], (Vec3I{0, 0, 0}));
  EXPECT_EQ(c.Molecules[2].Atom_Occ_Ref[1], 1);
  EXPECT_EQ(c.Molecules[2].Atom_Biso_Ref[1], 2);
  EXPECT_EQ(Count(), 2);

  // extra: the molecule selector.
  const refcodes_test::Request_Case cases[] = {
      {6, "var", 0, 0, "Number of atom no defined"},
      {1, "fixe", 1, 0, ""},
      {1, "vary", 1, 0, ""},
      {8, "var", 1, 0, ""},
      {0, "var", 1, 19, ""},
      {0, "var", 1, 21, ""},
      {0, "var", 1, 0, "Option Not defined"},
      {4, "var", 3, 0, "Option Not defined"},
      {0, "var", 4, 6, "Option Not defined"},
      {4, "var", 99, 0, "Option Not defined"},
      {1, "var", 99, 0, ""},  // beyond every atom: nothing
      {6, "var", 1, 0, "Option Not defined", -1},
      {0, "var", 1, 16, "Option Not defined", -1},
      {6, "var", 1, 0, "Option Not defined", 4},  // beyond the molecules
      {6, "var", 1, 0, "", -2},
  };
  // The rows run on the same crystal, which still holds its two parameters, so a request that
  // added or removed one would change the count for the rows after it.
  refcodes_test::Expect_Requests(
      cases,
      [&](const refcodes_test::Request_Case& k) {
        // An empty message marks a request that is ignored silently. The selectors differ here: -1
        // reports an error, while -2 does nothing and sets no message.
        rc::Set_Molecular_Crystal_Codes(k.option, k.kind, k.atom, k.index, 0, 1, 0, 0, c, k.extra);
      },
      [&](const refcodes_test::Request_Case&) { EXPECT_EQ(Count(), 2); });
}

// Free atoms give the parameters and ties of the atom-list path; a molecule
// atom follows the site symmetry only in fractional coordinates.
TEST(MolecularCrystalCodes, SiteSymmetryOfFreeAndMoleculeAtoms) {
  const std::string group = "P 4/m m m";
  const vdl::atoms::Vec3R sites[] = {{0.5f, 0.5f, 0.5f}, {0.3f, 0.3f, 0.0f}};
  Molecular_Crystal c = Crystal(1, group);
  vdl::atoms::Atom_List list;
  vdl::atoms::Allocate_Atom_List(2, list);
  for (std::size_t i = 0; i < 2; ++i) {
    c.Free_Atoms[i].Coords = sites[i];
    // The atoms are copied after the site is set and before any code is given, so both paths start
    // from the same data.
    list.Atoms[i] = c.Free_Atoms[i];
  }
  const auto g = refcodes_test::Group(group);
  for (int32_t atom = 1; atom <= 2; ++atom) {
    // In this group (1/2, 1/2, 1/2) leaves no coordinate free, while (0.3, 0.3, 0) ties y to x and
    // fixes z.
    rc::Set_Molecular_Crystal_Codes(1, "var", atom, 0, 0, 1, 0, 0, c, -1);
    rc::Set_Molecular_Crystal_Codes(4, "var", atom, 0, 0, 1, 0, 0, c, -1);
  }
  const int32_t crystal_count = Count();
  std::vector<std::string> crystal_names;
  for (int32_t n = 1; n <= crystal_count; ++n) crystal_names.push_back(Name(n));
  // Both paths write to the same global vectors. The names are saved first and the count is then
  // reset, so that the atom list is numbered from 1 as the crystal was.
  rc::Refinable_Parameters.Count = 0;
  for (int32_t atom = 1; atom <= 2; ++atom) {
    rc::Set_Atom_Codes(1, "var", atom, 0, 0, 1, 0, 0, list, g);
    rc::Set_Atom_Codes(4, "var", atom, 0, 0, 1, 0, 0, list, g);
  }
  // A fatal check, because the loop below indexes the saved names up to this count.
  ASSERT_EQ(Count(), crystal_count);
  for (int32_t n = 1; n <= crystal_count; ++n)
    EXPECT_EQ(Name(n), crystal_names[static_cast<std::size_t>(n - 1)]);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(c.Free_Atoms[i].Coords_Code, list.Atoms[i].Coords_Code);
    EXPECT_EQ(c.Free_Atoms[i].Coords_Multiplier, list.Atoms[i].Coords_Multiplier);
    EXPECT_EQ(c.Free_Atoms[i].U_Code, list.Atoms[i].U_Code);
    EXPECT_EQ(c.Free_Atoms[i].U_Multiplier, list.Atoms[i].U_Multiplier);
  }
  // The comparison above would also pass if both paths were wrong in the same way, so the expected
  // ties are checked directly as well.
  EXPECT_EQ(c.Free_Atoms[0].Coords_Code, (Vec3I{0, 0, 0}));
  EXPECT_EQ(c.Free_Atoms[1].Coords_Code[0], c.Free_Atoms[1].Coords_Code[1]);

  // The molecule atom at (x, x, 0): tied in fractional coordinates, three
  // parameters in Cartesian ones.
  for (const char* kind : {"F", "C"}) {
    Molecular_Crystal m = Crystal(1, group, kind);
    m.Molecules[0].Atom_Coord[0] = sites[1];
    rc::Set_Molecular_Crystal_Codes(1, "var", 3, 0, 0, 1, 0, 0, m, -1);
    ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
    EXPECT_EQ(m.Molecules[0].Atom_Coord_Refs[0], kind[0] == 'F' ? (Vec3I{1, 1, 0}) : (Vec3I{1, 2, 3}))
        << kind;
    EXPECT_EQ(Count(), kind[0] == 'F' ? 1 : 3) << kind;
  }
}

using refcodes_test::One_Molecule;

TEST(MoleculeCodes, NamesOrderAndConditions) {
  const auto g = refcodes_test::Group("P 4/m m m");
  auto mol = One_Molecule();
  // Option 5 on a lone molecule codes the atom, then the centre, then the orientation. C1 gives z,
  // occupancy and B, so the total is 3 + 3 + 3 = 9.
  rc::Fill_Molecule_Codes(5, "var", 1, 0, 0, 1, 0.1f, 2, mol, g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  // C1 on the axis keeps only z.
  const char* names[] = {
      "Z_C1",         "Occ_C1",           "B_C1",           "Xc_entre_Mol",  "Yc_entre_Mol",
      "Zc_entre_Mol", "Theta_Orient_Mol", "Phi_Orient_Mol", "Chi_Orient_Mol"};
  ASSERT_EQ(Count(), 9);
  for (int32_t n = 1; n <= 9; ++n) {
    EXPECT_EQ(Name(n), names[n - 1]);
    // The requested condition 2 reaches the atom and centre parameters, but the angles coded
    // through option 5 get 0. Option 7 below keeps the requested 2, and the single angle index 16
    // gets 0 again.
    EXPECT_EQ(rc::Refinable_Parameters.Boundary_Condition[static_cast<std::size_t>(n - 1)], n >= 7 ? 0 : 2)
        << n;
    EXPECT_EQ(Owner(n), n <= 3 ? 1 : 0);
  }
  EXPECT_EQ(mol.Atom_Coord_Refs[0], (Vec3I{0, 0, 1}));
  EXPECT_EQ(mol.Angles_Refs, (Vec3I{7, 8, 9}));

  mol = One_Molecule();
  rc::Fill_Molecule_Codes(6, "var", 2, 0, 0, 1, 0.1f, 2, mol, g);
  // The centre belongs to the whole molecule, so naming another atom finds the numbers 1 to 3
  // already given.
  rc::Fill_Molecule_Codes(6, "var", 3, 0, 0, 1, 0.1f, 2, mol, g);  // nothing new
  rc::Fill_Molecule_Codes(7, "var", 2, 0, 0, 1, 0.1f, 2, mol, g);
  rc::Fill_Molecule_Codes(0, "var", 2, 1, 0, 1, 0.1f, 2, mol, g);
  EXPECT_EQ(Count(), 7);
  EXPECT_EQ(Name(1), "Xc_Mol");
  EXPECT_EQ(Name(4), "Theta_Mol");
  EXPECT_EQ(rc::Refinable_Parameters.Boundary_Condition[3], 2);
  EXPECT_EQ(Name(7), "X_C2");
  EXPECT_EQ(rc::Refinable_Parameters.Value[6], 0.12f);
  // A fix of the centre renumbers the rest of the molecule.
  rc::Fill_Molecule_Codes(6, "fix", 1, 0, 0, 0, 0, 0, mol, g);
  EXPECT_EQ(Count(), 4);
  // The centre held 1 to 3; the angles move from 4, 5, 6 to 1, 2, 3 and the x of C2 from 7 to 4.
  EXPECT_EQ(mol.Angles_Refs, (Vec3I{1, 2, 3}));
  EXPECT_EQ(mol.Atom_Coord_Refs[1][0], 4);

  mol = One_Molecule();
  rc::Fill_Molecule_Codes(0, "var", 1, 16, 0, 1, 0.1f, 2, mol, g);
  EXPECT_EQ(Name(1), "Theta_Mol");
  EXPECT_EQ(rc::Refinable_Parameters.Boundary_Condition[0], 0);
}

// Cartesian coordinates are no cell positions: each coordinate of C1 gets its
// own parameter; refusals change nothing.
TEST(MoleculeCodes, CartesianAtomsAndRefusals) {
  const auto g = refcodes_test::Group("P 4/m m m");
  auto mol = One_Molecule();
  mol.Coord_Kind = "C";
  rc::Fill_Molecule_Codes(1, "var", 1, 0, 0, 1, 0.1f, 0, mol, g);
  EXPECT_EQ(mol.Atom_Coord_Refs[0], (Vec3I{1, 2, 3}));
  const refcodes_test::Request_Case cases[] = {
      {6, "var", 0, 0, "Number of atom no defined"},
      {1, "var", 4, 0, "Number of atom no defined"},
      {4, "var", 1, 0, "Option not defined"},
      {0, "fix", 1, 0, "Option not defined"},
      {0, "var", 1, 12, "Option not defined"},
      {8, "var", 1, 0, ""},
      {0, "var", 1, 19, ""},
      {1, "FIX", 1, 0, ""},
  };
  // Atoms 0 and 4 lie just outside the three atoms of the molecule. The uppercase "FIX" is ignored
  // because the kind is compared with its case, so the three coordinates stay coded until the
  // lowercase fix below.
  refcodes_test::Expect_Requests(
      cases,
      [&](const refcodes_test::Request_Case& k) {
        rc::Fill_Molecule_Codes(k.option, k.kind, k.atom, k.index, 0, 1, 0, 0, mol, g);
      },
      [&](const refcodes_test::Request_Case&) { EXPECT_EQ(Count(), 3); });
  rc::Fill_Molecule_Codes(1, "fix", 1, 0, 0, 0, 0, 0, mol, g);
  EXPECT_EQ(mol.Atom_Coord_Refs[0], (Vec3I{0, 0, 0}));
  EXPECT_EQ(Count(), 0);
}

// The group grammar of the atom lists on a molecule's atoms.
TEST(MoleculeCodes, GroupsOfAMoleculeDirective) {
  const auto g = refcodes_test::Group("P 1");
  auto mol = One_Molecule();
  // A line without names applies to all atoms of the molecule, giving one parameter for each of
  // the three, with the numbers read as lower bound, upper bound and step.
  rc::Read_Molecule_Code_Line(2, "var", "0.0 1.0 0.05", mol, g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[2][1], 1.0f);
  EXPECT_FLOAT_EQ(rc::Refinable_Parameters.Bounds[2][2], 0.05f);
  // Labels match without regard to case. Numbers belong to the name before them: C1 (4 to 6) gets
  // 0.1 and 0.4, while C2 (7 to 9) has none and gets zeros.
  rc::Read_Molecule_Code_Line(1, "var", "c1 0.1 0.4 C2", mol, g);
  EXPECT_EQ(Count(), 9);
  EXPECT_FLOAT_EQ(rc::Refinable_Parameters.Bounds[3][0], 0.1f);
  EXPECT_FLOAT_EQ(rc::Refinable_Parameters.Bounds[3][1], 0.4f);
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[6], (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  rc::Read_Molecule_Code_Line(0, "var", "B_C3 1 3", mol, g);
  EXPECT_EQ(Name(10), "B_C3");
  // An empty text with a fix clears the coordinates of all atoms. The six numbers 4 to 9 go, so
  // the B of C3 drops from 10 to 4.
  rc::Read_Molecule_Code_Line(1, "fix", "", mol, g);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(mol.Atom_Biso_Ref[2], 4);
  rc::Read_Molecule_Code_Line(0, "var", "Th_L_C1", mol, g);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Code-name not found for Th_L_C1");
  mol.Atom_Label[1] = "Carbon22";
  rc::Read_Molecule_Code_Line(0, "var", "Occ_Carbon22", mol, g);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, " Atom label not found for Occ_Carbon22");
  rc::Read_Molecule_Code_Line(4, "var", "", mol, g);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Option not defined");
  // None of the three refused lines above may leave a parameter behind.
  EXPECT_EQ(Count(), 4);
}
