/*
 * Runs the CELL keyword parser and the ATOM list reader on literal lines and compares what they
 * store. Both report through the shared Err_Formats flag and the text Err_Formats_Mess, and a
 * later call overwrites these, so the checks stand directly behind the call they belong to. Line
 * ranges count from 1 and include both ends: 1 to 4 covers the title, two ATOM lines and one U_IJ
 * line.
 */
#include "vdl/structure_io/vdf_atom_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/structure_io/state.hpp"

namespace {

using namespace vdl::structure_io;

TEST(VdfCellKeywordLine, CasesOfTheLine) {
  struct Case {
    std::string line;
    const char* error;  // nullptr: read
  };
  const Case cases[] = {
      {"CELL 5.0 6.0 7.0 90 100 90", nullptr},
      {"cell 5.0 6.0 7.0 90 100 90", nullptr},
      {"Cellular 5.0 6.0 7.0 90 100 90", nullptr},
      {"CELL 5.0 6.0 7.0 90 100", " Error reading the Cell Parameters"},
      {"CELL 5.0 6.0 7.0 90 100 90 1", " Error reading the Cell Parameters"},
      {"CELL 5.0(1) 6.0 7.0 90 100 90", " Error reading the Cell Parameters"},
      {"Cel 5.0 6.0 7.0 90 100 90", " Error reading the CELL keyword"},
      {"SPGR P n m a", " Error reading the CELL keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The parser changes the line it is given, cutting off the keyword once the values are read,
    // so it works on a copy of the const case.
    std::string line = c.line;
    // The ones are markers: a refused line must leave cell[0] at 1, even when its first value,
    // 5.0, could be read.
    std::array<float, 6> cell = {1, 1, 1, 1, 1, 1};
    Parse_Cell_Keyword_Line(line, cell);
    if (c.error) {
      EXPECT_TRUE(Err_Formats);
      EXPECT_EQ(Err_Formats_Mess, c.error);
      EXPECT_EQ(cell[0], 1.0f);
    } else {
      ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
      EXPECT_EQ(cell, (std::array<float, 6>{5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f}));
      EXPECT_EQ(line, "5.0 6.0 7.0 90 100 90");
    }
  }
}

TEST(VdfAtomList, AtomsWithTheirAnisotropicLines) {
  const std::vector<std::string> lines = {
      "TITLE a range",
      "ATOM Fe1 Fe 0.1 0.2 0.3 0.5",
      "ATOM O1 O 0.2 0.3 0.4 1.0",
      "U_IJ 0.01 0.02 0.03 0 0 0",
      " ATOM X1 O 0 0 0",
      "atom O2 O 0.5 0.5",
      "ATOM O3 O 0.6 0.7 0.8",
  };
  vdl::atoms::Atom_List list;
  vdl::atoms::Allocate_Atom_List(1, list);  // fewer places than ATOM lines: the list grows
  Read_VDF_Atom_List(lines, 1, 4, list);
  EXPECT_FALSE(Err_Formats);
  ASSERT_EQ(list.N_Atoms, 2);
  EXPECT_EQ(list.Atoms[0].Label, "Fe1");
  EXPECT_EQ(list.Atoms[1].Label, "O1");
  EXPECT_EQ(list.Atoms[1].Thermal_Kind, "aniso");
  EXPECT_EQ(list.Atoms[1].ADP_Kind, "u_ij");
  EXPECT_FLOAT_EQ(list.Atoms[1].U[1], 0.02f);
  // A bad ATOM line stops the reading with the error set: the atoms after
  // it are never taken as if it were not there.
  Read_VDF_Atom_List(lines, 1, static_cast<int32_t>(lines.size()), list);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(list.N_Atoms, 2);
  // The list still holds two atoms and the error is still set from the call before; a new read
  // clears both and starts again at place 0.
  Read_VDF_Atom_List(lines, 7, 7, list);
  EXPECT_FALSE(Err_Formats);
  ASSERT_EQ(list.N_Atoms, 1);
  EXPECT_EQ(list.Atoms[0].Label, "O3");
  Read_VDF_Atom_List(lines, 1, 1, list);
  EXPECT_EQ(list.N_Atoms, 0);
}

}  // namespace
