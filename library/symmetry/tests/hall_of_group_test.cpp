#include "vdl/symmetry/hall_of_group.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/hall_symbols.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/tests/symbol_fixtures.hpp"

namespace vdl::symmetry {
namespace {

// The reduced part of a group record as the interpreters leave it.
Space_Group Reduced_Group(int n, const std::vector<Rot3>& rot, const std::vector<Vec3R>& tr, int code,
                          const Vec3R& centre) {
  Space_Group g;
  g.Num_Reduced_Ops = n;
  for (int k = 0; k < n; ++k) g.Operators.push_back(Sym_Op{rot[k], tr[k]});
  g.Centrosymmetry_Code = code;
  g.Inversion_Centre = centre;
  g.Lattice_Letter = Current_Lattice_Letter;
  return g;
}

Space_Group From_Hall(std::string_view hall) {
  int system = 0, code = 0, lattice = 0, n = 0, gens = 0;
  std::string symbol;
  Vec3R centre{};
  std::vector<Rot3> rot(24);
  std::vector<Vec3R> tr(24);
  Interpret_Hall_Symbol(system, code, lattice, n, rot, tr, symbol, centre, gens, hall);
  return Reduced_Group(n, rot, tr, code, centre);
}

std::string Hall_Of(Space_Group g) {
  std::string text;
  Find_Hall_Symbol(g, &text);
  return text;
}

TEST(Hall_Of_Group, WorkedExamples) {
  vdl::space_group_tables::Set_Settings_Table();
  const std::pair<const char*, const char*> cases[] = {
      {"P 2 2", " P 2 2"},
      {"P 6c", " P 6c"},
      {"P 4cw", " P 4cw"},
      {"P 2 2 3", " P 2 2 3"},
      {"P 4 2 3", " P 4 2 3"},
      {"P 2 2 -1n", " P 2 2 -1n"},
      {"P 1", " P 1"},
      {"-P 2ac 2n", "-P 2ac 2n"},
      {"P 2y", " P 2y"},
      {"P 6 2", " P 6 2"},
      {"-I 4bd 2c 3", "-I 4bd 2c 3"},
  };
  for (const auto& [hall, expected] : cases) EXPECT_EQ(Hall_Of(From_Hall(hall)), expected) << hall;

  Space_Group g = From_Hall("-P 2ybc");
  Find_Hall_Symbol(g);
  EXPECT_EQ(g.Group_Number, 14);
  EXPECT_EQ(g.HM_Symbol, "P 1 21/C 1");
  EXPECT_EQ(g.Laue_Class, "2/m");
  EXPECT_EQ(g.Point_Group, "2/m");
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");

  // An inversion centre with a negative coordinate has no letters.
  g = From_Hall("P 2 2");
  g.Centrosymmetry_Code = 0;
  g.Inversion_Centre = {-0.25f, 0.0f, 0.0f};
  EXPECT_EQ(Hall_Of(g), " P 2 2 -1");

  // Not in the table: unknown, user-provided.
  g = From_Hall("P 2 2");
  g.Lattice_Letter.assign(1, 'Z');
  g.Centring_Vectors = {Vec3R{}, Vec3R{0.25f, 0.0f, 0.0f}};
  std::string text;
  Find_Hall_Symbol(g, &text);
  EXPECT_EQ(text, " Z 2 2");
  EXPECT_EQ(g.HM_Symbol, "Unknown");
  EXPECT_EQ(g.Setting_Choice, "User-");

  // Another spelling, or an origin shift the letters cannot write: the
  // group is identified by its operators and takes the row's symbol.
  g = From_Hall("P 61 2 (0 0 -1)");
  Find_Hall_Symbol(g, &text);
  EXPECT_EQ(text, " P 61 2cw");
  EXPECT_EQ(g.Hall_Symbol, "P 61 2 (0 0 -1)");
  EXPECT_EQ(g.Group_Number, 178);

  // Two improper generators of an acentric group keep their signs.
  EXPECT_EQ(Hall_Of(From_Hall("P -2 -2")), " P -2 -2");
}

TEST(Hall_Of_Group, MoreThanFourTokensFail) {
  // Operators of a centred group taken into its reduced set.
  Space_Group g = From_Hall("P 2 2 3");
  for (int k = 1; k < 3; ++k) {
    Sym_Op op = g.Operators[k];
    op.Translation = {0.5f, 0.5f, 0.0f};
    g.Operators.push_back(op);
  }
  g.Num_Reduced_Ops += 2;
  g.Hall_Symbol = "kept";
  Init_Err_Symmetry();
  Find_Hall_Symbol(g);
  EXPECT_TRUE(Err_Symmetry);
  EXPECT_EQ(Err_Symmetry_Mess, " Error in generators");
  EXPECT_EQ(g.Hall_Symbol, "kept");
}

// The Hall text derived from the group of every setting, as
// tools/symmetry_symbols/check_hall_texts.py has checked it with cctbx: the
// same group, except for the six settings whose origin shift ("P 61 2
// (0 0 -1)") the translation letters cannot write.
TEST(Hall_Of_Group, DerivedTextsOfTheSettings) {
  vdl::space_group_tables::Set_Settings_Table();
  std::ifstream in(std::string(QS_TEST_DATA) + "/derived_hall_texts.txt");
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) continue;  // the line naming where the file comes from
    std::istringstream words(line);
    int row = 0;
    std::string hall, expected;
    words >> row >> hall >> expected;
    for (auto* t : {&hall, &expected})
      for (char& c : *t)
        if (c == '_') c = ' ';
    Space_Group g;
    Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    std::string text;
    Find_Hall_Symbol(g, &text);
    EXPECT_EQ(text, expected) << row;
    ++rows;
  }
  EXPECT_EQ(rows, 612);
}

}  // namespace
}  // namespace vdl::symmetry
