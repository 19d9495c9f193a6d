#include "vdl/symmetry/builder_modes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/space_group_tables/generators.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/tests/symbol_fixtures.hpp"

namespace vdl::symmetry {
namespace {

namespace sgt = vdl::space_group_tables;

Space_Group Build(std::string_view symbol, std::optional<std::string_view> option = std::nullopt,
                  const std::vector<std::string>* generators = nullptr) {
  Space_Group g;
  if (generators)
    Set_SpaceGroup(symbol, g, std::span<const std::string>(*generators),
                   static_cast<int32_t>(generators->size()), option);
  else
    Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, option);
  return g;
}

// The operator set of the settings row whose Hall symbol the group carries.
const std::set<std::string>* Ops_Of_Hall(const std::string& hall) {
  const std::string key(vdl::Used(hall.substr(hall.find_first_not_of(' '))));
  for (const auto& f : test::Setting_Fixtures())
    if (f.Hall == key) return &f.Ops;
  return nullptr;
}

TEST(Builder_Modes, SymbolAndNumber) {
  Space_Group g = Build("P 21/c");
  ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(g.Setting_Type, "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(g.Group_Number, 14);
  EXPECT_EQ(g.Num_Generators, 1);
  EXPECT_EQ(g.HM_Symbol, "P 21/c");
  EXPECT_EQ(g.Crystal_System, "Monoclinic");

  g = Build("14");
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");

  g = Build("R -3 c:R");
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(g.General_Multiplicity, 12);

  g = Build("P 21/c", "GEN");
  EXPECT_TRUE(Err_Symmetry);
  EXPECT_EQ(Err_Symmetry_Mess, " Generators should be provided in GEN calling Set_SpaceGroup");
  g = Build("X 9", "ITC");
  EXPECT_EQ(Err_Symmetry_Mess, " Problems in SpaceGroup: X 9 => the HM symbol or the number is incorrect");
}

// A rhombohedral group on hexagonal axes written with the suffix ":H", as
// other programs write it, with or without blanks before the colon, is the
// group of the plain symbol; ":R" keeps the rhombohedral axes.
TEST(Builder_Modes, HexagonalAxesSuffix) {
  for (const char* symbol : {"R 3 c:H", "R 3 c :H", "r -3 m:h", "R -3 m :H"}) {
    SCOPED_TRACE(symbol);
    const std::string plain = std::string(symbol).substr(0, std::string(symbol).find(':'));
    const Space_Group hex = Build(symbol);
    ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    const Space_Group want = Build(plain);
    EXPECT_EQ(hex.Hall_Symbol, want.Hall_Symbol);
    EXPECT_EQ(hex.General_Multiplicity, want.General_Multiplicity);
    EXPECT_EQ(hex.Group_Number, want.Group_Number);
  }
  EXPECT_EQ(Build("R 3 c:H").General_Multiplicity, 18);
  EXPECT_EQ(Build("R 3 c :R").General_Multiplicity, 6);
}

// Every setting cctbx lists, in every spelling of it that cctbx and gemmi
// read as its operators (its setting after a colon with a blank before it
// or none, compact, extended), is that setting. A bare symbol of a group
// with two origin choices is the table's: origin choice 2, where those
// programs read choice 1; the spellings that name a setting the table has
// not are refused, never read as another.
TEST(Builder_Modes, EverySettingIsReadByEverySpellingOfIt) {
  const std::vector<test::Setting_Spellings> settings = test::Spellings_Of_Settings();
  ASSERT_EQ(settings.size(), 530u);
  std::size_t spellings = 0;
  for (const test::Setting_Spellings& s : settings)
    for (const std::string& spelling : s.Spellings) {
      SCOPED_TRACE(spelling);
      ++spellings;
      const Space_Group g = Build(spelling);
      EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
      EXPECT_EQ(test::Codes_Of(g), s.Ops);
    }
  EXPECT_GT(spellings, 2 * settings.size());
  for (const auto& [bare, named] : {std::pair<const char*, const char*>{"F d -3 m", "F d -3 m :2"},
                                    {"P 4/n m m", "P4/nmm:2"},
                                    {"I 41/a m d", "I 41/a m d:2"},
                                    {"R -3 c", "R-3c:H"},
                                    {"P n -3 n:1", "pn-3n:1"},
                                    {"R -3 c :R", "R-3c:R"}}) {
    SCOPED_TRACE(named);
    const Space_Group want = Build(bare);
    const Space_Group g = Build(named);
    ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    EXPECT_EQ(test::Codes_Of(g), test::Codes_Of(want));
    EXPECT_EQ(g.Hall_Symbol, want.Hall_Symbol);
  }
  for (const char* other : {"P 21/c :2", "P m m m:1", "P 4/n m m :3", "F d -3 m:R", "P 6/m m m :H"}) {
    SCOPED_TRACE(other);
    Build(other);
    EXPECT_TRUE(Err_Symmetry);
  }
}

// A group that no settings row names keeps the caller's symbol as given.
TEST(Builder_Modes, SymbolWithoutARowIsKeptAsGiven) {
  const Space_Group g = Build("p 21 /c", "HMS");
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(g.HM_Symbol, "p 21 /c");
}

TEST(Builder_Modes, MendedSymbols) {
  // A "-1" field without translation gives each operator once.
  Space_Group g = Build("P 2 2 -1");
  ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(g.General_Multiplicity, 8);
  EXPECT_EQ(test::Codes_Of(g).size(), 8u);
  EXPECT_EQ(g.Centrosymmetry_Code, 2);

  // The full symbol of P m -3 m is the cubic group.
  for (const auto option : {std::optional<std::string_view>("HMS"), std::optional<std::string_view>()}) {
    g = Build("P 4/m -3 2/m", option);
    ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    EXPECT_EQ(g.Crystal_System, "Cubic");
    EXPECT_EQ(g.General_Multiplicity, 48);
    EXPECT_EQ(test::Codes_Of(g), test::Codes_Of(Build("P m -3 m")));
  }
  EXPECT_EQ(test::Codes_Of(Build("F 41/d -3 2/m")), test::Codes_Of(Build("F d -3 m")));
  // Neither a Hall nor a Hermann-Mauguin symbol: the Hall reading's error.
  Build("Pnmz");
  EXPECT_TRUE(Err_Symmetry);

  // A number built from the table generators takes the row of their origin.
  g = Build("48", "ITC");
  EXPECT_EQ(g.Hall_Symbol, "-P 2ab 2bc");
  EXPECT_EQ(g.Setting_Choice, "2");
  EXPECT_EQ(test::Codes_Of(g), *Ops_Of_Hall(g.Hall_Symbol));
  EXPECT_GT(g.Wyckoff_Positions.Num_Positions, 0);
  g = Build("227", "ITC");
  EXPECT_EQ(test::Codes_Of(g), *Ops_Of_Hall(g.Hall_Symbol));
}

TEST(Builder_Modes, GeneratorsAreCheckedAndIdentified) {
  std::vector<std::string> gens{"-x,y+1/2,-z+1/2", "-x,-y,-z"};
  Space_Group g = Build("", "GEN", &gens);
  ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(g.Group_Number, 14);
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");
  EXPECT_EQ(g.HM_Symbol, "P 1 21/c 1");
  EXPECT_EQ(g.Laue_Class, "2/m");
  EXPECT_EQ(g.Setting_Type, "Non-Conventional (user-given operators)");
  EXPECT_EQ(g.Generalized_Hall_Symbol, "-P 2(0,1/2,0)");
  EXPECT_EQ(g.Wyckoff_Positions.Num_Positions, Build("-P 2ybc").Wyckoff_Positions.Num_Positions);

  gens = {"-x,y,-z", "x/2,y,z"};
  g = Build("", "GEN", &gens);
  EXPECT_TRUE(Err_Symmetry);
  EXPECT_EQ(Err_Symmetry_Mess, "The matrix corresponding to a generator has non-integer values!");
  EXPECT_EQ(g.General_Multiplicity, 0);

  gens = {"-x+1/4,-y,z+1/3", "x,y,-z"};
  g = Build("", "GEN", &gens);
  EXPECT_EQ(g.HM_Symbol, "Unknown");
  EXPECT_EQ(g.Setting_Choice, "User-");
}

TEST(Builder_Modes, EverySettingFromItsSymbols) {
  sgt::Set_Settings_Table();
  for (const auto& f : test::Setting_Fixtures()) {
    const std::string hm = sgt::Settings_Table[static_cast<std::size_t>(f.Row - 1)].HM_Symbol;
    Space_Group g = Build(hm);
    ASSERT_FALSE(Err_Symmetry) << hm << Err_Symmetry_Mess;
    EXPECT_EQ(test::Codes_Of(g), f.Ops) << f.Row << " " << hm;
    EXPECT_EQ(static_cast<std::size_t>(g.General_Multiplicity), f.Ops.size()) << hm;
    g = Build(f.Hall, "HAL");
    ASSERT_FALSE(Err_Symmetry) << f.Hall << Err_Symmetry_Mess;
    EXPECT_EQ(test::Codes_Of(g), f.Ops) << f.Row << " " << f.Hall;
    EXPECT_EQ(static_cast<std::size_t>(g.General_Multiplicity), f.Ops.size()) << f.Hall;
  }
}

// The table generators, by number (ITC) and as the caller's generators
// (GEN), give their group and the row of its Hall symbol.
TEST(Builder_Modes, TableGeneratorsByNumberAndAsGenerators) {
  for (int n = 1; n <= 230; ++n) {
    Space_Group g = Build(std::to_string(n), "ITC");
    ASSERT_FALSE(Err_Symmetry) << n << Err_Symmetry_Mess;
    const auto* ops = Ops_Of_Hall(g.Hall_Symbol);
    ASSERT_NE(ops, nullptr) << n;
    EXPECT_EQ(test::Codes_Of(g), *ops) << n;
    EXPECT_EQ(g.Group_Number, n);

    const std::vector<std::string> gens = test::Table_Generators(n);
    g = Build("", "GEN", &gens);
    ASSERT_FALSE(Err_Symmetry) << n << Err_Symmetry_Mess;
    EXPECT_EQ(g.Group_Number, n) << n << " " << g.Hall_Symbol;
    const auto* found = Ops_Of_Hall(g.Hall_Symbol);
    ASSERT_NE(found, nullptr) << n << " " << g.Hall_Symbol;
    EXPECT_EQ(test::Codes_Of(g), *found) << n;
  }
}

// Generator sets as a user types them (centring translations, then the
// operators cctbx needs to close the group) give the group of every
// setting, whether the table holds its generators or not.
TEST(Builder_Modes, CctbxGeneratorSetsOfEverySetting) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/generator_sets.txt");
  std::string line;
  int built = 0;
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) continue;
    const std::size_t bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << line;
    const std::string hall = line.substr(0, bar);
    std::vector<std::string> gens;
    std::istringstream texts(line.substr(bar + 1));
    for (std::string op; std::getline(texts, op, ';');) gens.push_back(op);
    const Space_Group g = Build("", "GEN", &gens);
    ASSERT_FALSE(Err_Symmetry) << hall << ":" << Err_Symmetry_Mess;
    const auto* ops = Ops_Of_Hall(hall);
    ASSERT_NE(ops, nullptr) << hall;
    EXPECT_EQ(test::Codes_Of(g), *ops) << hall;
    ++built;
  }
  EXPECT_EQ(built, 612);
}

}  // namespace
}  // namespace vdl::symmetry

namespace vdl::symmetry {
namespace {

// The whole operator list of g, each operator written with its translation
// moved by a lattice vector that depends on its place (t, t - 1, t + 1).
std::vector<std::string> Written_Whole(const Space_Group& g) {
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < g.Operators.size(); ++k) {
    Vec3R t = g.Operators[k].Translation;
    for (std::size_t i = 0; i < 3; ++i) t[i] += static_cast<float>(static_cast<int>((k + i) % 3) - 1);
    texts.push_back(Get_Op_Text(g.Operators[k].Rotation, t));
  }
  return texts;
}

// The whole list of a group is a group whatever its order and the lattice
// vectors added to its translations: the list of every setting, reversed,
// improper operators first, and in steps of a stride prime to its length,
// builds the setting's operators.
TEST(Builder_Modes, WholeListsInAnyOrderBuildTheirGroup) {
  sgt::Set_Settings_Table();
  int built = 0;
  for (const auto& f : test::Setting_Fixtures()) {
    const std::string hm = sgt::Settings_Table[static_cast<std::size_t>(f.Row - 1)].HM_Symbol;
    const Space_Group g = Build(hm);
    ASSERT_FALSE(Err_Symmetry) << hm << Err_Symmetry_Mess;
    const std::vector<std::string> whole = Written_Whole(g);
    const std::size_t n = whole.size();
    std::vector<std::vector<std::string>> orders(3);
    orders[0].assign(whole.rbegin(), whole.rend());
    for (const bool proper : {false, true})
      for (std::size_t k = 0; k < n; ++k)
        if ((vdl::math3d::Determinant_I3(g.Operators[k].Rotation) > 0) == proper)
          orders[1].push_back(whole[k]);
    std::size_t stride = 7;
    while (std::gcd(stride, n) != 1) stride += 2;
    for (std::size_t k = 0; k < n; ++k) orders[2].push_back(whole[(k * stride + 3) % n]);
    for (std::size_t o = 0; o < orders.size(); ++o) {
      const Space_Group listed = Build("", "GEN", &orders[o]);
      ASSERT_FALSE(Err_Symmetry) << f.Row << " " << hm << " order " << o << ": " << Err_Symmetry_Mess;
      EXPECT_EQ(test::Codes_Of(listed), f.Ops) << f.Row << " " << hm << " order " << o;
      ++built;
    }
  }
  EXPECT_GT(built, 1500);
}

}  // namespace
}  // namespace vdl::symmetry
