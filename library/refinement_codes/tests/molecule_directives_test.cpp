// Directives, relations and copies of molecules and molecular crystals.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "molecule_fixtures.hpp"
#include "test_groups.hpp"
#include "vdl/refinement_codes/atom_codes.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/equal.hpp"
#include "vdl/refinement_codes/molecular_codes.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "wyckoff_sites.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Vec3I;
using vdl::molecules::Molecular_Crystal;
using vdl::molecules::Molecule;

namespace {

// Parameter numbers count from 1 while the vectors count from 0, so Name and Owner subtract one.
// They need n in 1..Count: code 0 stands for a slot without parameter, and here it would wrap to a
// huge index.
int32_t Count() { return rc::Refinable_Parameters.Count; }
std::string Name(int32_t n) { return rc::Refinable_Parameters.Name[static_cast<std::size_t>(n - 1)]; }
int32_t Owner(int32_t n) { return rc::Refinable_Parameters.Owner_Index[static_cast<std::size_t>(n - 1)]; }

// The text becomes file lines and the whole range 1..N_Lines, both ends included, is read. A lone
// molecule is read with the group passed in, while the crystal overload below relies on the group
// set in c.Spg. Codes land in the object, names and values in the global Refinable_Parameters, so
// one object at a time can match that vector.
void Read(Molecule& mol, const std::string& text, const vdl::symmetry::Space_Group& g) {
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  rc::Read_Molecule_Refinement_Codes(lines, 1, lines.N_Lines, mol, g);
}

void Read(Molecular_Crystal& c, const std::string& text) {
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  rc::Read_Molecular_Crystal_Codes(lines, 1, lines.N_Lines, c);
}

// C1 x, y, z on 1-3, C2's occupancy on 4, the centre on 5-7 (P 1).
Molecule Coded_Molecule(const vdl::symmetry::Space_Group& g) {
  Molecule mol = refcodes_test::One_Molecule();
  // The directives run in order, and the order fixes the numbers the tests below count on. In P 1
  // no symmetry ties or blocks a coordinate, so C1 gets three parameters.
  Read(mol, "vary xyz C1\nvary occ C2\nvary cent\n", g);
  // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand in
  // a function that returns a Molecule.
  EXPECT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(Count(), 7);
  return mol;
}

// Every code within 0..Count, every parameter held, and held by the slot
// whose name and owner it carries (names: any of the slot's spellings).
void Expect_Consistent(Molecular_Crystal& c) {
  const int32_t count = Count();
  // Maps each parameter number to the slots that carry it, a slot being its accepted names and its
  // owner. Tied slots share a number, so one entry may hold several.
  std::map<int32_t, std::vector<std::pair<std::set<std::string>, int32_t>>> holders;
  // An ASSERT inside the lambda leaves the lambda alone. An out-of-range code is thus reported and
  // not recorded, and the walk over the other slots goes on. Code 0 is in range but adds no
  // holder.
  const auto add = [&](int32_t code, std::set<std::string> names, int32_t owner) {
    ASSERT_GE(code, 0);
    ASSERT_LE(code, count) << *names.begin();
    if (code > 0) holders[code].emplace_back(std::move(names), owner);
  };
  const char* atom_names[] = {"X_", "Y_", "Z_"};
  // Atoms are numbered from 1 through the free atoms and then on through the molecules in order,
  // which is the number Owner holds for them. In a crystal of O1, O2 and two molecules of two
  // atoms, C1 is 3 and C3 is 5.
  int32_t number = 0;
  for (int32_t i = 0; i < c.Free_Count; ++i) {
    auto& a = c.Free_Atoms[static_cast<std::size_t>(i)];
    ++number;
    for (std::size_t k = 0; k < 3; ++k) add(a.Coords_Code[k], {atom_names[k] + a.Label}, number);
    add(a.Biso_Code, {"B_" + a.Label}, number);
    add(a.Occ_Code, {"Occ_" + a.Label}, number);
    // The six anisotropic terms take their prefixes from entries 5 to 10 of the name table, in the
    // order of U_Code. The centre uses entries 12 to 14 and the angles 15 to 17 further down.
    for (std::size_t k = 0; k < 6; ++k)
      add(a.U_Code[k], {std::string(rc::Code_Name_Table[5 + k]) + a.Label}, number);
  }
  for (int32_t m = 0; m < c.Mol_Count; ++m) {
    auto& mol = c.Molecules[static_cast<std::size_t>(m)];
    const std::string tail = std::to_string(m + 1);
    for (int32_t k = 0; k < mol.Atom_Count; ++k) {
      const auto i = static_cast<std::size_t>(k);
      ++number;
      for (std::size_t j = 0; j < 3; ++j)
        add(mol.Atom_Coord_Refs[i][j], {atom_names[j] + mol.Atom_Label[i]}, number);
      add(mol.Atom_Biso_Ref[i], {"B_" + mol.Atom_Label[i]}, number);
      add(mol.Atom_Occ_Ref[i], {"Occ_" + mol.Atom_Label[i]}, number);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string xc(rc::Code_Name_Table[12 + k]);
      const std::string th(rc::Code_Name_Table[15 + k]);
      // Quantities of a whole molecule are owned by minus its number, so molecule 1 is -1 and
      // cannot be mistaken for atom 1. A centre parameter may be spelled in two ways, hence the
      // set of two names.
      add(mol.Centre_Refs[k], {xc + "entre_Mol" + tail, xc + "Mol" + tail}, -(m + 1));
      add(mol.Angles_Refs[k], {th + "Orient_Mol" + tail}, -(m + 1));
    }
  }
  // The keys lie in 1..count and are distinct, so if there are count of them no number is missing.
  // A gap left after a removal, say codes 1, 2 and 4 with Count 4, gives three keys and stops
  // here.
  ASSERT_EQ(static_cast<int32_t>(holders.size()), count);
  for (const auto& [n, hs] : holders) {
    // A parameter has one name and one owner but may have several holders after a tie, so it is
    // enough that one of them matches. Name and owner must match on the same holder, since two
    // atoms may share a label.
    bool named = false;
    for (const auto& [names, owner] : hs) named = named || (names.count(Name(n)) && owner == Owner(n));
    EXPECT_TRUE(named) << "parameter " << n << " " << Name(n) << " owner " << Owner(n);
  }
}

}  // namespace

TEST(MoleculeEqual, TiesAndRenumbering) {
  const auto g = refcodes_test::Group("P 1");
  Molecule mol = Coded_Molecule(g);
  const int32_t relations = rc::Constraint_Relations.Count;
  // A dependent without parameter takes the factor; one without factor, at
  // the end, the lead's multiplier.
  rc::Read_Molecule_Equal("X_C1 Y_C2 0.5 Z_C2", mol);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(mol.Atom_Coord_Refs[1], (Vec3I{0, 1, 1}));
  EXPECT_EQ(mol.Atom_Coord_Codes[1][1], 0.5f);
  EXPECT_EQ(mol.Atom_Coord_Codes[1][2], 1.0f);
  EXPECT_EQ(Count(), 7);
  EXPECT_EQ(rc::Constraint_Relations.Count, relations + 2);
  // A dependent with a parameter of its own: it goes, the rest move down.
  rc::Read_Molecule_Equal("x_c1 y_c1", mol);
  EXPECT_EQ(mol.Atom_Coord_Refs[0], (Vec3I{1, 1, 2}));
  EXPECT_EQ(mol.Centre_Refs, (Vec3I{4, 5, 6}));
  EXPECT_EQ(Count(), 6);
  // Below the lead: the lead's number drops with the removal.
  rc::Read_Molecule_Equal("Xc_any Occ_C2 -1", mol);
  EXPECT_EQ(mol.Centre_Refs, (Vec3I{3, 4, 5}));
  EXPECT_EQ(mol.Atom_Occ_Ref[1], 3);
  EXPECT_EQ(mol.Atom_Occ_Code[1], -1.0f);
  EXPECT_EQ(Name(3), "Xc_Mol");
  // Already tied: only the multiplier changes.
  rc::Read_Molecule_Equal("Xc_ Occ_C2 0.25", mol);
  EXPECT_EQ(mol.Atom_Occ_Ref[1], 3);
  EXPECT_EQ(mol.Atom_Occ_Code[1], 0.25f);
  EXPECT_EQ(Count(), 5);

  // The first eight rows fail on the lead and the rest on a dependent, which the wording of the
  // messages tells apart. B_C1 and Theta_ are valid names whose slots hold code 0, so there is no
  // parameter to follow.
  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      {"X_C1", "EQUAL keyword needs two labels: X_C1"},
      {"C1 X_C2", "The name C1 does not fit any known code-name of Vardelo"},
      {"Q_C1 X_C2", "Code-name not found for parameter name: Q_C1"},
      {"Th_L_C1 X_C2", "Code-name not found for parameter name: Th_L_C1"},
      {"X_C9 X_C2", "Incompatible relation: X_C9"},
      {"B11_C1 X_C2", "Incompatible Code-name for parameter name: B11_C1"},
      {"B_C1 X_C2", "No refinable parameter was selected for B_C1"},
      {"Theta_ X_C2", "No refinable parameter was selected for Theta_"},
      {"X_C1 C2", "No Vardelo code-name was found for C2"},
      {"X_C1 Q_C2", "Code-name not found for Q_C2"},
      {"X_C1 X_C9", "Incompatible relation: X_C9"},
      {"X_C1 B12_C2", "Incompatible Code-name for B12_C2"},
  };
  for (const auto& e : errors) {
    // mol is shared by the rows, so each one is compared with a copy taken just before it. A
    // refused relation must leave the coordinate codes and the 5 parameters in place for the next
    // row.
    const Molecule before = mol;
    rc::Read_Molecule_Equal(e.text, mol);
    EXPECT_TRUE(rc::Err_Refinement_Codes) << e.text;
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, e.message);
    EXPECT_EQ(mol.Atom_Coord_Refs, before.Atom_Coord_Refs) << e.text;
    EXPECT_EQ(Count(), 5);
  }
  // A label of seven characters cannot be named.
  mol.Atom_Label[2] = "Carbon3";
  rc::Read_Molecule_Equal("X_C1 X_Carbon3", mol);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Incompatible relation: X_Carbon3");
}

// Molecule lines: case, indentation, comments; a bani group and an equality
// error reach the caller.
TEST(MoleculeDirectives, LinesOfOneMolecule) {
  const auto g = refcodes_test::Group("P 1");
  Molecule mol = refcodes_test::One_Molecule();
  // Fixing C1 first, when nothing is refined yet, is harmless. C1 then takes 1-3 with bounds 0.1
  // and 0.4, and C2 takes 4-6. The indented vary occ adds nothing, so C3's occupancy is 7 and C1's
  // stays 0. The text after the exclamation mark is not read, which leaves B_C3 unrefined. X_C3
  // and the three angles then follow as 8 and 9-11.
  Read(mol,
       "FIX XYZ c1\n"
       "VARY xyz c1 0.1 0.4 C2\n"
       " vary occ\n"
       "vary occ C3 0 1 ! B_C3\n"
       "equa Occ_C3 Occ_C2 0.5\n"
       "vary X_C3 orie 0 360 1 1\n",
       g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(mol.Atom_Coord_Refs[0], (Vec3I{1, 2, 3}));
  EXPECT_FLOAT_EQ(rc::Refinable_Parameters.Bounds[0][1], 0.4f);
  EXPECT_EQ(mol.Atom_Coord_Refs[1], (Vec3I{4, 5, 6}));
  EXPECT_EQ(mol.Atom_Occ_Ref, (std::vector<int32_t>{0, 7, 7}));
  EXPECT_EQ(mol.Atom_Occ_Code[1], 0.5f);
  EXPECT_EQ(mol.Atom_Biso_Ref[2], 0);
  EXPECT_EQ(Name(8), "X_C3");
  EXPECT_EQ(mol.Angles_Refs, (Vec3I{9, 10, 11}));
  EXPECT_EQ(rc::Refinable_Parameters.Boundary_Condition[8], 1);

  // A new One_Molecule also sets the global Count back to 0, so the numbers start from 1 again.
  mol = refcodes_test::One_Molecule();
  // The equality fails because X_C1 has no parameter, yet reading goes on and C2 gets 1-3. The
  // bani line then adds nothing, nor does the vary occ after it, and the message kept is that of
  // the first error.
  Read(mol, "equa X_C1 Y_C1\nvary xyz C2\nvary bani C2\nvary occ\n", g);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "No refinable parameter was selected for X_C1");
  EXPECT_EQ(Count(), 3);
  // Without an earlier error the bani message itself comes through, which also shows that a new
  // reading does not keep the old message.
  Read(mol, "vary bani C2\nvary occ\n", g);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess,
            "The option bani belongs to atom lists, not to a molecule: bani C2");
  EXPECT_EQ(Count(), 3);
  // Six option groups are one more than a line may hold. The line is refused as a whole: Count
  // stays at 3 although the first five groups would fit. Searching backwards from position 0 makes
  // rfind a test of the prefix.
  Read(mol, "vary xyz C1 occ C2 biso C3 all C1 cent C1 orie C1\n", g);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess.rfind("More than 5 option groups in: ", 0), 0u);
  EXPECT_EQ(Count(), 3);
}

TEST(MolcrysEqual, FreeAtomsMoleculeAtomsAndMolecules) {
  Molecular_Crystal c = refcodes_test::Crystal(2);
  // O1 xyz 1-3, O2 xyz 4-6, the centres 7-12, O1's betas 13-18, C3's
  // occupancy 19.
  Read(c, "vary atoms xyz O1 O2\nvary MOL cent\nvary atoms bani O1\nvary MOL occ C3\n");
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  ASSERT_EQ(Count(), 19);
  Expect_Consistent(c);
  int32_t relations = rc::Constraint_Relations.Count;
  // X_O2 and Y_O2 give up 4 and 5, so Z_O2 falls from 6 to 4, the centres from 7-12 to 5-10, the
  // betas to 11-16 and C3's occupancy to 17.
  rc::Read_Molcrys_Equal_Line("X_O1 X_O2 0.5 Y_O2", c);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(c.Free_Atoms[1].Coords_Code, (Vec3I{1, 1, 4}));
  EXPECT_EQ(c.Free_Atoms[1].Coords_Multiplier[0], 0.5f);
  EXPECT_EQ(c.Free_Atoms[1].Coords_Multiplier[1], 1.0f);
  EXPECT_EQ(Count(), 17);
  EXPECT_EQ(rc::Constraint_Relations.Count, relations + 2);
  // A relation given twice un-refines nothing.
  rc::Read_Molcrys_Equal_Line("x_o1 X_O2 0.5", c);
  EXPECT_EQ(c.Free_Atoms[0].Coords_Code[0], 1);
  EXPECT_EQ(Count(), 17);
  // Xc_MOL leads with molecule 1's x; Yc_MOL ties y of every molecule.
  relations = rc::Constraint_Relations.Count;
  // The lead is 5. Removing y of molecule 1 (6) moves y of molecule 2 from 9 to 8, and removing
  // that one moves z of molecule 2 down to 8. Each removal renumbers the slots still to be tied,
  // so their codes must be read afresh.
  rc::Read_Molcrys_Equal_Line("Xc_MOL Yc_MOL", c);
  EXPECT_EQ(c.Molecules[0].Centre_Refs, (Vec3I{5, 5, 6}));
  EXPECT_EQ(c.Molecules[1].Centre_Refs, (Vec3I{7, 5, 8}));
  EXPECT_EQ(Count(), 15);
  EXPECT_EQ(rc::Constraint_Relations.Count, relations + 3);
  // The father's number drops when a lower one goes: Z_O2 (4) follows X_C3.
  c.Molecules[1].Atom_Label[1] = "O1";  // a free atom's label names the free atom
  // C3's occupancy is 15 before the line and 14 once Z_O2 gives up 4. Occ_O1, tied after that,
  // must get 14 too. The molecule atom relabelled O1 keeps 0, because free atoms are searched
  // first.
  rc::Read_Molcrys_Equal_Line("Occ_C3 Z_O2 2 Occ_O1", c);
  EXPECT_EQ(c.Molecules[1].Atom_Occ_Ref[0], 14);
  EXPECT_EQ(c.Free_Atoms[1].Coords_Code[2], 14);
  EXPECT_EQ(c.Free_Atoms[1].Coords_Multiplier[2], 2.0f);
  EXPECT_EQ(c.Free_Atoms[0].Occ_Code, 14);
  EXPECT_EQ(c.Molecules[1].Atom_Occ_Ref[1], 0);
  // The betas of O2 follow O1's term by term.
  relations = rc::Constraint_Relations.Count;
  // One name stands for six terms here, so six relations are added. O2 had no betas of its own,
  // and therefore no parameter is removed.
  rc::Read_Molcrys_Equal_Line("B11_O1 Bns_O2 0.5", c);
  EXPECT_EQ(c.Free_Atoms[1].U_Code, c.Free_Atoms[0].U_Code);
  EXPECT_EQ(c.Free_Atoms[1].U_Multiplier[4], 0.5f);
  EXPECT_EQ(rc::Constraint_Relations.Count, relations + 6);
  // A Theta_ father of molecule 2 is its own angle.
  Read(c, "vary MOL2 orie\n");
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  rc::Read_Molcrys_Equal_Line("Theta_MOL2 Phi_MOL2 -1", c);
  EXPECT_EQ(c.Molecules[1].Angles_Refs[1], c.Molecules[1].Angles_Refs[0]);
  EXPECT_EQ(c.Molecules[1].Angles_Codes[1], -1.0f);
  Expect_Consistent(c);

  // A label held by two molecules names the later one's atom.
  c.Molecules[0].Atom_Label[0] = "Cx";
  c.Molecules[1].Atom_Label[0] = "Cx";
  // Equality names resolve to the last molecule with the label, whereas a vary line with plain MOL
  // takes the first one, as the SelectorsAndLines test shows.
  rc::Read_Molcrys_Equal_Line("X_O1 B_Cx", c);
  EXPECT_EQ(c.Molecules[1].Atom_Biso_Ref[0], 1);
  EXPECT_EQ(c.Molecules[0].Atom_Biso_Ref[0], 0);
  // A later name that fails leaves the earlier ties made.
  rc::Read_Molcrys_Equal_Line("X_O1 Y_Cx B12_Cx", c);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Option no valid");
  EXPECT_EQ(c.Molecules[1].Atom_Coord_Refs[0][1], 1);

  const int32_t count = Count();
  // The last row needs the tie just made: Y_Cx now has a parameter, so the line gets past the lead
  // and fails on its kind, since a molecule's atom has no six terms for Bns_O2 to follow.
  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      {"X_O1", "EQUAL keyword needs two labels: X_O1"},
      {"O1 X_O2", "The name O1 does not fit any known code-name of Vardelo"},
      {"Q_O1 X_O2", "Code-name not found for parameter name: Q_O1"},
      {"X_Q9 X_O2", "Incompatible option for parameter name: X_Q9"},
      {"B_O1 X_O2", "No refinable parameter was selected for B_O1"},
      {"Bns_O1 X_O2", "No refinable parameter was selected for Bns_O1"},
      {"B11_Cx X_O2", "Option no valid"},
      {"Xc_O1 X_O2", "Option no valid"},
      {"Xc_MOL3 X_O2", "The crystal holds no molecule 3 for Xc_MOL3"},
      {"Xc_MOL1a X_O2", "The molecule number of Xc_MOL1a is not an integer"},
      {"X_O1 O2", "No Vardelo code-name was found for O2"},
      {"X_O1 Q_O2", "Code-name not found for Q_O2"},
      {"X_O1 X_Q9", "Incompatible option for parameter name: X_Q9"},
      {"X_O1 Yc_O2", "Option no valid"},
      {"X_O1 Yc_MOL9", "The crystal holds no molecule 9 for Yc_MOL9"},
      {"Y_Cx Bns_O2", "The father of Bns_O2 is no free atom with anisotropic terms"},
  };
  for (const auto& e : errors) {
    const Molecular_Crystal before = c;
    rc::Read_Molcrys_Equal_Line(e.text, c);
    EXPECT_TRUE(rc::Err_Refinement_Codes) << e.text;
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, e.message);
    EXPECT_EQ(c.Free_Atoms[1].Coords_Code, before.Free_Atoms[1].Coords_Code) << e.text;
    EXPECT_EQ(c.Molecules[1].Centre_Refs, before.Molecules[1].Centre_Refs) << e.text;
    EXPECT_EQ(Count(), count);
  }
  // Xc_MOL without a number means molecule 1 when it leads, which an empty crystal lacks. Building
  // this crystal clears the global vector, so the codes in c no longer match it from here on.
  Molecular_Crystal none = refcodes_test::Crystal(0);
  Read(none, "vary atoms xyz O1\n");
  rc::Read_Molcrys_Equal_Line("X_O1 Xc_MOL", none);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "The crystal holds no molecule 1 for Xc_MOL");
}

TEST(MolecularCrystalDirectives, SelectorsAndLines) {
  Molecular_Crystal c = refcodes_test::Crystal(2);
  // Before the last line the centre of molecule 1 holds 1-3, its angles 4-6, C3 7-9, O1 10-12 and
  // the two occupancies 13 and 14. Fixing the centres drops 1-3 and moves the rest down by three,
  // leaving 11. The dfix line, the word ther and the commented line add nothing.
  Read(c,
       "vary MOL1 cent orie\n"
       "  vary MOL xyz C3\n"
       "dfix 1.5 0.1 O1 O2\n"
       "vary atoms xyz O1 0 1\n"
       "vary MOL2 ther occ 0 1\n"
       "! vary MOL2 biso\n"
       "fix MOL cent\n");
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  const char* names[] = {"Theta_Orient_Mol1",
                         "Phi_Orient_Mol1",
                         "Chi_Orient_Mol1",
                         "X_C3",
                         "Y_C3",
                         "Z_C3",
                         "X_O1",
                         "Y_O1",
                         "Z_O1",
                         "Occ_C3",
                         "Occ_C4"};
  ASSERT_EQ(Count(), 11);
  for (int32_t n = 1; n <= 11; ++n) EXPECT_EQ(Name(n), names[n - 1]);
  EXPECT_EQ(Owner(4), 5);
  EXPECT_EQ(Owner(1), -1);
  // O1's x moved from 10 to 7 when the centre went, and its upper bound 1 had to move with it.
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[6][1], 1.0f);
  EXPECT_EQ(c.Molecules[0].Centre_Refs, (Vec3I{0, 0, 0}));
  Expect_Consistent(c);

  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      // The word after vary is always the selector: xyz here.
      {"vary xyz O1\n", "Option Not defined"},
      {"vary MOL3 xyz C1\n", " Atom label not found for C1"},
      {"vary MOL2 xyz C1\n", " Atom label not found for C1"},
      {"vary atoms cent\n", "Option Not defined"},
      {"equa X_Q1 X_O1\nvary MOL1 occ\n", "Incompatible option for parameter name: X_Q1"},
  };
  for (const auto& e : errors) {
    // The rows work on the same crystal and add up. The first four add no parameter, so the vary
    // in the last one gives C1 and C2 the occupancies 12 and 13, which the check after the loop
    // and the 14 for B_C1 rely on.
    Read(c, e.text);
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, e.message) << e.text;
  }
  // A relation's error does not stop the reading.
  EXPECT_EQ(c.Molecules[0].Atom_Occ_Ref[0], 12);
  Expect_Consistent(c);
  // Selector 0 takes the first molecule holding the label.
  c.Molecules[1].Atom_Label[0] = "C1";
  Read(c, "vary MOL B_C1\n");
  EXPECT_EQ(c.Molecules[0].Atom_Biso_Ref[0], 14);
  EXPECT_EQ(c.Molecules[1].Atom_Biso_Ref[0], 0);
}

// Values copied back right after the vary leave the crystal as it was; ties
// are exact; shifts move each quantity by multiplier x shift.
TEST(MolecularCrystalStateVector, RoundTrips) {
  for (const char* kind : {"F", "C"}) {
    SCOPED_TRACE(kind);
    Molecular_Crystal c = refcodes_test::Crystal(2, "P -4 21 m", kind);
    c.Free_Atoms[0].Coords = {0.3f, 0.8f, 0.5f};  // x, x+1/2, z
    c.Molecules[1].Atom_Coord[0] = {0.2f, 0.2f, 0.1f};
    Read(c, "vary atoms xyz occ biso bani\nvary MOL all C1 C3\n");
    ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
    Expect_Consistent(c);
    const Molecular_Crystal before = c;
    // Mode V writes multiplier times Value into each coded slot. Straight after the vary that must
    // return the very same floats, so the comparisons are exact.
    rc::Vector_To_MolCrystal_Parameters(c, "V");
    ASSERT_FALSE(rc::Err_Refinement_Codes);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(c.Free_Atoms[i].Coords, before.Free_Atoms[i].Coords);
      EXPECT_EQ(c.Free_Atoms[i].U, before.Free_Atoms[i].U);
      EXPECT_EQ(c.Free_Atoms[i].Occ, before.Free_Atoms[i].Occ);
      EXPECT_EQ(c.Free_Atoms[i].Coords_Sigma, before.Free_Atoms[i].Coords_Sigma);  // not set
      EXPECT_EQ(c.Molecules[i].Atom_Coord, before.Molecules[i].Atom_Coord);
      EXPECT_EQ(c.Molecules[i].Atom_Biso, before.Molecules[i].Atom_Biso);
      EXPECT_EQ(c.Molecules[i].Centre, before.Molecules[i].Centre);
      EXPECT_EQ(c.Molecules[i].Angles, before.Molecules[i].Angles);
    }
    // One centre parameter for every molecule, tied populations.
    rc::Read_Molcrys_Equal_Line("Xc_MOL1 Xc_MOL -1", c);
    rc::Read_Molcrys_Equal_Line("Occ_O1 Occ_C3 0.5 Occ_O2", c);
    ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
    Expect_Consistent(c);
    auto& p = rc::Refinable_Parameters;
    for (int32_t n = 1; n <= Count(); ++n) {
      // Each number gets its own value and shift, for instance 0.32 and 0.002 for n = 2, so a slot
      // that reads a neighbour's parameter shows up.
      p.Value[static_cast<std::size_t>(n - 1)] = 0.01f * static_cast<float>(n) + 0.3f;
      p.Shift[static_cast<std::size_t>(n - 1)] = 0.001f * static_cast<float>(n);
    }
    rc::Vector_To_MolCrystal_Parameters(c, "v");
    const auto value = [&](int32_t n) { return p.Value[static_cast<std::size_t>(n - 1)]; };
    // These are references into c, so they show the new values after each later copy, while tied
    // below is a real copy that keeps the old ones.
    const auto& m1 = c.Molecules[0];
    const auto& m2 = c.Molecules[1];
    EXPECT_EQ(m1.Centre_Refs[0], m2.Centre_Refs[0]);
    EXPECT_EQ(m1.Centre[0], -1.0f * value(m1.Centre_Refs[0]));
    EXPECT_EQ(m2.Centre[0], -1.0f * value(m1.Centre_Refs[0]));
    EXPECT_EQ(m2.Atom_Occ[0], 0.5f * value(c.Free_Atoms[0].Occ_Code));
    EXPECT_EQ(c.Free_Atoms[1].Occ, c.Free_Atoms[0].Occ);
    // x, x+1/2 stays on its site.
    EXPECT_FLOAT_EQ(c.Free_Atoms[0].Coords[1] - c.Free_Atoms[0].Coords[0], 0.5f);
    const Molecular_Crystal tied = c;
    // Without a mode the call adds multiplier times Shift to the present value. The expected
    // values are written as the same float expression, so that exact equality can hold.
    rc::Vector_To_MolCrystal_Parameters(c);
    const auto shift = [&](int32_t n) { return p.Shift[static_cast<std::size_t>(n - 1)]; };
    EXPECT_EQ(m2.Centre[0], tied.Molecules[1].Centre[0] + -1.0f * shift(m1.Centre_Refs[0]));
    EXPECT_EQ(m2.Angles[2], tied.Molecules[1].Angles[2] + m2.Angles_Codes[2] * shift(m2.Angles_Refs[2]));
    EXPECT_EQ(m2.Atom_Coord[0][2], tied.Molecules[1].Atom_Coord[0][2] +
                                       m2.Atom_Coord_Codes[0][2] * shift(m2.Atom_Coord_Refs[0][2]));
    EXPECT_EQ(c.Free_Atoms[1].U[3],
              tied.Free_Atoms[1].U[3] + c.Free_Atoms[1].U_Multiplier[3] * shift(c.Free_Atoms[1].U_Code[3]));
    // A code above Count stops the copy.
    c.Molecules[1].S_Refs[2][2] = Count() + 1;
    c.Molecules[1].S_Codes[2][2] = 1.0f;
    rc::Vector_To_MolCrystal_Parameters(c, "V");
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Number of Refinable parameters is wrong");
  }
}

TEST(MoleculeStateVector, RoundTripsOfOneMolecule) {
  const auto g = refcodes_test::Group("P 4/m m m");
  Molecule mol = refcodes_test::One_Molecule();
  Read(mol, "vary all\nvary xyz C2\n", g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  // T22 is tied by hand, past the directives. C1 lies on the four-fold axis, so its x and y get no
  // parameter and its z is number 1. T22 then becomes 0.5 x 0.31 = 0.155.
  mol.T_Refs[1] = 1;  // T22 follows Z_C1 at half of it
  mol.T_Codes[1] = 0.5f;
  const Molecule before = mol;
  rc::Refinable_Parameters.Value[0] = mol.Atom_Coord[0][2];
  rc::Vector_To_Molecule_Parameters(mol, "V");
  ASSERT_FALSE(rc::Err_Refinement_Codes);
  EXPECT_EQ(mol.Atom_Coord, before.Atom_Coord);
  EXPECT_EQ(mol.Atom_Occ, before.Atom_Occ);
  EXPECT_EQ(mol.Centre, before.Centre);
  EXPECT_EQ(mol.Angles, before.Angles);
  EXPECT_EQ(mol.T_Tensor[1], 0.5f * mol.Atom_Coord[0][2]);
  rc::Read_Molecule_Equal("Occ_C1 Occ_C2 0.5 B_C3 2", mol);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  auto& p = rc::Refinable_Parameters;
  for (std::size_t n = 0; n < static_cast<std::size_t>(Count()); ++n) p.Shift[n] = 0.01f;
  const Molecule tied = mol;
  // The mode x is neither V nor the default and must leave the occupancies alone. The shifts are
  // already set, so an addition made here would show. The default call after it adds 0.5 x 0.01 to
  // C2's occupancy and 2 x 0.01 to C3's B.
  rc::Vector_To_Molecule_Parameters(mol, "x");
  EXPECT_EQ(mol.Atom_Occ, tied.Atom_Occ);
  rc::Vector_To_Molecule_Parameters(mol);
  EXPECT_EQ(mol.Atom_Occ[1], tied.Atom_Occ[1] + 0.5f * 0.01f);
  EXPECT_EQ(mol.Atom_Biso[2], tied.Atom_Biso[2] + 2.0f * 0.01f);
  EXPECT_EQ(mol.T_Tensor[1], tied.T_Tensor[1] + 0.5f * 0.01f);
  rc::Vector_To_Molecule_Parameters(mol, "V");
  EXPECT_EQ(mol.Atom_Occ[1], 0.5f * p.Value[static_cast<std::size_t>(mol.Atom_Occ_Ref[0] - 1)]);
  EXPECT_EQ(mol.Atom_Biso[2], 2.0f * p.Value[static_cast<std::size_t>(mol.Atom_Occ_Ref[0] - 1)]);
}

// Random fix, vary and equal requests on a crystal of free atoms and two
// molecules keep the codes dense and every parameter held, named and owned;
// fixing everything empties the vector.
TEST(MolecularCrystalCodes, RandomSequencesKeepTheVectorConsistent) {
  // The fixed seed makes a failure repeatable. The generator's sequence is set by the C++
  // standard, but that of uniform_int_distribution is not, so the steps may differ between
  // standard libraries.
  std::mt19937 gen(4212);
  const char* words[] = {"X_O1",    "Y_O2",   "B11_O1",     "Bns_O2",   "Occ_C1", "Z_C3", "B_C4",
                         "Xc_MOL1", "Yc_MOL", "Theta_MOL2", "Chi_MOL1", "Occ_O2", "X_C2"};
  for (const char* group : {"P 1", "P 4/m m m"}) {
    Molecular_Crystal c = refcodes_test::Crystal(2, group);
    // In P 4/m m m this puts O2 on a four-fold axis, where symmetry limits its free coordinates
    // and betas. In P 1 the same position has no such limits.
    c.Free_Atoms[1].Coords = {0.5f, 0.5f, 0.2f};
    const int32_t n_atoms = 6;
    for (int step = 0; step < 400; ++step) {
      // Of the ten values, 0 and 1 give a relation, 2 to 4 a fix and 5 to 9 a vary, so the vector
      // tends to fill up. Requests may be refused, and the error is not looked at: what counts is
      // that the codes still agree afterwards.
      const int r = static_cast<int>(gen() % 10);
      if (r < 2) {
        std::string text = words[gen() % std::size(words)];
        for (int k = 0; k < 2; ++k) text += std::string(" ") + words[gen() % std::size(words)];
        rc::Read_Molcrys_Equal_Line(text, c);
      } else {
        const int32_t atom = std::uniform_int_distribution<int32_t>(1, n_atoms)(gen);
        // A request names its target either by option (1 to 7) or by the index of a single
        // quantity (1 to 18), with the other one set to 0.
        const bool by_option = gen() % 2 == 0;
        const int32_t option = by_option ? std::uniform_int_distribution<int32_t>(1, 7)(gen) : 0;
        const int32_t index = by_option ? 0 : std::uniform_int_distribution<int32_t>(1, 18)(gen);
        const int32_t selector = std::uniform_int_distribution<int32_t>(0, 2)(gen);
        rc::Set_Molecular_Crystal_Codes(option, r < 5 ? "fix" : "var", atom, index, 0, 1, 0.01f, 0, c,
                                        selector);
      }
      Expect_Consistent(c);
      // A failed ASSERT returns from the helper and not from this test, so the loop has to stop
      // itself or the same fault would be reported at each later step.
      if (HasFatalFailure()) return;
    }
    Read(c, "fix atoms xyz occ biso bani\nfix MOL all C1 C2 C3 C4\n");
    EXPECT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
    EXPECT_EQ(Count(), 0) << group;
  }
}

// Free atoms of a crystal on every orbit member of every special Wyckoff
// position of the 530 settings: the numbers of independent coordinates and
// betas cctbx finds, with the codes of the atom-list path.
TEST(MolecularCrystalCodes, FreeAtomsOnWyckoffPositionsAgainstCctbx) {
  Molecular_Crystal c = refcodes_test::Crystal(0);
  vdl::atoms::Atom_List list;
  vdl::atoms::Allocate_Atom_List(1, list);
  // The crystal comes with two free atoms. Cutting it to one makes it the counterpart of the
  // one-atom list.
  c.Free_Count = 1;
  const auto [settings,
              sites] = refcodes_test::For_Each_Wyckoff_Site([&](const refcodes_test::Wyckoff_Site& site) {
    c.Spg = *site.group;
    // The atom is reset for each site so that no codes remain from the last one, and it is copied
    // to the list before any are set. Both paths thus start from the same atom.
    vdl::atoms::Init_Atom(c.Free_Atoms[0]);
    c.Free_Atoms[0].Label = "A";
    c.Free_Atoms[0].Coords = site.x;
    list.Atoms[0] = c.Free_Atoms[0];
    rc::Refinable_Parameters.Count = 0;
    rc::Set_Molecular_Crystal_Codes(1, "var", 1, 0, 0, 1, 0, 0, c, -1);
    rc::Set_Molecular_Crystal_Codes(4, "var", 1, 0, 0, 1, 0, 0, c, -1);
    ASSERT_EQ(Count(), site.n_coordinates + site.n_betas) << site.where;
    // Emptying the vector again lets the second path number from 1 too, and the codes can be
    // compared directly. Option 1 gives the coordinates and option 4 the betas in both.
    rc::Refinable_Parameters.Count = 0;
    rc::Set_Atom_Codes(1, "var", 1, 0, 0, 1, 0, 0, list, *site.group);
    rc::Set_Atom_Codes(4, "var", 1, 0, 0, 1, 0, 0, list, *site.group);
    ASSERT_EQ(c.Free_Atoms[0].Coords_Code, list.Atoms[0].Coords_Code) << site.where;
    ASSERT_EQ(c.Free_Atoms[0].Coords_Multiplier, list.Atoms[0].Coords_Multiplier) << site.where;
    ASSERT_EQ(c.Free_Atoms[0].U_Code, list.Atoms[0].U_Code) << site.where;
    ASSERT_EQ(c.Free_Atoms[0].U_Multiplier, list.Atoms[0].U_Multiplier) << site.where;
  });
  // The checks above sit in a callback and would pass unnoticed if it were not called, so the
  // number of settings and sites is checked as well.
  EXPECT_EQ(settings, 530);
  EXPECT_GT(sites, 16000);
}

// The same on one molecule (C1 on the four-fold axis of P 4/m m m).
TEST(MoleculeCodes, RandomSequencesKeepTheVectorConsistent) {
  std::mt19937 gen(4213);
  const auto g = refcodes_test::Group("P 4/m m m");
  Molecule mol = refcodes_test::One_Molecule();
  const char* words[] = {"X_C1", "Z_C1", "Y_C2", "B_C3", "Occ_C1", "Occ_C2", "Xc_", "Zc_", "Theta_", "Chi_"};
  // As in Expect_Consistent, but atoms count from 1 within the molecule, the molecule itself has
  // owner 0 and its names carry no number. Capturing by reference lets the lambda see mol as it
  // stands at each step.
  const auto consistent = [&] {
    const int32_t count = Count();
    std::map<int32_t, std::vector<std::pair<std::set<std::string>, int32_t>>> holders;
    const auto add = [&](int32_t code, std::set<std::string> names, int32_t owner) {
      ASSERT_GE(code, 0);
      ASSERT_LE(code, count);
      if (code > 0) holders[code].emplace_back(std::move(names), owner);
    };
    const char* xyz[] = {"X_", "Y_", "Z_"};
    for (std::size_t i = 0; i < 3; ++i) {
      const auto owner = static_cast<int32_t>(i + 1);
      for (std::size_t k = 0; k < 3; ++k) add(mol.Atom_Coord_Refs[i][k], {xyz[k] + mol.Atom_Label[i]}, owner);
      add(mol.Atom_Biso_Ref[i], {"B_" + mol.Atom_Label[i]}, owner);
      add(mol.Atom_Occ_Ref[i], {"Occ_" + mol.Atom_Label[i]}, owner);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string xc(rc::Code_Name_Table[12 + k]);
      const std::string th(rc::Code_Name_Table[15 + k]);
      add(mol.Centre_Refs[k], {xc + "Mol", xc + "entre_Mol"}, 0);
      add(mol.Angles_Refs[k], {th + "Mol", th + "Orient_Mol"}, 0);
    }
    ASSERT_EQ(static_cast<int32_t>(holders.size()), count);
    for (const auto& [n, hs] : holders) {
      bool named = false;
      for (const auto& [names, owner] : hs) named = named || (names.count(Name(n)) && owner == Owner(n));
      EXPECT_TRUE(named) << "parameter " << n << " " << Name(n);
    }
  };
  for (int step = 0; step < 400; ++step) {
    const int r = static_cast<int>(gen() % 10);
    if (r < 2) {
      std::string text = words[gen() % std::size(words)];
      for (int k = 0; k < 2; ++k) text += std::string(" ") + words[gen() % std::size(words)];
      rc::Read_Molecule_Equal(text, mol);
    } else {
      const int32_t atom = std::uniform_int_distribution<int32_t>(1, 3)(gen);
      const bool by_option = gen() % 2 == 0;
      const int32_t option = by_option ? std::uniform_int_distribution<int32_t>(1, 7)(gen) : 0;
      const int32_t index = by_option ? 0 : std::uniform_int_distribution<int32_t>(1, 18)(gen);
      rc::Fill_Molecule_Codes(option, r < 5 ? "fix" : "var", atom, index, 0, 1, 0.01f, 0, mol, g);
    }
    consistent();
    if (HasFatalFailure()) return;
  }
  // Without labels this covers the three atoms as well as the centre and angles. Tied slots must
  // be released too before Count can reach 0.
  Read(mol, "fix all\n", g);
  EXPECT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(Count(), 0);
}
