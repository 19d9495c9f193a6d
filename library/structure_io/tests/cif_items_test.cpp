/*
 * Feeds short in-memory line lists to the CIF item readers and compares what they return with
 * worked values, defaults and fallbacks. Line numbers count from 1: first is where a search starts
 * and is changed by the readers, while last is the final line searched. Tests that reuse first
 * across longer lists therefore set it back to 1. Outputs are often reused as well, which shows
 * that a later call replaces an earlier result.
 */
#include "vdl/structure_io/cif_items.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vdl::structure_io;
using Lines = std::vector<std::string>;

// The digits in brackets count in the last decimal place, so 5.4309(2) has sigma 2 x 0.0001 =
// 0.0002. Items with no line get defaults: 1 for a length, 90 for an angle.
TEST(CifItems, CellTakesOneValueWithItsSigma) {
  std::array<float, 6> cell{}, sig{};
  int32_t first = 1;
  Read_Cif_Cell(Lines{"_cell_length_a 5.4309(2)"}, first, 1, cell, &sig);
  EXPECT_FLOAT_EQ(cell[0], 5.4309f);
  EXPECT_FLOAT_EQ(sig[0], 0.0002f);
  EXPECT_FLOAT_EQ(cell[1], 1.0f);
  EXPECT_FLOAT_EQ(cell[5], 90.0f);
  first = 1;
  Read_Cif_Cell(Lines{"_cell_length_a ?", "_CELL_LENGTH_B .", "_cell_angle_beta 90 91"}, first, 3, cell,
                &sig);
  // A value that is no number makes no cell (the cell's check refuses it),
  // never the default.
  EXPECT_TRUE(std::isnan(cell[0]));
  // A lone point reads as 0, where the question mark above gives NaN; neither takes the default
  // length of 1.
  EXPECT_FLOAT_EQ(cell[1], 0.0f);
  EXPECT_FLOAT_EQ(cell[4], 90.0f);
  first = 1;
  // One bad length does not spoil its neighbours: a keeps 5.4 while b and c become NaN. The text
  // inf counts as no number too.
  Read_Cif_Cell(Lines{"_cell_length_a 5.4", "_cell_length_b abc", "_cell_length_c inf"}, first, 3, cell,
                &sig);
  EXPECT_FLOAT_EQ(cell[0], 5.4f);
  EXPECT_TRUE(std::isnan(cell[1]));
  EXPECT_TRUE(std::isnan(cell[2]));
}

TEST(CifItems, SpaceGroupSymbols) {
  // Each entry pairs the input lines with the symbol expected. A closing S is dropped and a
  // closing R becomes the setting ":R". An unquoted symbol stops before the comment, and a
  // question mark sends the search on to the next name tag, whose value may stand on the following
  // line.
  const std::vector<std::pair<Lines, std::string>> hm = {
      {{"_symmetry_space_group_name_H-M 'P 21/c'"}, "P 21/c"},
      {{"_symmetry_space_group_name_H-M P21/c"}, "P21/c"},
      {{"_symmetry_space_group_name_H-M   P4_2/mnm  # comment"}, "P4_2/mnm"},
      {{"_space_group_name_H-M_alt 'F d -3 m S'"}, "F d -3 m"},
      {{"_symmetry_space_group_name_H-M 'R -3 m R'"}, "R -3 m :R"},
      // A setting after a colon is the builder's to read.
      {{"_symmetry_space_group_name_H-M 'R -3 m :H'"}, "R -3 m :H"},
      {{"_symmetry_space_group_name_H-M 'R -3 c :R'"}, "R -3 c :R"},
      {{"_symmetry_space_group_name_H-M 'F d -3 m:2'"}, "F d -3 m:2"},
      {{"_symmetry_space_group_name_H-M ?", "_space_group_name_H-M_alt", "'P n -3 n S'"}, "P n -3 n"},
      {{"_symmetry_space_group_name_H-M 'P 1'"}, "P 1"},
  };
  for (const auto& [lines, want] : hm) {
    std::string got;
    int32_t first = 1;
    Read_Cif_HM(lines, first, static_cast<int32_t>(lines.size()), got);
    EXPECT_EQ(got, want) << lines[0];
  }
  std::string hall;
  int32_t first = 1;
  // An unknown Hall symbol comes back as empty text, not as the question mark.
  Read_Cif_Hall(Lines{"_symmetry_space_group_name_Hall ?"}, first, 1, hall);
  EXPECT_EQ(hall, "");
  Read_Cif_Hall(Lines{"_space_group_name_Hall  '-P 2ybc'"}, first, 1, hall);
  EXPECT_EQ(hall, "-P 2ybc");
}

TEST(CifItems, NumbersAndTexts) {
  float w = 0, p = 0, sp = 0, t = 0, st = 0;
  int32_t z = 0, first = 1;
  Read_Cif_Wavelength(Lines{"_diffrn_radiation_wavelength 1.54056"}, first, 1, w);
  EXPECT_FLOAT_EQ(w, 1.54056f);
  // A wavelength with a sigma is not accepted: w goes to the default 0.71073 and does not keep the
  // 1.54056 of the call before.
  Read_Cif_Wavelength(Lines{"_diffrn_radiation_wavelength 1.54056(2)"}, first, 1, w);
  EXPECT_FLOAT_EQ(w, 0.71073f);
  // Value and sigma are both scaled by 1.0e-6: 100 gives 1.0e-4 and 5 gives 5.0e-6.
  Read_Cif_Pressure(Lines{"_diffrn_ambient_pressure 100(5)"}, first, 1, p, sp);
  EXPECT_FLOAT_EQ(p, 1.0e-4f);
  EXPECT_FLOAT_EQ(sp, 5.0e-6f);
  // Without the tag the sigma falls back to 1.0e-5, replacing the 5.0e-6 just read.
  Read_Cif_Pressure(Lines{"data_x"}, first, 1, p, sp);
  EXPECT_FLOAT_EQ(sp, 1.0e-5f);
  Read_Cif_Temperature(Lines{"_diffrn_ambient_temperature 100(2)"}, first, 1, t, st);
  EXPECT_FLOAT_EQ(t, 100.0f);
  EXPECT_FLOAT_EQ(st, 2.0f);
  Read_Cif_Z(Lines{"_cell_formula_units_Z 4"}, first, 1, z);
  EXPECT_EQ(z, 4);

  std::string text;
  // The title is the text between the two semicolon lines, with its leading blanks removed.
  Read_Cif_Title(Lines{"_publ_section_title", ";", "  Iron at 4 K", ";"}, first, 4, text);
  EXPECT_EQ(text, "Iron at 4 K");
  first = 1;
  // The common name wins even when it is only a question mark; the systematic name is used when
  // there is no common one, as in the next call.
  Read_Cif_Chemical_Name(Lines{"_chemical_name_common ?", "_chemical_name_systematic 'iron oxide'"}, first, 2,
                         text);
  EXPECT_EQ(text, "?");
  first = 1;
  Read_Cif_Chemical_Name(Lines{"_chemical_name_systematic 'iron oxide'"}, first, 1, text);
  EXPECT_EQ(text, "iron oxide");

  int32_t n = 0;
  std::vector<std::string> symbols(15);
  std::vector<float> counts(15);
  first = 1;
  // An element without a number counts as 1, so Cl gives 1.0, and two-letter symbols stay whole.
  Read_Cif_Formula(Lines{"_chemical_formula_sum 'C6 H12 O6 Fe2 Cl Si'"}, first, 1, n, symbols, counts);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(symbols[1], "H");
  EXPECT_FLOAT_EQ(counts[1], 12.0f);
  EXPECT_EQ(symbols[3], "Fe");
  EXPECT_FLOAT_EQ(counts[3], 2.0f);
  EXPECT_EQ(symbols[4], "Cl");
  EXPECT_FLOAT_EQ(counts[4], 1.0f);
  // A lone unquoted C yields no types, and n drops from 6 to 0.
  Read_Cif_Formula(Lines{"_chemical_formula_sum C"}, first, 1, n, symbols, counts);
  EXPECT_EQ(n, 0);
}

TEST(CifItems, OperatorList) {
  // The comment line inside the loop is passed over and the id column is left out of the text. The
  // list ends at _cell_length_a, so the quoted name after it is not taken for a third operator.
  const Lines lines = {"loop_",
                       "_space_group_symop_operation_xyz",
                       "_space_group_symop_id",
                       "'x, y, z' 1",
                       "# a comment",
                       "'-x, -y, -z' 2",
                       "_cell_length_a 5.0",
                       "_chemical_name_common 'not an operator'",
                       "",
                       "loop_"};
  std::vector<std::string> ops(192);
  int32_t n = 0, first = 1;
  Read_Cif_Symm(lines, first, 10, n, ops);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ops[1], "-x, -y, -z");
  const Lines blank_ended = {
      "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,y,-z'", "'x,-y,z'", "'-x,-y,-z'", "", "_x"};
  first = 1;
  bool overflow = false;
  Read_Cif_Symm(blank_ended, first, 7, n, std::span(ops).first(3), 60, &overflow);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(overflow);
  EXPECT_EQ(first, 7);
}

}  // namespace
