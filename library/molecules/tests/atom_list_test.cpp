/*
 * Builds molecules, free atoms and crystals, in memory or from the fixture, and checks the
 * formulas, atom lists and printed listings made from them. The formula tests also watch the
 * shared element table, which a call may leave loaded or empty. The atom list tests compare each
 * list with the same conversion done separately on a copy of the molecule, and clear the molecule
 * error state before the calls whose flag they read. The listing test captures what is written to
 * a unit and compares whole lines, blanks included.
 */
#include "vdl/molecules/atom_list.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "molecule_fixture.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "vdl/molecules/formula.hpp"
#include "vdl/molecules/listings.hpp"
#include "vdl/scattering_tables/chem_table.hpp"

namespace {

using namespace vdl::molecules;
using vdl::atoms::Atom_List;
using vdl::cell::Cell_Type;

Cell_Type Cell() {
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({10.3941f, 18.8189f, 6.82493f}, {90, 106.437f, 90}, cell);
  return cell;
}

// Formula weights of real molecules against cctbx's tiny_pse (whose atomic
// weights differ from the element table's in the fourth digit).
TEST(MoleculeFormula, WeightsAgreeWithCctbx) {
  // The first line is a heading; each later line holds a name and a weight, in the order of the
  // fixture's molecules. The ASSERT_LT stops a file that is too long before mols is indexed past
  // its end, and the count after the loop catches one that is short or did not open.
  std::ifstream in(fixture::Data("weights.txt"));
  std::string line;
  std::getline(in, line);
  const std::vector<Molecule> mols = fixture::Real_Molecules();
  std::size_t k = 0;
  for (; std::getline(in, line); ++k) {
    std::istringstream s(line);
    std::string name;
    double want = 0;
    s >> name >> want;
    ASSERT_LT(k, mols.size());
    std::string formula;
    // Starts at a value no formula can weigh, so a call that never writes the weight fails.
    float weight = -1;
    Chemical_Formula_Molecule(mols[k], formula, 40, &weight);
    // The tolerance is relative: for a weight near 46 it allows about 0.009.
    EXPECT_NEAR(weight, want, 2e-4 * want) << name << " " << formula;
  }
  EXPECT_EQ(k, mols.size());

  std::string formula;
  float weight = 0;
  Chemical_Formula_Molecule(mols[0], formula, 40, &weight);
  EXPECT_EQ(formula, "C10N6S1");  // the example's cimetidine has no hydrogen atoms
  EXPECT_TRUE(vdl::scattering_tables::Chem_Table.empty());
  Chemical_Formula_Molecule(mols[1], formula, 40);
  EXPECT_EQ(formula, "H6C2O1");
  // The full formula has six characters, so a length of 5 loses the final 1 and keeps the bare O.
  Chemical_Formula_Molecule(mols[1], formula, 5);  // cut at every step
  EXPECT_EQ(formula, "H6C2O");
}

TEST(MoleculeFormula, ContainersAndUnknownSymbols) {
  Molecular_Crystal mc;
  Init_Molecular_Crystal(mc, 2, 2);
  mc.Free_Atoms[0].Chem_Symbol = "Fe";
  mc.Free_Atoms[1].Chem_Symbol = "O";
  Allocate_Molecule_Atoms(mc.Molecules[0], 2);
  mc.Molecules[0].Atom_Species = {"O2-", "FE"};  // "O2" is no element here
  std::string formula;
  float weight = 0;
  // Iron counts twice, once as a free atom and once as the molecule's FE, which shows that case is
  // ignored. Oxygen counts once, for the free atom, because O2- adds nothing to the crystal's
  // total. The call below for the molecule alone does count O2- as oxygen.
  Chemical_Formula_Molecular_Crystal(mc, formula, 40, &weight);
  EXPECT_EQ(formula, "O1Fe2");
  Chemical_Formula_Molecule(mc.Molecules[0], formula, 40);
  EXPECT_EQ(formula, "O1Fe1");

  Atom_List list;
  // The table is loaded by hand so that the two outcomes can be told apart: a list without atoms
  // returns early and leaves it loaded, while a list with one atom leaves it empty, even though
  // the symbol Qq is unknown and yields neither formula nor weight.
  vdl::scattering_tables::Set_Chem_Table();
  Chemical_Formula_Atom_List(list, formula, 40, &weight);
  EXPECT_TRUE(formula.empty());
  EXPECT_EQ(weight, 0.0f);
  EXPECT_FALSE(vdl::scattering_tables::Chem_Table.empty());  // untouched without atoms
  vdl::atoms::Allocate_Atom_List(1, list);
  list.Atoms[0].Chem_Symbol = "Qq";
  Chemical_Formula_Atom_List(list, formula, 40, &weight);
  EXPECT_TRUE(formula.empty());
  EXPECT_EQ(weight, 0.0f);
  EXPECT_TRUE(vdl::scattering_tables::Chem_Table.empty());
}

TEST(MoleculeAtomList, ConvertsOnACopyAndFillsTheAtoms) {
  const Cell_Type cell = Cell();
  Molecule m = fixture::Real_Molecules()[0];
  m.In_Crystal = true;
  m.Angle_Kind = "P";
  m.Angles = {30, 60, -45};
  m.Centre = {0.278092f, 0.372372f, 0.320246f};
  m.Atom_Species[0] = "c2+";
  m.Atom_Coord_Codes[1] = {11, 0, 0};
  m.Atom_Occ_Ref[1] = 7;
  Atom_List atoms;
  Init_Err_Molecule();
  // With a cell and no kind the atoms come out fractional. The molecule is const in effect: its
  // kind must still be C afterwards, and the fractional positions are checked against a copy
  // converted here.
  Molecule_to_Atom_List(m, atoms, std::nullopt, &cell);
  ASSERT_FALSE(Err_Molecule);
  EXPECT_EQ(m.Coord_Kind, "C");
  ASSERT_EQ(atoms.N_Atoms, m.Atom_Count);
  Molecule f = m;
  Cartesian_to_Fractional(f, cell);
  EXPECT_EQ(atoms.Atoms[3].Coords, f.Atom_Coord[3]);
  // The species is split in two: the element symbol is capitalised and loses its charge, while the
  // scattering symbol keeps c2+ as written.
  EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "C");
  EXPECT_EQ(atoms.Atoms[0].Scatt_Symbol, "c2+");
  EXPECT_EQ(atoms.Atoms[1].Coords_Multiplier, (Vec3R{11, 0, 0}));
  EXPECT_EQ(atoms.Atoms[1].Occ_Code, 7);
  EXPECT_EQ(atoms.Atoms[2].Multiplicity, 1);
  EXPECT_EQ(atoms.Atoms[2].Thermal_Kind, "isotr");
  EXPECT_EQ(atoms.Atoms[2].Occ, 1.0f);

  struct Case {
    std::optional<std::string_view> kind;
    const Cell_Type* cell;
    bool error;
    std::string coords_kind;  // what the atoms hold
  };
  // The kind is accepted with leading blanks and in lower case. C and S need no cell, whereas F
  // needs one, and so does no kind at all, since that means fractional. The order matters too: the
  // failing cases follow successful ones, so atoms is full beforehand and its zero count shows
  // that a failure empties the list.
  for (const Case& c : std::vector<Case>{{"  C", nullptr, false, "C"},
                                         {"c", nullptr, false, "C"},
                                         {"S", nullptr, false, "S"},
                                         {"Z", &cell, false, "Z"},
                                         {std::nullopt, nullptr, true, ""},
                                         {"F", nullptr, true, ""}}) {
    Init_Err_Molecule();
    Molecule_to_Atom_List(m, atoms, c.kind, c.cell);
    EXPECT_EQ(Err_Molecule, c.error) << c.kind.value_or("none");
    if (c.error) {
      EXPECT_EQ(Err_Molecule_Mess, "You need the Cell_Type on this routine");
      EXPECT_EQ(atoms.N_Atoms, 0);
      continue;
    }
    Molecule want = m;
    if (c.coords_kind == "S") Cartesian_to_Spherical(want);
    // The cell is passed here as it was to the list, so both sides take the same path and can be
    // compared exactly.
    if (c.coords_kind == "Z") Cartesian_to_Zmatrix(want, nullptr, &cell);
    EXPECT_EQ(atoms.Atoms[5].Coords, want.Atom_Coord[5]) << c.coords_kind;
  }
  Molecule empty;
  Init_Err_Molecule();
  // No cell is given, which is an error for a molecule with atoms; an empty molecule is not
  // refused for it.
  Molecule_to_Atom_List(empty, atoms);
  EXPECT_EQ(atoms.N_Atoms, 0);
  EXPECT_FALSE(Err_Molecule);
}

// Free atoms first, then the atoms of the molecules placed in the crystal;
// a molecule not placed takes no room in the list.
TEST(MoleculeAtomList, MolecularCrystalListsFreeAtomsThenPlacedMolecules) {
  Molecular_Crystal mc;
  Init_Molecular_Crystal(mc, 3, 3);
  mc.Cell = Cell();
  for (int i = 0; i < 3; ++i) mc.Free_Atoms[static_cast<std::size_t>(i)].Label = "F" + std::to_string(i + 1);
  // The first atom sits at the local origin, so once placed its fractional position is exactly the
  // molecule's Centre, whatever the orientation. The checks on entries 3 and 7 rely on this.
  const std::vector<Vec3R> xyz{{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {3, 1.5f, 0}};
  for (int j = 0; j < 3; ++j) {
    Molecule& m = mc.Molecules[static_cast<std::size_t>(j)];
    m = fixture::Cartesian_Molecule("M" + std::to_string(j + 1), {"C", "C", "C", "C"}, xyz);
    m.In_Crystal = j != 1;
    m.Centre = {0.1f * static_cast<float>(j), 0.2f, 0.3f};
  }
  Atom_List atoms;
  Init_Err_Molecule();
  Molecular_Crystal_to_Atom_List(mc, atoms);
  ASSERT_FALSE(Err_Molecule);
  // Three free atoms and two placed molecules of four atoms give 3 + 4 + 4 = 11. Entries 0 to 2
  // are the free atoms, 3 to 6 the first molecule and 7 to 10 the third, so the second leaves no
  // gap.
  ASSERT_EQ(atoms.N_Atoms, 11);
  EXPECT_EQ(atoms.Atoms[2].Label, "F3");
  EXPECT_EQ(atoms.Atoms[3].Coords, mc.Molecules[0].Centre);
  EXPECT_EQ(atoms.Atoms[7].Coords, mc.Molecules[2].Centre);
  EXPECT_EQ(atoms.Atoms[10].Label, "C4");

  mc.Free_Count = 5;  // more than the array holds: only those it holds
  Molecular_Crystal_to_Atom_List(mc, atoms);
  EXPECT_EQ(atoms.N_Atoms, 11);
  Molecular_Crystal none;
  Molecular_Crystal_to_Atom_List(none, atoms);
  EXPECT_EQ(atoms.N_Atoms, 0);
}

TEST(MoleculeListings, CrystalListingAndTheCentreOfAMoleculeWithoutAtoms) {
  Molecular_Crystal mc;
  Init_Molecular_Crystal(mc, 1, 1);
  mc.Cell = Cell();
  // In the expected line Fe replaces the letters "ve" of this label, "rwr" survives after it, and
  // the first number's field covers the closing "itten".
  mc.Free_Atoms[0].Label = "Longlabel_overwritten";
  mc.Free_Atoms[0].Chem_Symbol = "Fe";
  mc.Free_Atoms[0].Coords = {0.125f, 0.25f, 0.5f};
  Allocate_Molecule_Atoms(mc.Molecules[0], 0);
  mc.Molecules[0].Coord_Kind = "C";
  mc.Molecules[0].Mol_Name = "EMPTY";
  const std::vector<std::string> out = fixture::Capture([&](int u) { Write_Molecular_Crystal_Info(mc, u); });
  const auto has = [&out](const std::string& text) {
    for (const std::string& l : out)
      if (l == text) return true;
    return false;
  };
  EXPECT_TRUE(has("      Molecular Crystal Information  "));
  EXPECT_TRUE(has(" => Number of Free Atoms:    1"));
  // The symbol and the numbers overwrite the end of a long label.
  EXPECT_TRUE(has("    Longlabel_oFerwr     0.1250     0.2500     0.5000     0.0000     0.0000"));
  EXPECT_TRUE(has(" =>  MOLECULE of name :  EMPTY"));
  EXPECT_TRUE(has("  => Euler Matrix of molecule ( EMPTY ):"));
  // A centre is an average over the atoms, so with none the listing must leave the line out.
  for (const std::string& l : out) EXPECT_EQ(l.find("Geometrical centre"), std::string::npos) << l;
}

}  // namespace
