/*
 * Checks the parsers for single VDF lines: ATOM, the anisotropic line behind it, and the keyword
 * lines for cell, wavelength, range, group and setting. The atom parsers take one line, while the
 * keyword parsers search a range of lines counted from 1, both ends included. Results come back
 * through reference arguments and failures through the shared Err_Formats and Err_Formats_Mess,
 * which must be read before the next parser call.
 */
#include "vdl/structure_io/vdf_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vdl::structure_io;
using vdl::atoms::Atom;

TEST(VdfAtomLine, FieldsSymbolsAndCharges) {
  struct Case {
    std::string line, label, chem, scatt;
    float charge, biso, occ;
  };
  // The charge comes from the digit in the scattering symbol, with the sign on either side: Fe3+
  // gives 3 and O-2 gives -2. Cu+ has no digit and gives 0. A seventh value on the line wins over
  // the symbol, so O2- followed by -1.5 gives -1.5. Labels are cut to five characters, Oxygen12
  // becoming Oxyge, and values left out read as 0.
  const std::vector<Case> cases = {
      {"ATOM Fe1 Fe3+ 0.1 0.2 0.3", "Fe1", "Fe", "Fe3+", 3.0f, 0.0f, 0.0f},
      {"atom O1 O2- 0.1 0.2 0.3 0.5 1.0 0.0 -1.5", "O1", "O", "O2-", -1.5f, 0.5f, 1.0f},
      {"ATOM Oxygen12 O-2 0 0 0 1(1)", "Oxyge", "O", "O-2", -2.0f, 1.0f, 0.0f},
      {"ATOM Cu Cu+ 0 0 0", "Cu", "Cu", "Cu+", 0.0f, 0.0f, 0.0f},
      {"ATOM Mn Mn+3 0 0 0", "Mn", "Mn", "Mn+3", 3.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Atom a;
    Parse_VDF_Atom_Line(c.line, a);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(a.Label, c.label);
    EXPECT_EQ(a.Chem_Symbol, c.chem);
    EXPECT_EQ(a.Scatt_Symbol, c.scatt);
    EXPECT_FLOAT_EQ(a.Charge, c.charge);
    EXPECT_FLOAT_EQ(a.Biso, c.biso);
    EXPECT_FLOAT_EQ(a.Occ, c.occ);
    EXPECT_EQ(a.Info, "None");
    EXPECT_EQ(a.Thermal_Kind, "isotr");
  }
  Atom a;
  // A number in brackets is the deviation in the last digits written: 0.125(3) gives 0.003 and
  // 0.4(1) gives 0.1. The text behind the # goes to Info with its leading blank.
  Parse_VDF_Atom_Line("ATOM Si1 Si 0.125(3) 0.5 0.25 0.4(1) # site A", a);
  EXPECT_FLOAT_EQ(a.Coords[0], 0.125f);
  EXPECT_FLOAT_EQ(a.Coords_Sigma[0], 0.003f);
  EXPECT_FLOAT_EQ(a.Biso_Sigma, 0.1f);
  EXPECT_EQ(a.Info, " site A");
}

TEST(VdfAtomLine, Failures) {
  Atom a;
  Parse_VDF_Atom_Line("ATOM Fe1 Fe 0.1 0.2", a);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess, "Error reading Coordinates of atom:Fe1");
  // A line with no values at all gets another message than one with too few coordinates, so the
  // two cases must stay apart.
  Parse_VDF_Atom_Line("ATOM Fe1 Fe", a);
  EXPECT_EQ(Err_Formats_Mess, "Error reading parameters of atom:Fe1");
  Parse_VDF_Atom_Line("ATO Fe1 Fe 0 0 0", a);
  EXPECT_EQ(Err_Formats_Mess, " Error reading the ATOM keyword");
  // A value that is no number is named with its field, never read as 0 or
  // left at its default.
  const std::pair<const char*, const char*> bad[] = {
      {"ATOM Zn Zn 0 0 0 0,45 1.0", "Error reading parameters of atom:Zn: the Biso '0,45' is not a number"},
      {"ATOM Zn Zn abc 0 0", "Error reading parameters of atom:Zn: the x 'abc' is not a number"},
      {"ATOM Zn Zn 0 0 0 0.4 ?", "Error reading parameters of atom:Zn: the Occ '?' is not a number"},
      {"ATOM Zn Zn 0 0 nan", "Error reading parameters of atom:Zn: the z 'nan' is not a number"},
  };
  for (const auto& [line, message] : bad) {
    Parse_VDF_Atom_Line(line, a);
    EXPECT_TRUE(Err_Formats) << line;
    EXPECT_EQ(Err_Formats_Mess, message);
  }
  Parse_VDF_Atom_Line("ATOM Zn Zn +0.5 0 0 +0.45 1.0 ! a comment", a);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(a.Coords[0], 0.5f);
  EXPECT_FLOAT_EQ(a.Biso, 0.45f);
}

TEST(VdfAnisoLine, ExactlySixValues) {
  Atom a;
  Parse_VDF_Atom_Line("ATOM C1 C 0 0 0", a);
  Parse_VDF_Aniso_Line("U_IJ 0.01(1) 0.02 0.03 0 0 0", a, "u_ij");
  ASSERT_FALSE(Err_Formats);
  EXPECT_EQ(a.Thermal_Kind, "aniso");
  EXPECT_EQ(a.ADP_Kind, "u_ij");
  EXPECT_FLOAT_EQ(a.U[2], 0.03f);
  EXPECT_FLOAT_EQ(a.U_Sigma[0], 0.01f);
  for (const char* bad : {"U_IJ 1 2 3 4 5", "U_IJ 1 2 3 4 5 6 7"}) {
    // Each bad line gets a fresh atom, since the check below needs the isotr set by its own ATOM
    // line: a wrong number of values must not switch the kind to aniso.
    Atom b;
    Parse_VDF_Atom_Line("ATOM C2 C 0 0 0", b);
    Parse_VDF_Aniso_Line(bad, b, "u_ij");
    EXPECT_TRUE(Err_Formats) << bad;
    EXPECT_EQ(Err_Formats_Mess, "  Error reading the anisotropic thermal parameters of atom:C2");
    EXPECT_EQ(b.Thermal_Kind, "isotr");
  }
}

TEST(VdfKeywordLines, CellWaveRangeGroupAndSetting) {
  const std::vector<std::string> lines = {"! CELL 1 1 1 90 90 90", "Title",     "cell 5.0(1) 6 7 90 100 90",
                                          "WAVE 1.5 1.6",          "RNGSL 0.8", "SPGR P 21/c",
                                          "TRANS a,b,c;1/2,0,0"};
  vdl::cell::Cell_Type cell;
  // The commented CELL line at the top is passed over; its beta would be 90, while the line in use
  // gives 100. The bracket in 5.0(1) becomes a deviation of 0.1.
  Parse_VDF_Cell_Line(lines, 1, 7, cell);
  ASSERT_FALSE(Err_Formats);
  EXPECT_FLOAT_EQ(cell.Cell_Angles[1], 100.0f);
  EXPECT_FLOAT_EQ(cell.Lengths_Sigma[0], 0.1f);
  EXPECT_EQ(cell.Cart_Frame, 'A');
  std::array<float, 6> plain{};
  Parse_VDF_Cell_Values(lines, 1, 7, plain);  // the sigma ends the plain numbers
  EXPECT_EQ(Err_Formats_Mess, " Bad Cell Parameters...");
  const std::vector<std::string> too_many = {"CELL 5 6 7 90 90 90 90"};
  Parse_VDF_Cell_Line(too_many, 1, 1, cell);
  EXPECT_TRUE(Err_Formats);
  // "cell" found in the title first: its words are no numbers.
  const std::vector<std::string> title_first = {"TITLE a cell of iron", "CELL 5 6 7 90 90 90"};
  Parse_VDF_Cell_Line(title_first, 1, 2, cell);
  EXPECT_EQ(Err_Formats_Mess, " => Line 1: Bad Cell Parameters... the a (value 1), 'of', is not a number");

  // The nines make sure that the parser sets the ratio itself: the WAVE line gives two wavelengths
  // only, and the ratio then takes its default of 0.5.
  float l1 = 0, l2 = 9, ratio = 9;
  Parse_VDF_Wave_Line(lines, 1, 7, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.5f);
  EXPECT_FLOAT_EQ(l2, 1.6f);
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  Parse_VDF_Wave_Line(lines, 1, 2, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.54056f);
  EXPECT_FLOAT_EQ(l2, 1.54056f);
  float smin = 9, smax = 9;
  // A single number on the RNGSL line is the upper limit, and the lower one becomes 0.
  Parse_VDF_Sintl_Range_Line(lines, 1, 7, smin, smax);
  EXPECT_FLOAT_EQ(smin, 0.0f);
  EXPECT_FLOAT_EQ(smax, 0.8f);

  std::string text;
  Parse_VDF_Group_Line(lines, 1, 7, text);
  EXPECT_EQ(text, "P 21/c");
  // The range ends one line before SPGR, which shows that the search does not run past its last
  // line.
  Parse_VDF_Group_Line(lines, 1, 5, text);
  EXPECT_EQ(Err_Formats_Mess, " Problems reading the Space Group symbol/number");

  vdl::strings::Triplet_Matrix m{};
  std::array<float, 3> o{};
  Parse_VDF_Setting_Line(lines, 1, 7, m, o);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(o[0], 0.5f);
  EXPECT_FLOAT_EQ(m[1][1], 1.0f);
  const std::vector<std::string> numbers = {"# TRANS 2 0 0 0 2 0 0 0 2 0 0 0",
                                            "TRANS 1 0 0 0 1 0 0 0 1 0.5 0 0"};
  // Twelve numbers are the nine matrix elements followed by the origin shift. Taking the commented
  // line by mistake would give m[0][0] = 2 instead of 1.
  Parse_VDF_Setting_Line(numbers, 1, 2, m, o);
  EXPECT_FALSE(Err_Formats);
  EXPECT_FLOAT_EQ(m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(o[0], 0.5f);
  // Here a comment behind the numbers makes the line fail, unlike on an ATOM line.
  const std::vector<std::string> commented = {"TRANS 1 0 0 0 1 0 0 0 1 0.5 0 0 ! shift"};
  Parse_VDF_Setting_Line(commented, 1, 1, m, o);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess.rfind(" Bad matrix/origin setting in string: ", 0), 0u);
}

}  // namespace
