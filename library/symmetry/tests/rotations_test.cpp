/*
 * Checks the rotation tables and the functions that name, number and classify rotations, up to the
 * Laue class and point group of a whole operator list, and finally products of operators. Expected
 * matrices are written as operator texts and turned into matrices by R. Failures are reported
 * through the shared Err_Symmetry and Err_Symmetry_Mess, not through a return value. Some texts
 * also depend on the global Current_Hexagonal_Axes, which has to be set before the call.
 */
#include <gtest/gtest.h>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {
namespace {

Rot3 R(const char* text) {
  Rot3 r{};
  Read_Op_String(text, 1, r, nullptr, false);
  return r;
}

TEST(Rotations, ModelTablesFollowTheirMatrices) {
  EXPECT_EQ(Model_Rotations[4], R("z,x,y"));
  // Array indices start at 0 but rotation numbers at 1, so the search further down reports this
  // matrix as 26.
  EXPECT_EQ(Model_Rotations[25], R("-y,x-y,z"));
  EXPECT_EQ(Rotation_Texts_Cubic[23], "(-z,-y,-x)");
  EXPECT_EQ(Rotation_Texts_Hex[0], "( x  ,   y, z)");
  EXPECT_EQ(Rotation_Texts_Hex[1], "(  -y, x-y, z)");
  EXPECT_EQ(Rotation_Texts_Hex[2], "(-x+y,-x  , z)");
  EXPECT_EQ(Moment_Texts_Cubic[24], "(-Mx,-My,-Mz)");
  EXPECT_EQ(Moment_Texts_Hex[0], "( Mx   ,    My, Mz)");
  EXPECT_EQ(Moment_Texts_Hex[2], "(-Mx+My,-Mx   , Mz)");
  EXPECT_EQ(Element_Codes_Cubic[1], " h4");
}

TEST(Rotations, NamesAndNumbers) {
  // Leading blanks and text after a known name do no harm, and an unknown name gives 0. The lookup
  // is not the exact reverse of Get_Laue_Name, since number 16 is named m3m too.
  EXPECT_EQ(Get_Laue_Num("  m3m"), 14);
  EXPECT_EQ(Get_Laue_Num("m-3"), 13);
  EXPECT_EQ(Get_Laue_Num("-3m"), 0);
  EXPECT_EQ(Get_Laue_Num("-3 R"), 6);
  EXPECT_EQ(Get_Laue_Num("4/mmm and more"), 5);
  EXPECT_EQ(Get_Point_Group_Index("m3"), 36);
  EXPECT_EQ(Get_Point_Group_Index("321"), 0);
  std::string name = "keep";
  Get_Laue_Name(17, name);
  EXPECT_EQ(Err_Symmetry_Mess, " Laue Number Incorrect");
  EXPECT_EQ(name, "keep");
  Get_Laue_Name(16, name);
  EXPECT_FALSE(Err_Symmetry);
  EXPECT_EQ(name, "m3m");
  Get_Point_Group_Name(0, name);
  EXPECT_EQ(Err_Symmetry_Mess, " Point Group Number Incorrect");
}

TEST(Rotations, KindsAndModelNumbers) {
  const struct {
    const char* op;
    int32_t kind;
  } kinds[] = {{"x,y,z", 1},    {"-x,-y,z", 2},     {"z,x,y", 3},   {"-y,x,z", 4},
               {"x-y,x,z", 6},  {"-x,-y,-z", -1},   {"x,y,-z", -2}, {"-z,-x,-y", -3},
               {"y,-x,-z", -4}, {"-x+y,-x,-z", -6}, {"x,y,2z", 0}};
  // The kind is the order of the rotation, negative where the determinant is -1: "-x+y,-x,-z" has
  // determinant -1 and trace -2, which makes it -6. The determinant 2 of "x,y,2z" belongs to no
  // rotation and gives 0.
  for (const auto& k : kinds) EXPECT_EQ(Get_Rotation_Kind(R(k.op)), k.kind) << k.op;

  int32_t n = 0;
  Find_Rotation_Number(R("-x,-y,-z"), 1, 24, n);
  EXPECT_EQ(n, -1);
  // The mirror is minus the rotation "-x,-y,z", which has number 2, hence -2. A matrix that is not
  // found in the searched range gives 0 and an error, as the next call shows.
  Find_Rotation_Number(R("x,y,-z"), 1, 24, n);
  EXPECT_EQ(n, -2);
  Find_Rotation_Number(R("-y,x-y,z"), 1, 24, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(
      Err_Symmetry_Mess,
      " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  Find_Rotation_Number(R("-y,x-y,z"), 1, 36, n);
  EXPECT_EQ(n, 26);
  Find_Rotation_Number(R("x,y,z"), 1, 36, n);
  EXPECT_EQ(n, 1);
}

TEST(Rotations, TextsFollowTheCurrentFamily) {
  std::string text;
  Current_Hexagonal_Axes = false;
  Get_Rotation_Text(R("-x,-y,-z"), text);
  EXPECT_EQ(text, "(-Mx,-My,-Mz)");
  Get_Rotation_Element_Text(R("-y,x-y,z"), text);
  EXPECT_TRUE(Err_Symmetry);
  Get_Rotation_Symbol(R("-x,-y,z"), text);
  EXPECT_EQ(text, "  2 ( 0, 0, z) ->  h4");
  text.clear();
  Get_Braced_Op_Text(2, {0.5f, 0, 0.25f}, text);
  EXPECT_EQ(text, "{-x,-y, z| 1/2  0  1/4}");
  // The result overwrites only the front of the old text: 19 characters are replaced and 11 of the
  // 30 marks remain. That is why text is cleared before the previous case. The translation 0.2
  // leaves no text of its own.
  text = std::string(30, '#');
  Get_Braced_Op_Text(1, {0.2f, -0.5f, 1.0f}, text);
  EXPECT_EQ(text, "{ x, y, z|-1/2 1  }###########");

  Current_Hexagonal_Axes = true;
  Get_Rotation_Element_Text(R("-y,x-y,z"), text);
  EXPECT_FALSE(Err_Symmetry);
  EXPECT_EQ(text, " 3+ ( 0, 0, z)");
  Get_Rotation_Text(R("x,y,z"), text);
  EXPECT_EQ(text, "( Mx, My, Mz)");
  // Put back because the flag is global and would change the texts seen by tests that run later in
  // the same process.
  Current_Hexagonal_Axes = false;
}

TEST(Rotations, CrystalSystems) {
  int32_t sys = -1;
  std::string letter;
  Find_Crystal_System({}, sys, letter);
  EXPECT_EQ(sys, 1);
  EXPECT_EQ(letter, "a");
  const std::vector<std::string> hex = {"x,y,z",      "-y,x-y,z", "-x+y,-x,z", "-x,-y,z",
                                        "y,-x+y,z",   "x-y,x,z",  "y,x,-z",    "x-y,-y,-z",
                                        "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};
  Find_Crystal_System_Text(hex, sys, letter);
  EXPECT_EQ(sys, 6);
  EXPECT_EQ(letter, "h");
  const std::vector<std::string> rhomb = {"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"};
  Find_Crystal_System_Text(rhomb, sys, letter);
  EXPECT_EQ(sys, 5);
  Find_Crystal_System_Text(std::vector<std::string>{"x,y,z", "x,y,2z"}, sys, letter);
  EXPECT_EQ(Err_Symmetry_Mess, " Axes rotation wrong");
}

// Point groups of explicit lists, whatever operator of a kind comes first.
TEST(Rotations, LaueClassAndPointGroup) {
  // Cases with the same Laue class can differ in orientation alone: "mm2" has its twofold axis
  // along z, "2mm" along x. Likewise "-4m2" has the mirror "-x,y,z" where "-42m" has the twofold
  // "x,-y,-z".
  const struct {
    std::vector<std::string> ops;
    const char* laue;
    const char* pg;
  } cases[] = {
      {{"x,y,z"}, "-1", "1"},
      {{"x,y,z", "-x,-y,-z"}, "-1", "-1"},
      {{"x,y,z", "-x,-y,z", "x,-y,z", "-x,y,z"}, "mmm", "mm2"},
      {{"x,y,z", "x,-y,-z", "-x,y,z", "x,-y,z"}, "mmm", "2mm"},
      {{"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,z", "-x,y,z", "-y,-x,-z", "y,x,-z"}, "4/mmm", "-4m2"},
      {{"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,-z", "-x,y,-z", "-y,-x,z", "y,x,z"}, "4/mmm", "-42m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x-y,-y,-z", "-x,-x+y,-z", "y,x,-z"}, "-3m", "32"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, "-31m", "312"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z", "-x,-y,-z", "y,-x+y,-z",
        "x-y,x,-z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"},
       "-31m",
       "-31m"},
      {{"x,y,z", "-y,x-y,-z", "-x+y,-x,-z", "x,y,-z", "-y,x-y,z", "-x+y,-x,z", "x-y,-y,-z", "-x,-x+y,-z",
        "y,x,-z", "x-y,-y,z", "-x,-x+y,z", "y,x,z"},
       "6/mmm",
       "-62m"},
  };
  for (const auto& c : cases) {
    Space_Group g;
    Set_SpaceGroup("", g, c.ops, static_cast<int32_t>(c.ops.size()), "FIX");
    ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    EXPECT_EQ(g.Laue_Class, c.laue) << c.ops[1];
    EXPECT_EQ(g.Point_Group, c.pg) << c.ops[1];
  }
  Space_Group g;
  g.Num_Reduced_Ops = 2;
  g.Operators = {Sym_Op{R("x,y,z"), {}}, Sym_Op{R("x,y,2z"), {}}};
  std::string laue, pg;
  Find_Laue_And_Point_Group(g, laue, pg);
  EXPECT_EQ(Err_Symmetry_Mess, " Rotation Not Determined");
  // Num_Reduced_Ops decides how many operators are looked at. The list still holds two here, yet
  // the group counts as empty.
  g.Num_Reduced_Ops = 0;
  Find_Laue_And_Point_Group(g, laue, pg);
  EXPECT_EQ(Err_Symmetry_Mess, " No symmetry operators are given");
}

TEST(Rotations, ProductsOfOperators) {
  const Sym_Op a{R("x,y,z"), {0.5f, 0, 0}};
  EXPECT_EQ(Multiply_Sym_Ops(a, a).Translation, (Vec3R{0, 0, 0}));
  EXPECT_EQ(Multiply_Sym_Ops(a, a, false).Translation, (Vec3R{1, 0, 0}));
  const Sym_Op b{R("-x,-y,z"), {0, 0, 0.5f}};
  // The left factor acts last: its rotation turns the shift of a into -0.5, which is reduced to
  // 0.5, and its own (0,0,0.5) is added.
  const Sym_Op c = Multiply_Sym_Ops(b, a);
  EXPECT_EQ(c.Rotation, R("-x,-y,z"));
  EXPECT_EQ(c.Translation, (Vec3R{0.5f, 0, 0.5f}));
  Vector_Set set;
  Allocate_Vector_Set(set, 5, true);
  EXPECT_EQ(set.Values.size(), 20u);
  Allocate_Vector_Set(set, -2);
  EXPECT_TRUE(set.Values.empty());
  EXPECT_EQ(set.N, -2);
}

}  // namespace
}  // namespace vdl::symmetry
