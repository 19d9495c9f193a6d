/*
 * Tests the SHELX reader at three levels: whole files against expected readings, the atom line
 * parser on lines in memory, and the single instruction readers that pass a line cursor from one
 * to the next. Errors arrive through the shared flag Err_Formats and its message, which several
 * tests reset with Init_Err_Formats before a reading so that an earlier failure does not count.
 */
#include "vdl/structure_io/shelx_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readings.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace {

using namespace vdl::structure_io;
using namespace structure_io_tests;

// The SHELX files of cctbx and their hostile variants read to the cell,
// operators and atoms (riding hydrogens and free-variable occupancies
// resolved) that cctbx reads.
TEST(ShelxStructure, ReadsAsCctbxReads) {
  const std::vector<Expected_Block> blocks = Load_Readings("shelx_readings.txt");
  // Without this count, a missing data file would load as no blocks and the loop would pass with
  // nothing checked.
  ASSERT_EQ(blocks.size(), 5u);
  for (const auto& e : blocks) {
    SCOPED_TRACE(e.file);
    Reading r;
    // The last three letters of the name, such as ins or res, choose the reader.
    const std::string ext = e.file.substr(e.file.size() - 3);
    Read_Crystal_Structure(std::string(QS_TEST_DATA) + "/shelx/" + e.file, r.cell, r.group, r.atoms, ext);
    Expect_Reading(e, r);
  }
}

using Lines = std::vector<std::string>;

TEST(ShelxAtomLines, FormsCodesAndRidingParameters) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({5, 6, 7}, {90, 90, 90}, cell, "A");
  // Free variables are numbered from 1 in the atom codes, so variable 2 is the 0.6 at index 1.
  const std::vector<float> fvar = {1.0f, 0.6f, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<std::string> types = {"C", "H", "O"};
  // Six of these lines give atoms. C2 goes on to a second line after its "=", and AFIX, SADI_RES,
  // Q1 and REM lines are passed over even where numbers stand in atom positions. HKLF ends the
  // atoms, so C5 is not read.
  const Lines lines = {"C1  1 10.25 0.5 0.5 11.0 0.02", "C2  1 0.1 0.2 0.3 21.0 0.01 0.02 =",
                       "    0.03 0.0 0.0 0.0",          "H2  2 0.1 0.2 0.3 -21.0 -1.5",
                       "H2B 2 0.1 0.2 0.3 11.0 -1.2",   "O1  3 0.1 0.2 0.3 11.0 0.04",
                       "H1  2 0.1 0.2 0.3 11.0 -1.5",   "AFIX 1 2 3 4 5",
                       "SADI_RES 0.02 C1 C2 C3 C4",     "Q1  1 0.1 0.2 0.3 11.0 0.05",
                       "REM 1 0.1 0.2 0.3 11.0",        "HKLF 4",
                       "C5  1 0.1 0.2 0.3 11.0 0.05"};
  vdl::atoms::Atom_List atoms;
  Parse_Shx_Atom_Lines(lines, 1, static_cast<int32_t>(lines.size()), 2, fvar, types, cell, atoms);
  ASSERT_EQ(atoms.N_Atoms, 6);
  const auto& a = atoms.Atoms;
  // Adding 10 marks a value as fixed: 10.25 is the coordinate 0.25, and the occupancy 11.0 is 1.0.
  EXPECT_FLOAT_EQ(a[0].Coords[0], 0.25f);
  EXPECT_FLOAT_EQ(a[0].Occ, 1.0f);
  EXPECT_FLOAT_EQ(a[0].U_Equiv, 0.02f);
  EXPECT_EQ(a[1].Thermal_Kind, "aniso");
  // 21.0 is 1.0 times free variable 2, hence 0.6.
  EXPECT_FLOAT_EQ(a[1].Occ, 0.6f);
  // The third U comes from the continuation line.
  EXPECT_FLOAT_EQ(a[1].U[2], 0.03f);
  // The mean of 0.01, 0.02 and 0.03, as the cell axes are at right angles.
  EXPECT_NEAR(a[1].U_Equiv, 0.02f, 1e-7f);
  EXPECT_FLOAT_EQ(a[2].Occ, 0.4f);  // -21: 1 - fv(2)
  // A U of -1.5 means 1.5 times the equivalent U of the last atom that does not itself ride, here
  // C2 with 0.02.
  EXPECT_NEAR(a[2].U_Equiv, 1.5f * 0.02f, 1e-7f);
  EXPECT_NEAR(a[3].U_Equiv, 1.2f * 0.02f, 1e-7f);  // rides on C2, not on H2
  EXPECT_EQ(a[5].Label, "H1");
  EXPECT_NEAR(a[5].U_Equiv, 1.5f * 0.04f, 1e-7f);  // on an isotropic pivot
}

// An atom line that does not give its atom is refused naming the file, its
// line and the field, never passed over: the structure would lose the atom.
// Lines of other programs' instructions (fewer than five words, or words
// where the SFAC index and coordinates stand) are passed over.
TEST(ShelxAtomLines, ALineThatGivesNoAtomIsRefusedWithItsField) {
  const std::string head = "TITL t\nCELL 0.71 5 6 7 90 90 90\nSFAC C O\nFVAR 1\nC1 1 0.1 0.2 0.3 11.0 0.01\n";
  const std::pair<std::string, std::string> cases[] = {
      {"C2 1 0.1 abc 0.3 11.0 0.01", "line 6: field 4 of the atom C2, 'abc', is not a number"},
      {"C2 1 0.1 0,2 0.3 11.0 0.01", "line 6: field 4 of the atom C2, '0,2', is not a number"},
      {"C2 3 0.1 0.2 0.3 11.0 0.01",
       "line 6: field 2 of the atom C2, its SFAC index '3', names none of the 2 types of the SFAC line"},
      {"C2 1.5 0.1 0.2 0.3 11.0 0.01",
       "line 6: field 2 of the atom C2, its SFAC index '1.5', names none of the 2 types of the SFAC line"},
      {"C2 1 0.1 0.2 0.3 11.0 0.01 0.02 =\n    0.03 0.0",
       "line 6: the atom C2 has 9 values after its label, where an atom has 4 to 7"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    Reading r;
    Init_Err_Formats();
    Read_Crystal_Structure(Temp_File("bad.ins", head + line + "\nHKLF 4\nEND\n"), r.cell, r.group, r.atoms,
                           "ins");
    ASSERT_TRUE(Err_Formats);
    // Only the end of the file name is matched, because Temp_File puts the directory and process
    // number before it.
    EXPECT_NE(Err_Formats_Mess.find("bad.ins, " + message), std::string::npos) << Err_Formats_Mess;
  }
  for (const std::string other :
       {"BIND C1 C2", "CONN 4 C1 C2", "SADI_RES 0.02 C1 C2 C1 O1", "EQIV $1 x y z"}) {
    Reading r;
    Init_Err_Formats();
    Read_Crystal_Structure(Temp_File("other.ins", head + other + "\nHKLF 4\nEND\n"), r.cell, r.group, r.atoms,
                           "ins");
    EXPECT_FALSE(Err_Formats) << other << ": " << Err_Formats_Mess;
    // The one atom is C1 from the head: the other instruction neither adds an atom nor ends the
    // reading early.
    EXPECT_EQ(r.atoms.N_Atoms, 1) << other;
  }
}

TEST(ShelxInstructions, ReadersAndLattCentring) {
  const Lines lines = {"TITL cell of a test",
                       "CELL 0.71073 5 6 7 90 95 90",
                       "ZERR 4 0.001 0.002 0.003 0 0.01 0",
                       "LATT -4",
                       "SYMM -X, Y, -Z",
                       "SFAC C H",
                       "UNIT 8 16",
                       "FVAR 0.5"};
  // The cursor counts lines from 1. Each reader starts its search there and moves it on, so the
  // calls below follow the order of the instructions in the file.
  int32_t at = 1;
  std::array<float, 6> cell{}, sig{};
  float wave = 0;
  int32_t z = 0;
  // One call reads both CELL and ZERR: the sigmas and the 4 for z come from the ZERR line.
  Read_Shx_Cell(lines, at, 8, cell, &sig, &wave, &z);
  EXPECT_FLOAT_EQ(wave, 0.71073f);
  EXPECT_FLOAT_EQ(cell[4], 95.0f);
  EXPECT_FLOAT_EQ(sig[2], 0.003f);
  EXPECT_EQ(z, 4);
  int32_t latt = 0;
  Read_Shx_Latt(lines, at, 8, latt);
  EXPECT_EQ(latt, -4);
  std::vector<std::string> ops(4), types(15);
  int32_t n = 0;
  Read_Shx_Symm(lines, at, 8, n, ops);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(ops[0], "-X, Y, -Z");
  EXPECT_EQ(at, 6);
  std::vector<float> contents(15), fvar(15);
  Read_Shx_Cont(lines, at, 8, n, types, contents);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(types[1], "H");
  EXPECT_FLOAT_EQ(contents[1], 16.0f);
  Read_Shx_Fvar(lines, at, 8, n, fvar);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(fvar[0], 0.5f);
  EXPECT_FLOAT_EQ(fvar[1], 0.0f);
  std::string title;
  // TITL lies above the cursor by now, so it goes back to the first line.
  at = 1;
  Read_Shx_Titl(lines, at, 8, title);
  EXPECT_EQ(title, "cell of a test");

  // The multiplicity is lattice points times operators, doubled when the code is positive and so
  // adds an inversion centre. With the identity and one SYMM line, -4 (F) gives 4 * 2 = 8, 5 (A)
  // gives 2 * 2 * 2 = 8, and 1 (P) gives 2 * 2 = 4. The second number in "LATT 1 2" changes
  // nothing.
  const std::vector<std::pair<std::string, int>> latts = {{"LATT -4", 8}, {"LATT 5", 8}, {"LATT 1 2", 4}};
  for (const auto& [l, mult] : latts) {
    const Lines f = {"CELL 1 5 6 7 90 95 90",   l, "SYMM -X, Y, -Z", "SFAC C", "FVAR 1",
                     "C1 1 0.1 0.2 0.3 11 0.01"};
    vdl::cell::Cell_Type c;
    vdl::symmetry::Space_Group g;
    vdl::atoms::Atom_List atoms;
    Init_Err_Formats();
    Load_Shx_Structure(f, 6, c, g, atoms);
    EXPECT_FALSE(Err_Formats) << l;
    EXPECT_EQ(g.General_Multiplicity, mult) << l;
    ASSERT_EQ(atoms.N_Atoms, 1);
    // Biso is 8 pi squared times U, and 8 pi squared is about 78.95683.
    EXPECT_NEAR(atoms.Atoms[0].Biso, 78.95683f * 0.01f, 1e-6f);
  }
  // The atom line stops after the coordinates, which is the shortest form accepted.
  const Lines five = {"CELL 1 5 6 7 90 95 90", "SFAC C", "FVAR 1", "C1 1 0.1 0.2 0.3"};
  vdl::cell::Cell_Type c;
  vdl::symmetry::Space_Group g;
  vdl::atoms::Atom_List atoms;
  Load_Shx_Structure(five, 4, c, g, atoms);
  ASSERT_EQ(atoms.N_Atoms, 1);
  // With no U on the line the atom gets 0.05: 78.95683 * 0.05 = 3.94784.
  EXPECT_FLOAT_EQ(atoms.Atoms[0].Biso, 3.9478416f);
  EXPECT_EQ(atoms.Atoms[0].Thermal_Kind, "isotr");
  // Eleven values, one more than the limit.
  const Lines many = {"CELL 1 5 6 7 90 95 90", "SFAC C", "FVAR 1 2 3 4 5 6 7 8 9 10 11"};
  Init_Err_Formats();
  Load_Shx_Structure(many, 3, c, g, atoms);
  EXPECT_EQ(Err_Formats_Mess, " => Too many free variables on the FVAR line (more than 10)");
}

}  // namespace
