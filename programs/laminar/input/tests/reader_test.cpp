// The reader of the input file: a complete file and what it stores, then a
// table of faulty variants, each with the reader's message (or its console
// line) naming what is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "lmnr_text.hpp"

namespace {

using namespace lmnr_text;

TEST(Reader, CompleteFileFillsTheModel) {
  ASSERT_TRUE(Read(Base)) << li::Err_Lmnr_Mess;
  const auto& m = li::model;
  EXPECT_EQ(li::Lmnr_Title, "Two layers");
  EXPECT_EQ(m.diffraction.radiation_type, laminar::kernel::NEUTRON);
  EXPECT_EQ(m.diffraction.broadening_type, laminar::kernel::GAUSSIAN_UVW);
  EXPECT_FLOAT_EQ(m.diffraction.broad_Dg, 500.0f);
  EXPECT_FLOAT_EQ(m.diffraction.broad_Dl, 100000.0f);
  EXPECT_TRUE(m.diffraction.trim_origin);
  EXPECT_NEAR(m.layer.cell_gamma, 2.0943952, 1e-7);
  EXPECT_EQ(m.diffraction.point_group_no, 6);
  EXPECT_NEAR(m.diffraction.tolerance, 0.02, 1e-7);
  EXPECT_TRUE(m.qst_seq);
  EXPECT_EQ(m.qst_commands.at(0), "Box Seq 1 2");
  EXPECT_EQ(m.layer.layer_equiv[1], 1);
  EXPECT_FLOAT_EQ(static_cast<float>(m.layer.atom_pos[0][0][0]), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(m.layer.Occ[0][0]), 0.5f);
  EXPECT_FLOAT_EQ(m.stacking.l_cnt, 500.0f);
  EXPECT_FALSE(m.stacking.infinite_stack);
  // LT lines fill (1,1), (1,2), (2,1), (2,2); FW belongs to the last LT pair.
  EXPECT_FLOAT_EQ(static_cast<float>(m.stacking.alpha[0][0]), 1.0f / 3.0f);
  EXPECT_NEAR(m.stacking.R_ij[0][1][1], 2.0 / 3.0, 1e-6);
  EXPECT_DOUBLE_EQ(m.stacking.C22[0][1], 0.2);
  EXPECT_DOUBLE_EQ(m.stacking.alpha[1][0], 0.5);
  EXPECT_EQ(m.calculation.n_points, 5751);
  EXPECT_FLOAT_EQ(m.calculation.Scale_Factor, 1.5f);
  EXPECT_FLOAT_EQ(m.calculation.Bckg_Level, 20.0f);
  EXPECT_NEAR(m.calculation.d_theta, 0.01 * 3.141592653589793 / 180.0, 1e-15);
}

TEST(Reader, SequencesAndStreaks) {
  ASSERT_TRUE(Read(
      With("RECURSIVE\n! a comment is skipped once\n500\n 0.0\n", "EXPLICIT\nSPECIFIC\n1 2 1 2\n2 1\n")));
  EXPECT_FLOAT_EQ(li::model.stacking.l_cnt, 6.0f);
  EXPECT_EQ(li::model.stacking.layer_sequence[4], 2);
  ASSERT_TRUE(Read(With("RECURSIVE\n! a comment is skipped once\n500\n 0.0\n",
                        "EXPLICIT\nSEMIRANDOM 100\nSEQ 2 5 1 2\n")));
  EXPECT_TRUE(li::model.stacking.generate_sequence);
  EXPECT_EQ(li::model.stacking.layer_sequence[1], 1);
  EXPECT_EQ(li::model.stacking.layer_sequence[2], 2);
  ASSERT_TRUE(
      Read(With("SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n", "STREAK 1 0 0 0.0 5.0 0.01\n")));
  EXPECT_EQ(li::model.calculation.n_points, 501);
  EXPECT_EQ(li::model.streak_start, (std::vector<int32_t>{1, 501}));
  // UNBROADEN on its own line; a comment after a line's values.
  ASSERT_TRUE(Read(With("SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n",
                        "STREAK 1 0 0 0.0 5.0 0.01 ! l from 0 to 5\nUNBROADEN\n")))
      << li::Err_Lmnr_Mess;
  EXPECT_TRUE(li::model.unbroaden);
}

TEST(Reader, FaultsAreRefusedWithTheirMessages) {
  struct Fault {
    std::string from, to, message;  // an empty message: a console line only
  };
  std::string many_atoms, many_qst;
  for (int i = 0; i < 201; ++i) many_atoms += "ATOM C 1 0 0 0 0.5 1\n 0 0 0 0 0\n";
  for (int i = 0; i < 41; ++i) many_qst += "QST_CMD Box\n";
  const std::vector<Fault> faults = {
      {"TITLE\n", "TITEL\n", "ERROR: Radiation type, wavelength or UVW parameters missing!"},
      {"WAVELENGTH  1.54  0  0", "WAVELENGTH  1.54  0", "ERROR reading ratio"},
      {"TRIM\n 0 0 0 0 0", "TRIM\n! note\n 0 0 0 0 0", "ERROR reading the refinement codes of the Gaussian"},
      {"NLAYERS 2", "NLAYERS 21", "at most 20"},
      {"NLAYERS 2", "NLAYERS 0", "It can not be zero."},
      {"LAYER 2 = 1", "LAYER 2=1", "ERROR reading layer equivalencies"},
      {"LAYER 2 = 1", "LAYER 2 = 2", ""},
      {"0.5 1/2", "0.5 3/2", "Occupation must be between 0 and 1"},
      {"0.5 1/2", "0.5 1/0", "Error reading the denominator of a fraction! -> 0 (line "},
      {"ATOM C 1 1/3 2/3 0.25 0.5 1/2\n 0 0 0 0 0\n", many_atoms, "at most 200 atoms"},
      {"QST_CMD  Box Seq 1 2\n", many_qst, "at most 40 QST_CMD"},
      {"LAYER 2 = 1\n", "LAYER 2 = 1\nLAYER 3 = 1\n", "ERROR with the number of layer types."},
      {"RECURSIVE\n! a comment is skipped once\n500\n", "EXPLICIT\nRANDOM 0\n",
       "ERROR :  Number of layers is missing"},
      {"RECURSIVE\n! a comment is skipped once\n500\n", "EXPLICIT\nRANDOM 6000\n", "1 to 5000"},
      {"RECURSIVE\n! a comment is skipped once\n500\n", "EXPLICIT\nSEMIRANDOM 100\nSEQ 3 6000 1 2\n",
       "SEQ positions"},
      {"RECURSIVE\n! a comment is skipped once\n500\n", "EXPLICIT\nSEMIRANDOM 100\nSEQ 1 4 1 3\n",
       "SEQ names layer types 1 to 2"},
      {"500\n 0.0\n", "-3\n 0.0\n", "recursive stacking is 1 or more"},
      {"TRANSITIONS\n", "TRANSITIONS\nFW 0 0 0 0 0 0\n 0 0 0 0 0 0\n", "needs the LT line"},
      {"CALCULATION\n", "TABLE ALPHA\n 0.5 0.5\nCALCULATION\n", "the table ends before its 2 rows"},
      {"CALCULATION\n", "TABLE ALPHA 1\n 0.5 0.5\n 0.5 0.5\nCALCULATION\n", "TABLE names one of"},
      {"CALCULATION\n", "LT 0.5 0 0 1\n 0 0 0 0\nCALCULATION\n", "more LT lines than layer pairs"},
      // Probabilities of a layer that do not sum to 1 are named where given.
      {"LT 0.49995 0 0 1", "LT 0.4998 0 0 1",
       "ERROR: the stacking probabilities from layer 2 sum to 0.99980, not 1 (line 34, field 1, '0.5'; line 36, "
       "field 1, '0.4998')"},
      {"LT 0.49995 0 0 1\n 0 0 0 0\n", "", "(line 34, field 1, '0.5')"},
      // A probability outside [0, 1], on an LT line or in a table, is
      // refused with the rule it breaks, its line and its field.
      {"LT 0.5 2/3 1/3 1", "LT 1.000116 2/3 1/3 1",
       "ERROR: a stacking probability must lie between 0 and 1 (line 34): field 1, '1.000116'"},
      {"LT 1/3 0 0 1", "LT -0.000116 0 0 1", "must lie between 0 and 1 (line 28): field 1, '-0.000116'"},
      {"CALCULATION\n", "TABLE ALPHA\n 0.5 0.5\n -0.25 1.25\nCALCULATION\n",
       "ERROR: a stacking probability must lie between 0 and 1 (line 40): field 1, '-0.25'"},
      // Coordinates and stacking shifts far past the cell, which the
      // integration along the streaks would follow for ever.
      {"ATOM C 1 1/3 2/3 0.25", "ATOM C 1 1/3 2/3 4294967296", "not 4294967296 (line 19"},
      {"LT 0.5 2/3 1/3 1", "LT 0.2 2/3 1/3 99999999", "ERROR: the transition vector lies within 100 cells"},
      {"LT 0.5 2/3 1/3 1", "LT 0.2 -1e9 1/3 1", "not -1e9 (line 34"},
      {"POWDER 5 120 0.02", "POWDER 0 180 0.0005", "at most 200001 points"},
      // A value out of its range is named with its line and field.
      {"POWDER 5 120 0.02", "POWDER 10 10 0.1",
       "ERROR: 2theta min is larger than 2theta max. (line 40): field 1, '10'"},
      {"SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n", "STREAK 1 0 0 0.0 5.0 0\n",
       "dl cannot be zero"},
      {"SIMULATION\n", "", "ERROR:  calculation parameters missing!"},
      {"SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n", "SIMULATION\nSADP 5 10 0 1\n",
       "ERROR: Illegal reciprocal plane choice (line 4"},
      // A word a line does not take names the line, a keyword among them
      // where it belongs.
      {"SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n", "STREAK 1 0 0 0.0 5.0 0.01 UNBROADEN\n",
       "ERROR: the STREAK line does not take UNBROADEN (UNBROADEN goes on a line of its own) (line "},
      {"SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n", "STREAK 1 0 0 0.0 5.0 0.01, 7\n",
       "ERROR: the STREAK line does not take 7 (line "},
      {"POWDER 5 120 0.02 BCKG_LEVEL 20", "POWDER 5 120 0.02 BCKG 20", "the POWDER line does not take BCKG"},
      {"SIMULATION\n", "SIMULATION LOGARITHM\n", "the SIMULATION line does not take LOGARITHM"},
      // A decimal comma reads as two numbers: more than the keyword takes.
      {"WAVELENGTH  1.54  0  0", "WAVELENGTH 1,5406 0.0 0.0",
       "ERROR: WAVELENGTH takes 3 values and the line holds more (numbers are written with a decimal point, "
       "not a comma) (line 7)\n 'WAVELENGTH 1,5406 0.0 0.0'\n -------------^"},
      {"CELL  2.46 2.46 6.70 120", "CELL  2,46 2,46 6,70 120", "ERROR: CELL takes 4 values and the line"},
      {"500 TRIM\n", "500 7 TRIM\n", "ERROR: GAUSSIAN takes 4 values and the line holds more"},
      {"SIMULATION\n", "SIMULATION\nREPLACE_FILSE\n",
       "ERROR: the CALCULATION section takes no REPLACE_FILSE (REPLACE_FILES?); its keywords are"},
      // A misspelt keyword of the instrumental and structural sections is
      // named where it is, not as the missing keyword it stands for.
      {"WAVELENGTH  1.54  0  0", "WAVELENTH  1.54  0  0",
       "ERROR: unknown keyword WAVELENTH (WAVELENGTH?) (line 7)"},
      {"NLAYERS", "NLAYER", "ERROR: unknown keyword NLAYER (NLAYERS?)"},
      // A setting of POWDER, a wavelength or an atom's value written wrongly,
      // or a value too many, is refused, never left at its default.
      {"POWDER 5 120 0.02 BCKG_LEVEL 20", "POWDER 5 120 0.02 BCKG_LEVEL abc",
       "ERROR reading the value of BCKG_LEVEL (line"},
      {"POWDER 5 120 0.02 BCKG_LEVEL 20", "POWDER 5 120 0.02 BCKG_LEVEL 1e39",
       "ERROR reading the value of BCKG_LEVEL (line"},
      {"SCALEF 1.5", "SCALEF ?", "ERROR reading the value of SCALEF (line"},
      {"SCALEF 1.5", "SCALEF nan", "ERROR reading the value of SCALEF (line"},
      {"WAVELENGTH  1.54  0  0", "WAVELENGTH 1.5406 abc 0.0",
       "ERROR reading wavelength instruction (line 7): field 2, 'ABC', is not a number"},
      {"ATOM C 1 1/3 2/3 0.25 0.5 1/2", "ATOM C 1 1/3 2/3 0.25 0.5 1/2 0.7",
       "ERROR: the ATOM line takes a name, a number, x, y, z, Biso and the occupancy, and holds more: '0.7'"},
      // A cell edge past what a listing shows is no cell.
      {"CELL  2.46 2.46 6.70 120", "CELL  2.46 2.46 2.0e5 120", "lengths must lie within 0.01..10000 A"},
      // A value that cannot give finite results, or a range written the
      // other way round, is named with its line and field.
      {"CELL  2.46 2.46 6.70 120", "CELL  2.46 1e-38 6.70 120", "(line 11): field 2, '1e-38'"},
      {"CELL  2.46 2.46 6.70 120", "CELL  2.46 2.46 6.70 1e-38", "(line 11): field 4, '1e-38'"},
      {"CELL  2.46 2.46 6.70 120", "CELL  2.46 2.46 6.70 179.99999",
       "the cell have an area (line 11): field 4, '179.99999'"},
      {"0.03 500 TRIM", "0.03 1e-38 TRIM",
       "ERROR: the crystallite sizes Dg and Dl must be positive, at least 5.4E-20 (line 8): field 4, '1e-38'"},
      {"SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n", "STREAK 1 0 0 5.0 0.0 0.01\n",
       "ERROR: a streak runs from l0 to l1 by steps of dl, l1 beyond l0 in the step's way (line 39): field 5, "
       "'0.0'"},
      {"SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n", "STREAK 1 0 0 0.0 5.0 1e-38\n",
       "points, and l0, l1 and dl give more (line 39): field 6, '1e-38'"},
      // A width law that gives no real width on the simulated pattern.
      {"GAUSSIAN  0.01 -0.02 0.03", "GAUSSIAN  0.01 0.03 -0.2",
       "ERROR: u, v and w give no real width at 2theta = 5.0000 of the pattern (the input file, line 8, fields 1 "
       "to 3: u, v, w)"},
      // A no-break space for the blank after a keyword, in any section.
      {"LAYER 2 = 1", "LAYER\u00a02 = 1",
       "ERROR: unknown keyword LAYER followed by U+00A0 (a no-break space), where a blank must stand (line 21)"},
      {"LT 1/3 0 0 1", "LT\u00a0 1/3 0 0 1", "unknown keyword LT followed by U+00A0"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.to.substr(0, 60));
    EXPECT_FALSE(Read(With(f.from, f.to)));
    if (f.message.empty()) {
      EXPECT_FALSE(li::Err_Lmnr) << li::Err_Lmnr_Mess;
    } else {
      EXPECT_TRUE(li::Err_Lmnr);
      EXPECT_NE(li::Err_Lmnr_Mess.find(f.message), std::string::npos) << li::Err_Lmnr_Mess;
    }
  }
}

// A byte-order mark at the start of the file and tabs where blanks belong
// read as the plain file does.
TEST(Reader, MarksAndTabsReadAsThePlainFile) {
  const std::string name = ::testing::TempDir() + "/marked_" + std::to_string(::getpid()) + ".lmnr";
  std::string tabs = With("WAVELENGTH  1.54  0  0", "WAVELENGTH\t1.54\t0 0");
  tabs = With("radiation  neutron", "\tradiation\tneutron", tabs);
  std::ofstream(name, std::ios::binary) << "\xEF\xBB\xBF" << tabs;
  li::Err_Lmnr = false;
  EXPECT_TRUE(li::Read_Lmnr_File(name)) << li::Err_Lmnr_Mess;
  EXPECT_EQ(li::model.diffraction.radiation_type, laminar::kernel::NEUTRON);
  EXPECT_EQ(li::model.diffraction.lambda, 1.54);
  std::remove(name.c_str());
}

TEST(Reader, FileThatIsMissingOrEmpty) {
  EXPECT_FALSE(li::Read_Lmnr_File("/nonexistent/none.lmnr"));
  EXPECT_EQ(li::Err_Lmnr_Mess, "ERROR :  The file /nonexistent/none.lmnr doesn't exist");
  const std::string empty = ::testing::TempDir() + "/empty_" + std::to_string(::getpid()) + ".lmnr";
  std::ofstream(empty).close();
  EXPECT_FALSE(li::Read_Lmnr_File(empty));
  EXPECT_EQ(li::Err_Lmnr_Mess, "ERROR :  The file " + empty + " contains nothing");
  std::remove(empty.c_str());
  // A device is no file of a job.
  EXPECT_FALSE(li::Read_Lmnr_File("/dev/null"));
  EXPECT_EQ(li::Err_Lmnr_Mess, "ERROR :  The file /dev/null cannot be read: it is no regular file");
}

}  // namespace
