// Texts and generator sets that are not what they claim to be: each gives
// a clear error, never a wrong group or undefined behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/closure.hpp"
#include "vdl/symmetry/generator_check.hpp"
#include "vdl/symmetry/hall_symbols.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {
namespace {

Space_Group Build_From(std::string_view symbol, const std::vector<std::string>& texts,
                       std::string_view option = "GEN") {
  Space_Group g;
  Set_SpaceGroup(symbol, g, std::span<const std::string>(texts), static_cast<int32_t>(texts.size()), option);
  return g;
}

// A slash without a denominator and a letter given twice in one component
// are no operator: every reader refuses them alike.
TEST(Hostile_Input, MalformedOperatorTexts) {
  for (const char* text :
       {"x,y-/6y,-z", "x,y,z/", "x/,y,z", "x,y+y,z", "x,-y-2y,z", "x,y,z+1/2x", "x/2,y,z", "x,y,z+/2"}) {
    SCOPED_TRACE(text);
    Rot3 r{};
    Vec3R t{};
    Read_Op_String(text, 1, r, &t, false);
    EXPECT_TRUE(Err_Symmetry);
    EXPECT_EQ(Err_Symmetry_Mess, std::string(" The above operator is wrong: ") + text);
    bool ok = true;
    Check_Generator(text, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Err_Symmetry);
  }
  // Fractions with several digits and leading constants still read.
  Rot3 r{};
  Vec3R t{};
  Read_Op_String("1/2+x,-y,z-5/12", 1, r, &t, true);
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_FLOAT_EQ(t[2], -5.0f / 12.0f);

  const Space_Group g = Build_From("P", {"x,y-/6y,-z"});
  EXPECT_TRUE(Err_Symmetry);
  EXPECT_EQ(Err_Symmetry_Mess, " The above operator is wrong: x,y-/6y,-z");
}

// The closure takes no generator whose rotation is not unimodular, however
// it got there; large unimodular entries multiply without overflow.
TEST(Hostile_Input, ClosureRefusesNonUnimodularRotations) {
  std::vector<Rot3> rot(Max_Work_Operators);
  std::vector<Vec3R> tr(Max_Work_Operators);
  rot[0] = Identity_Rotation();
  rot[1] = Rot3{{{1, 0, 0}, {0, -6, 0}, {0, 0, -1}}};
  int32_t system = 0, code = 0, lattice = 0, num_ops = 2, gens = 0;
  std::string symbol, letter;
  Vec3R centre{};
  Close_Generators(system, code, lattice, num_ops, rot, tr, symbol, centre, gens, letter);
  EXPECT_TRUE(Err_Symmetry);
  EXPECT_EQ(Err_Symmetry_Mess,
            "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");

  rot[1] = Rot3{{{1, 2000000000, 0}, {0, 1, 0}, {0, 0, 1}}};
  rot[2] = Rot3{{{1, 0, 0}, {2000000000, 1, 0}, {0, 0, 1}}};
  tr[1] = {0.5f, 0, 0};
  tr[2] = {0, 0.25f, 0};
  num_ops = 3;
  Close_Generators(system, code, lattice, num_ops, rot, tr, symbol, centre, gens, letter);
  EXPECT_TRUE(Err_Symmetry);
}

// Symbols no group has and generators that imply a centring they do not
// give build a list that is not closed: the build says so.
TEST(Hostile_Input, OperatorListsThatAreNoGroupAreRefused) {
  const std::string prefix = " The operators do not form a group: the product of ";
  struct Case {
    const char* symbol;
    const char* option;
    std::vector<std::string> generators;
  };
  const Case cases[] = {
      {"C 31", "HMS", {}},
      {"P 2 2", "HMS", {}},
      {"P 43 3 2    1", "HMS", {}},  // the row of "P 43 3 2", but not its group
      {"F", "GEN", {"x,-y,-z", "-y,x,z+1/4", "-x+1/4,-y+1/4,-z+1/4"}},
      // Centring translations that do not close among themselves.
      {"", "GEN", {"x+.24,y+1/2,z", "x+1/2,y,z+1/2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    Space_Group g;
    if (c.generators.empty())
      Set_SpaceGroup(c.symbol, g, std::nullopt, std::nullopt, c.option);
    else
      g = Build_From(c.symbol, c.generators, c.option);
    EXPECT_TRUE(Err_Symmetry);
    EXPECT_EQ(Err_Symmetry_Mess.rfind(prefix, 0), 0u) << Err_Symmetry_Mess;
  }
  // Groups of every kind still build: centred, centric off the origin,
  // from generators; a list given whole is taken as it is.
  for (const char* symbol : {"F d -3 m", "P 42/n", "R -3 c", "C 1 2/c 1", "I 41/a m d"}) {
    Space_Group g;
    Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(Err_Symmetry) << symbol << ": " << Err_Symmetry_Mess;
  }
  Build_From("", {"x,y,z", "-y,x,z"}, "FIX");
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  Build_From("F", {"x,-y,-z", "-y,x,z+1/4", "x+1/2,y+1/2,z", "x+1/2,y,z+1/2"});
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
}

// A build that succeeds leaves no message behind, even where a step read
// a coordinate text that is no operator.
TEST(Hostile_Input, SuccessfulBuildLeavesNoMessage) {
  for (const char* symbol : {"P 21/c", "F m -3 m", "P 63/m m c"}) {
    Space_Group g;
    Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(Err_Symmetry);
    EXPECT_EQ(Err_Symmetry_Mess, "") << symbol;
    EXPECT_GT(g.Wyckoff_Positions.Num_Positions, 0);
  }
}

// A text given for a group that the table does not hold is a Hall symbol
// only when its form is one (a lattice letter and rotation fields of axis
// and translation marks); otherwise it is read as a Hermann-Mauguin symbol
// or refused naming it, never taken for the Hall symbol of another group
// ("P -1 21/n 1" made a triclinic group of four operators).
TEST(Hostile_Input, AMistypedSymbolIsNoHallSymbol) {
  const char* refused[] = {"P -1 21/n 1", "P +-1 21/n 1",  "P 1 21/x 1", "P 1 -1 21/n",
                           "P 21/n -1",   "P 1 21/n 1 :9", "C 1 2/c -1"};
  for (const char* symbol : refused) {
    SCOPED_TRACE(symbol);
    Space_Group g;
    Set_SpaceGroup(symbol, g);
    EXPECT_TRUE(Err_Symmetry);
    EXPECT_EQ(Err_Symmetry_Mess.rfind(" '" + std::string(symbol) + "' is no Hermann-Mauguin symbol", 0), 0u)
        << Err_Symmetry_Mess;
    EXPECT_NE(Err_Symmetry_Mess.find("nor a Hall symbol"), std::string::npos) << Err_Symmetry_Mess;
  }
  // Hall symbols by their form, and a full symbol the table does not list.
  const std::pair<const char*, int32_t> read[] = {
      {"-P 2yn", 14}, {"p 2ac 2ab", 19},  {"-P 2ac 2n", 62},     {"P 1 21/n 1", 14}, {"P -1", 2},
      {"A -1", 2},    {"F m  -3 m", 225}, {" P 1\t21/c  1", 14}, {"-P  2yn", 14}};
  for (const auto& [symbol, number] : read) {
    SCOPED_TRACE(symbol);
    Space_Group g;
    Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    EXPECT_EQ(g.Group_Number, number);
  }
  Space_Group full;
  Set_SpaceGroup("P 4/m -3 2/m", full);
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(full.Crystal_System, "Cubic");
  EXPECT_TRUE(Has_Hall_Form("-P 2ac 2n (x,y,z+1/4)"));
  EXPECT_FALSE(Has_Hall_Form("P m -3 m"));
}

}  // namespace
// A symbol whose lattice letter runs into the rest ("Pm-3m", as CIF files
// often write it) is the table's setting of the same letters, never read
// from its third character (which built another group without a word);
// one the table has no setting of is refused.
TEST(Hostile_Input, CompactSymbolsAreTheTablesOrRefusedNotMisread) {
  const std::pair<const char*, int32_t> compact[] = {
      {"Pm-3m", 221}, {"R-3c", 167}, {"P63/mmc", 194}, {"I41/amd", 141}, {"P21/c", 14}};
  for (const auto& [symbol, number] : compact) {
    SCOPED_TRACE(symbol);
    Space_Group g;
    Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    EXPECT_EQ(g.Group_Number, number);
  }
  for (const char* symbol : {"F3P", "Pm-3q", "P63/mmcc"}) {
    SCOPED_TRACE(symbol);
    Space_Group g;
    Set_SpaceGroup(symbol, g);
    EXPECT_TRUE(Err_Symmetry);
    EXPECT_EQ(Err_Symmetry_Mess, " '" + std::string(symbol) +
                                     "' is no Hermann-Mauguin symbol of the table, whose parts stand apart, "
                                     "nor a Hall symbol");
  }
  const std::pair<const char*, int32_t> spaced[] = {{"P m -3 m", 221},   {"R -3 c", 167}, {"P 63/m m c", 194},
                                                    {"I 41/a m d", 141}, {"P 21/c", 14},  {"-P 4 2 3", 221}};
  for (auto [symbol, number] : spaced) {
    Space_Group g;
    Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(Err_Symmetry) << symbol << ": " << Err_Symmetry_Mess;
    EXPECT_EQ(g.Group_Number, number) << symbol;
  }
}

}  // namespace vdl::symmetry
