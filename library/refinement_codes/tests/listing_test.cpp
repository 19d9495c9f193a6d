/*
 * Compares the printed listings of refinement codes and restraints with golden files, for an atom
 * list, a molecular crystal, a single molecule, a magnetic model and non-atomic parameters. The
 * tests fill the state through the directive readers, the code setters or direct assignment,
 * capture what a writer sends to its unit, and check selected rows by exact text or column as
 * well. The writers depend on the global parameter vector, relations and restraints, so counts
 * left over from an earlier test would show up in the lines.
 */
#include "vdl/refinement_codes/listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "molecule_fixtures.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "test_groups.hpp"
#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/equal.hpp"
#include "vdl/refinement_codes/magnetic_codes.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Atom_List;

namespace {

// The lines against a golden file of tests/data.
void Expect_Golden(const std::vector<std::string>& lines, const std::string& file) {
  fixture::Expect_Golden_Listing(lines, std::string(QS_TEST_DATA) + "/" + file);
}

// Cu1, O1, O2, S1 and an atom whose label is too long to be named (its
// names run under the next columns of the listing).
Atom_List Atoms() {
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(5, list);
  const char* labels[] = {"Cu1", "O1", "O2", "S1", "Oxygen12"};
  for (std::size_t i = 0; i < 5; ++i) {
    auto& a = list.Atoms[i];
    a.Label = labels[i];
    a.Coords = {0.1f + 0.1f * static_cast<float>(i), 0.27f, 0.33f};
    a.Occ = 0.75f;
    a.Biso = 0.6f;
    a.U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  }
  return list;
}

void Read_Directives(Atom_List& atoms, const vdl::symmetry::Space_Group& g) {
  // The vary lines come before the equa lines because a leading parameter must already have a
  // code. The three restraint lines store two distances, one angle and one torsion, which the
  // restraint test reaches by index.
  const char* text =
      "vary xyz Cu1 0 1 0.05 1\n"
      "vary occ O1 0.5 1.0\n"
      "vary B_O1 0.1 2 0.02\n"
      "vary bani\n"
      "equa X_Cu1 X_O1 -1.0 X_O2 0.5\n"
      "equa B_O1 B_O2 0.5\n"
      "dfix 1.95 0.01 Cu1 O1 Cu1 O2_2.555\n"
      "afix 109.5 Cu1 O1 O2_3.655\n"
      "tfix 60 0.5 Cu1 O1_4.565 O2 S1_2\n";
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(60);
  rc::Constraint_Relations.Count = 0;
  rc::Allocate_Restraints(lines);
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, atoms, g);
  // A failed ASSERT leaves just this helper; the calling test goes on, so later failures there may
  // follow from this one.
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
}

}  // namespace

TEST(Listing, RefinementCodesGolden) {
  const auto g = refcodes_test::Group("P 1 21/c 1");
  Atom_List atoms = Atoms();
  Read_Directives(atoms, g);
  const auto lines = fixture::Capture([&](int u) { rc::Write_Refinement_Codes(atoms, g, u); });
  Expect_Golden(lines, "refinement_codes_listing.txt");
  // A relation row and a row whose name runs under the parameter number.
  const auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  // The row holds the number of the leading parameter, the dependent name, the leading name and
  // the factor given in the equa line.
  EXPECT_TRUE(has("           1        X_O1      X_Cu1    -1.0000")) << "relation row";
  const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.compare(0, 15, "    B11_Oxygen1") == 0;
  });
  // The name starts at column 4 and the parameter number at column 15, which leaves room for 11 of
  // the 12 characters of "B11_Oxygen12". The full name appears again from column 26.
  ASSERT_NE(row, lines.end());
  // Three coordinates, one occupancy and one B come first, then six U terms for each of the four
  // atoms before this one: 5 + 24 + 1 = 30.
  EXPECT_EQ(row->substr(15, 3), " 30");
  EXPECT_EQ(row->substr(26, 12), "B11_Oxygen12");
  EXPECT_EQ(row->substr(38, 8), "  0.0100");
  // An empty state writes nothing.
  rc::Refinable_Parameters.Count = 0;
  rc::Constraint_Relations.Count = 0;
  rc::Allocate_Restraints({});
  EXPECT_TRUE(fixture::Capture([&](int u) { rc::Write_Refinement_Codes(atoms, g, u); }).empty());
}

TEST(Listing, RestraintReportGolden) {
  const auto g = refcodes_test::Group("P 1 21/c 1");
  Atom_List atoms = Atoms();
  Read_Directives(atoms, g);
  // Calculated values are set by hand, so the report is tested without computing any geometry.
  // This one also replaces the 1.95 read from the dfix line: (1.54 - 1.52) / 0.01 gives 2, the
  // last column of the first row.
  rc::Distance_Restraints.Items[0].Obs = 1.54f;
  rc::Distance_Restraints.Items[0].Calc = 1.52f;
  rc::Distance_Restraints.Items[0].Sigma = 0.01f;
  rc::Distance_Restraints.Items[1].Calc = 1.95f;
  rc::Angle_Restraints.Items[0].Calc = 108.0f;
  // A torsion stored as -179 against 179 lies 2 degrees away, not 358.
  rc::Torsion_Restraints.Items[0].Obs = 179.0f;
  rc::Torsion_Restraints.Items[0].Calc = -179.0f;
  const auto lines = fixture::Capture([&](int u) { rc::Write_Restraints_ObsCalc(atoms, u); });
  Expect_Golden(lines, "restraint_report.txt");
  const auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has("     1    Cu1           O1                 1.54000     1.52000     0.01000     2.00000"));
  EXPECT_TRUE(has("     2    Cu1           O2_2.555           1.95000     1.95000     0.01000     0.00000"));
  // The first distance adds 2 squared and the second adds 0; single precision turns the sum of 4
  // into 3.99999.
  EXPECT_TRUE(has("   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} =      3.99999"));
  // The deviation of -2 degrees is divided by the 0.5 of the tfix line, and (-4) squared is 16.
  EXPECT_TRUE(has("   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} =     16.00000"));

  // The difference observed minus calculated is brought into the range above -180 up to and
  // including 180: 179 - (-179) = 358 becomes -2. A half turn gives +180 from either side, as the
  // 90 and -90 pairs show.
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(179.0f, -179.0f), -2.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(-179.0f, 179.0f), 2.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(90.0f, -90.0f), 180.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(-90.0f, 90.0f), 180.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(10.0f, 5.0f), 5.0f);
}

namespace {

bool Has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

}  // namespace

// A molecular crystal with free atoms, molecule atoms, molecule slots under
// their fixed names (T under Th_L_, L under Th_T_) and relations within the
// free atoms and within a molecule's own slots.
TEST(Listing, MolecularCrystalAndMoleculeGolden) {
  vdl::molecules::Molecular_Crystal c = refcodes_test::Crystal(2);
  rc::Constraint_Relations.Count = 0;
  const auto lines = vdl::structure_io::Text_To_File_Lines(
      "vary atoms xyz O1 occ O2\n"
      "vary MOL2 cent\n"
      "vary MOL occ C1 biso C1\n"
      "equa X_O1 Y_O1 -1 X_O2 0.5\n"
      "equa Xc_MOL2 Zc_MOL2 2\n");
  rc::Read_Molecular_Crystal_Codes(lines, 1, lines.N_Lines, c);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  auto& m2 = c.Molecules[1];
  // Tying Y_O1 to X_O1 gave up number 2, so Z_O1 moved from 3 to 2. These slots are filled after
  // reading, because a later equa line would renumber the codes.
  m2.T_Refs[2] = 2;  // T33 and L12 on O1's z, S23 on the centre's y
  m2.T_Codes[2] = 0.5f;
  m2.L_Refs[3] = 2;
  m2.L_Codes[3] = 1.0f;
  m2.S_Refs[1][2] = m2.Centre_Refs[1];
  m2.S_Codes[1][2] = 0.25f;
  const auto crystal_lines = fixture::Capture([&](int u) { rc::Write_Refinement_Codes(c, u); });
  Expect_Golden(crystal_lines, "molecular_crystal_listing.txt");
  // The vary lines give 3 coordinates, 1 occupancy, 3 centre values and 2 values of C1, 9 in all.
  // The ties of Y_O1 and Zc_MOL2 remove two; X_O2 was not varied, so tying it removes none.
  EXPECT_EQ(crystal_lines[1], " =>  Refinable Parameters:     7");
  EXPECT_TRUE(Has(crystal_lines, "           1        Y_O1      X_O1     -1.0000"));
  EXPECT_TRUE(Has(crystal_lines, "           6        Zc_entre  Xc_entre  2.0000"));

  // One molecule: two blank lines under the title, Occ_ before B_, a blank
  // line after the atoms even when the molecule has none.
  const auto g = refcodes_test::Group("P 1");
  vdl::molecules::Molecule mol = refcodes_test::One_Molecule();
  // Relations of the crystal above would otherwise be listed with the molecule.
  rc::Constraint_Relations.Count = 0;
  const auto mol_lines = vdl::structure_io::Text_To_File_Lines(
      "vary occ C1 biso C1 xyz C2\nvary orie\nequa Occ_C1 B_C3 0.5 Occ_C2\nequa Theta_ Chi_ -1\n");
  rc::Read_Molecule_Refinement_Codes(mol_lines, 1, mol_lines.N_Lines, mol, g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  mol.T_Refs[0] = 7;
  mol.T_Codes[0] = 0.5f;
  const auto molecule_lines = fixture::Capture([&](int u) { rc::Write_Refinement_Codes(mol, u); });
  Expect_Golden(molecule_lines, "molecule_listing.txt");
  EXPECT_EQ(molecule_lines[2], " ");
  EXPECT_EQ(molecule_lines[3], " ");
  const auto t_row = std::find_if(molecule_lines.begin(), molecule_lines.end(),
                                  [](const std::string& l) { return l.compare(0, 9, "    Th_L_") == 0; });
  ASSERT_NE(t_row, molecule_lines.end());
  // Column 104 holds the multiplier, the 0.5 put into T_Codes above.
  EXPECT_EQ(t_row->substr(104, 8), "   0.500");

  vdl::molecules::Molecule empty;
  const auto empty_lines = fixture::Capture([&](int u) { rc::Write_Refinement_Codes(empty, u); });
  ASSERT_GE(empty_lines.size(), 6u);
  EXPECT_EQ(empty_lines[6], " ");
  // Clearing the parameter count leaves the relations in place: the heading still reports the
  // three dependents B_C3, Occ_C2 and Chi_, but no rows follow.
  rc::Refinable_Parameters.Count = 0;
  const auto heading_only = fixture::Capture([&](int u) { rc::Write_Refinement_Codes(mol, u); });
  ASSERT_EQ(heading_only.size(), 5u);
  EXPECT_EQ(heading_only[1], " => Constraints relations:     3");
}

// The magnetic listing in both frames: the last set of each atom, the
// coefficients after all atoms, the populations under their labels.
TEST(Listing, MagneticModelGolden) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(40);
  vdl::atoms::Magnetic_Atom_List atoms;
  vdl::atoms::Allocate_Magnetic_Atom_List(2, atoms);
  atoms.Atoms[0].Label = "Fe1";
  atoms.Atoms[0].N_Kvec = 1;
  atoms.Atoms[1].Label = "Mn2";
  atoms.Atoms[1].N_Kvec = 2;
  vdl::magnetic::Magnetic_Domain d;
  d.n_domains = 2;
  d.chirality = false;
  d.domain_label[0] = {"dom1", "dom1c"};
  d.domain_label[1] = {"dom2", "dom2c"};
  // Both atoms get the same kinds of codes, so the listing must keep their rows apart and put the
  // coefficients after the last atom.
  for (int32_t atom = 1; atom <= 2; ++atom) {
    rc::Set_Magnetic_Atom_Codes(1, "var", atom, 0, -5, 5, 0.1f, 0, atoms, &d);
    rc::Set_Magnetic_Atom_Codes(0, "var", atom, 13, 0, 1, 0.1f, 0, atoms, &d);
    rc::Set_Magnetic_Atom_Codes(0, "var", atom, 14 + atom, -1, 1, 0.1f, 0, atoms, &d);
  }
  rc::Set_Domain_Codes(4, "var", 2, 1, 0, 1, 0.01f, 1, d, &atoms);
  // The code is put in directly, so the writer itself has to pass over this slot because chirality
  // is false.
  d.population_code[1][1] = 1;  // no chirality: not listed
  // The two frame names differ in letter case alone, and the name is matched exactly: the
  // lower-case one gives the crystal listing with Rx_ in place of Rm_.
  for (const char* frame : {"Spherical_Frame", "spherical_frame"}) {
    vdl::magnetic::Magnetic_Symmetry symmetry;
    symmetry.Moment_Frame = frame;
    const auto lines = fixture::Capture([&](int u) { rc::Write_Refinement_Codes(atoms, d, symmetry, u); });
    const bool spherical = std::string(frame) == "Spherical_Frame";
    Expect_Golden(lines, spherical ? "magnetic_listing_spherical.txt" : "magnetic_listing_crystal.txt");
    // Counts lines by the start of the name after four blanks, so "dom2" would also match "dom2c".
    // Finding none of the second and one of the first shows that the populated row is dom2 itself.
    const auto starts = [&](const std::string& name) {
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.compare(0, 4 + name.size(), "    " + name) == 0;
      });
    };
    EXPECT_EQ(starts(spherical ? "Rm_Fe1" : "Rx_Fe1"), 1);
    EXPECT_EQ(starts("dom2c"), 0);
    EXPECT_EQ(starts("dom2"), 1);
  }
}

TEST(Listing, NonAtomicAndPlainTableGolden) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(20);
  rc::NonAtomic_List list;
  list.Num_NonAtomic = 10;
  list.NonAtomic_Params.resize(10);
  for (std::size_t i = 0; i < 10; ++i) {
    list.NonAtomic_Params[i].Par_Name = "Scale_" + std::to_string(i + 1);
    list.NonAtomic_Params[i].Par_Value = 0.5f + static_cast<float>(i);
  }
  // Parameters are chosen by their 1-based place in the list, so three of the ten are varied.
  for (int32_t r : {2, 5, 9}) rc::New_NonAtomic_Param({0.0f, 10.0f, 0.1f}, 1, r, list);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  const auto lines = fixture::Capture([&](int u) { rc::Write_NonAtomic_Codes(list, u); });
  Expect_Golden(lines, "nonatomic_listing.txt");
  // The heading gives the size of the list, 10, and not the three parameters that have codes.
  EXPECT_EQ(lines[1], " => Non-atomic refinable Parameters:    10");
  EXPECT_EQ(lines.size(), 8u);
  const auto table = fixture::Capture([&](int u) { rc::Write_Refinable_Parameters(u); });
  Expect_Golden(table, "refinable_parameters_table.txt");
  // Three heading lines and one row for each of the three parameters, so the first row is at index
  // 3.
  ASSERT_EQ(table.size(), 6u);
  // Eleven characters for the number and its blanks, then the name padded to 20, make the 31
  // compared.
  EXPECT_EQ(table[3].substr(0, 31), "     1     " + vdl::Padded(rc::Refinable_Parameters.Name[0], 20));
  EXPECT_EQ(table[3].size(), 97u);
  // The list still holds its ten parameters; the zero count of the global vector is what silences
  // both writers.
  rc::Refinable_Parameters.Count = 0;
  EXPECT_TRUE(fixture::Capture([&](int u) { rc::Write_NonAtomic_Codes(list, u); }).empty());
  EXPECT_TRUE(fixture::Capture([&](int u) { rc::Write_Refinable_Parameters(u); }).empty());
}
