#include "vdl/structure_io/molecular_crystal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include "readings.hpp"

namespace {

using namespace vdl::structure_io;
using structure_io_tests::Temp_File;

const std::string Crystal =
    "CELL 10 10 10 90 90 90\nSPGR P 1\nATOM Na Na 0.5 0.5 0.5 1.0\n"
    "! MOLE in a comment opens nothing\n"
    "MOLE 2 pair C\nC1 C 0.0 0.0 0.0\nC2 C 1.5 0.0 0.0\n"
    "XYZ_FRAME 0.3 0.2 0.2  0.2 0.3 0.2  0.2 0.2 0.2\n"
    "MOLE 1 single C\nO1 O 0.0 0.0 0.0\n"
    "XYZ_FRAME 0.1 0.1 0.1  0.1 0.1 0.1  0.1 0.1 0.1\n";

TEST(MolecularCrystal, MoleculesPlacedByTheirFrames) {
  vdl::molecules::Molecular_Crystal mc;
  Read_Molecular_Crystal_Structure(Temp_File("mc.vdf", Crystal), mc);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(mc.Free_Count, 1);
  EXPECT_EQ(mc.Free_Atoms[0].Label, "Na");
  ASSERT_EQ(mc.Mol_Count, 2);
  const auto& pair = mc.Molecules[0];
  EXPECT_EQ(pair.Mol_Name, "pair");
  EXPECT_EQ(pair.Atom_Count, 2);
  EXPECT_TRUE(pair.Has_Matrix);
  EXPECT_TRUE(pair.In_Crystal);
  EXPECT_FLOAT_EQ(pair.Centre[0], 0.2f);
  // The frame's first axis is along a: the matrix is a rotation.
  float det = 0;
  const auto& m = pair.Orient_Matrix;
  det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
        m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  EXPECT_NEAR(std::fabs(det), 1.0f, 1e-5f);
  // Points that define no frame place nothing; the cell marks it in the
  // crystal all the same.
  const auto& single = mc.Molecules[1];
  EXPECT_FALSE(single.Has_Matrix);
  EXPECT_FLOAT_EQ(single.Centre[0], 0.0f);
  EXPECT_TRUE(single.In_Crystal);
}

// A frame that does not read as its nine numbers is refused naming the
// file, its line and the field: passed over, the molecule would stand at
// its block's own place.
TEST(MolecularCrystal, AFrameThatDoesNotReadIsRefusedWithItsField) {
  const std::string head =
      "CELL 10 10 10 90 90 90\nSPGR P 1\nMOLE 2 pair C\nC1 C 0.0 0.0 0.0\nC2 C 1.5 0.0 0.0\n";
  const std::pair<std::string, std::string> cases[] = {
      {"XYZ_FRAME 0.3 0.2 abc  0.2 0.3 0.2  0.2 0.2 0.2",
       "line 6: field 3 of XYZ_FRAME, 'abc', is not a number"},
      {"XYZ_FRAME 0.3 0.2 0,2  0.2 0.3 0.2  0.2 0.2 0.2",
       "line 6: XYZ_FRAME takes 9 values and the line holds more"},
      {"XYZ_FRAME 0.3 0.2 0.2  0.2 0.3 0.2  0.2 0.2",
       "line 6: XYZ_FRAME takes 9 values and the line holds fewer"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    vdl::molecules::Molecular_Crystal mc;
    Read_Molecular_Crystal_Structure(Temp_File("frame.vdf", head + line + "\n"), mc);
    ASSERT_TRUE(Err_Formats);
    EXPECT_NE(Err_Formats_Mess.find("frame.vdf, " + message), std::string::npos) << Err_Formats_Mess;
  }
}

TEST(MolecularCrystal, RejectedBlockKeepsTheMoleculesBefore) {
  const std::vector<std::string> lines = {"CELL 10 10 10 90 90 90", "MOLE 1 one C", "C1 C 0 0 0",
                                          "MOLE 3 W Q"};
  vdl::molecules::Molecular_Crystal mc;
  Load_VDF_Molecular_Crystal(lines, 4, mc);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess, "Coordinates Type for Molecule Unknown!");
  EXPECT_EQ(mc.Mol_Count, 1);
  const std::vector<std::string> none = {"CELL 10 10 10 90 90 90"};
  mc.Mol_Count = 7;
  Load_VDF_Molecular_Crystal(none, 1, mc);
  EXPECT_EQ(mc.Mol_Count, 7);  // untouched
}

}  // namespace
