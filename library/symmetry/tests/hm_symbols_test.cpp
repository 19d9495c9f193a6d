/*
 * Checks how Hermann-Mauguin symbols are read: the operators, the crystal system and lattice
 * symbol, and the messages for symbols that break the rules. Each test goes through Read, which
 * resets the shared error state and gathers the interpreter's output in one record. The last test
 * expands the reduced operators of the 230 tabulated symbols and compares the result with the
 * reference groups.
 */
#include "vdl/symmetry/hm_symbols.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/generators.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/tests/symbol_fixtures.hpp"

namespace vdl::symmetry {
namespace {

// The interpreter writes into rot and tr, which must be sized beforehand. 24 slots suffice because
// inversion and centring are kept out of the reduced set; the first n are valid.
struct Read_HM {
  int system = 0, code = 0, lattice = 0, n = 0;
  std::string symbol;
  std::vector<Rot3> rot = std::vector<Rot3>(24);
  std::vector<Vec3R> tr = std::vector<Vec3R>(24);
  std::vector<std::string> Texts() const { return test::Op_Texts(n, rot, tr); }
};

// The error state is global, so it is cleared before reading; otherwise the failure of one symbol
// could be taken for that of the next.
Read_HM Read(std::string_view s) {
  Read_HM r;
  Init_Err_Symmetry();
  Interpret_HM_Symbol(r.system, r.code, r.lattice, r.n, r.rot, r.tr, r.symbol, s);
  return r;
}

using Texts = std::vector<std::string>;

TEST(HM_Symbol, OperatorsOfTypicalSymbols) {
  struct Case {
    const char* symbol;
    int code;
    const char* lattice_symbol;
    Texts ops;
  };
  // Blanks separate symmetry directions: "P 21/c" is monoclinic (mP), whereas "P 21 /c" has two
  // directions and reads as orthorhombic (oP). Operators are compared as ordered lists, so a
  // change in the order of generation fails here even if the group is the same.
  const Case cases[] = {
      {"P 21/c", 2, "mP", {"x,y,z", "-x,y+1/2,-z+1/2"}},
      {"  p21/c", 2, "mP", {"x,y,z", "-x,y+1/2,-z+1/2"}},
      {"P 1 1 21/b", 2, "mP", {"x,y,z", "-x,-y+1/2,z+1/2"}},
      {"B 1 1 2/b", 2, "mB", {"x,y,z", "-x,-y+1/2,z"}},
      {"C c", 1, "mC", {"x,y,z", "x,-y,z+1/2"}},
      {"P 21 /c", 2, "oP", {"x,y,z", "x,-y,-z", "x,-y,z+1/2", "x,y,-z+1/2"}},
      {"P 21 21 21", 1, "oP", {"x,y,z", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"}},
      {"P m n 21", 1, "oP", {"x,y,z", "-x,y,z", "x+1/2,-y,z+1/2", "-x+1/2,-y,z+1/2"}},
      {"C m c a", 2, "oC", {"x,y,z", "x+1/2,-y+1/2,-z", "-x+1/2,y,-z+1/2", "-x,-y+1/2,z+1/2"}},
      {"F d d d", 2, "oF", {"x,y,z", "x,-y+1/4,-z+1/4", "-x+1/4,y,-z+1/4", "-x+1/4,-y+1/4,z"}},
      {"I 41/a", 2, "tI", {"x,y,z", "-y+3/4,x+1/4,z+1/4", "-x+1/2,-y,z+1/2", "y+3/4,-x+3/4,z+3/4"}},
      {"P 4/m m m",
       2,
       "tP",
       {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z", "-x,y,z", "y,x,z", "x,-y,z", "-y,-x,z"}},
      {"P 31 1 2",
       1,
       "hP",
       {"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "-y,-x,-z+2/3", "-x+y,y,-z+1/3", "x,x-y,-z"}},
      {"R -3 c", 2, "hR", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,z+1/2", "-x+y,y,z+1/2", "x,x-y,z+1/2"}},
  };
  for (const auto& c : cases) {
    const Read_HM r = Read(c.symbol);
    EXPECT_FALSE(Err_Symmetry) << c.symbol << Err_Symmetry_Mess;
    EXPECT_EQ(r.code, c.code) << c.symbol;
    EXPECT_EQ(r.symbol, c.lattice_symbol) << c.symbol;
    EXPECT_EQ(r.Texts(), c.ops) << c.symbol;
  }
}

TEST(HM_Symbol, CountsAndSystems) {
  struct Case {
    const char* symbol;
    int system, n, code;
  };
  // n leaves out inversion and centring: "P m -3 m" has n = 24 with code 2, which makes 48
  // operators. "P -6" contains no inversion, hence code 1 and all 6 operators in n.
  const Case cases[] = {
      {"P 1", 1, 1, 1},
      {"P -1", 1, 1, 2},
      {"P 1 1 1", 1, 1, 1},
      {"P m m m", 3, 4, 2},
      {"P 2/m 2/m 2/m", 3, 4, 2},
      {"P 2 2 2 2", 3, 4, 1},
      {"P 4 m", 4, 4, 1},
      {"P 3", 5, 3, 1},
      {"P -3", 5, 3, 2},
      {"P 6", 6, 6, 1},
      {"P -6", 6, 6, 1},
      {"P 2 3", 7, 12, 1},
      {"P m -3", 7, 12, 2},
      {"P 4 3 2", 7, 24, 1},
      {"P m -3 m", 7, 24, 2},
      // Full cubic symbols are the cubic groups they name.
      {"P 4/m -3 2/m", 7, 24, 2},
      {"F 41/d -3 2/m", 7, 24, 2},
      {"P 2/n -3", 7, 12, 2},
  };
  for (const auto& c : cases) {
    const Read_HM r = Read(c.symbol);
    EXPECT_FALSE(Err_Symmetry) << c.symbol << Err_Symmetry_Mess;
    EXPECT_EQ(r.system, c.system) << c.symbol;
    EXPECT_EQ(r.n, c.n) << c.symbol;
    EXPECT_EQ(r.code, c.code) << c.symbol;
  }
  // The long and the short symbol must give the same operators in the same order, not just equal
  // counts.
  const Read_HM full = Read("F 41/d -3 2/m");
  const Read_HM short_form = Read("F d -3 m");
  EXPECT_EQ(full.Texts(), short_form.Texts());
}

TEST(HM_Symbol, RuleViolations) {
  // Some of these fail just for a missing blank: "P 23" is taken as a screw axis 2 3, while "P 2
  // 3" is a valid cubic symbol. The messages are compared in full, including the carriage return
  // inside two of them.
  const std::pair<const char*, std::string> cases[] = {
      {"C m c e", " The symbol: E is not allowed"},
      {"R -3 c :H", " The symbol: : is not allowed"},
      {"P 7", " The symbol: 7 is not allowed"},
      {"P 5", " The fivefold axis is not allowed"},
      {"Pm-3m", " The symbol: M has been repeated within the same symmetry direction"},
      {"P 2c",
       " A rotation axis cannot be immediately followed by a plane\r within the same symmetry direction"},
      {"P c2",
       " A mirror plane cannot be immediately followed by a rotation axis\r within the same symmetry direction"},
      {"P 23", " Screw axis: 2 3 not allowed"},
      {"P 12", " Screw axis: 1 2 not allowed"},
      {"P 2/mc", " There is more than one plane within the same symmetry direction"},
      {"X 21/c", " Wrong space-group symbol: X 21/c"},
      {"   ", " Wrong space-group symbol:"},
  };
  for (const auto& [symbol, message] : cases) {
    Read(symbol);
    EXPECT_TRUE(Err_Symmetry) << symbol;
    EXPECT_EQ(Err_Symmetry_Mess, message) << symbol;
  }
}

// Every standard symbol of the generator table reads as the group of its
// generators (cctbx's group of the setting they belong to).
TEST(HM_Symbol, StandardSymbolsGiveTheGroupsOfTheTable) {
  namespace sgt = vdl::space_group_tables;
  // The table has to be filled before its entries are read below.
  sgt::Set_IT_Generators_Table();
  // One slot per group number from 1 to 230, slot 0 unused. The loop keeps pointers to fixtures,
  // so these must stay in place, and each number needs a fixture marked as landing here, since the
  // pointer is dereferenced without a test.
  std::vector<const test::Setting_Fixture*> landing(231, nullptr);
  for (const auto& f : test::Setting_Fixtures())
    if (f.Generators_Land_Here) landing[sgt::Settings_Data[f.Row - 1].number] = &f;
  for (int n = 1; n <= 230; ++n) {
    // The symbol is taken from the first ten characters of the table entry.
    const std::string symbol = vdl::Fit(sgt::IT_Generators_Table[n - 1], 10);
    const Read_HM r = Read(symbol);
    ASSERT_FALSE(Err_Symmetry) << symbol << Err_Symmetry_Mess;
    // Reading returns no inversion centre, so the expansion places it at the origin. Expanding
    // both sides to complete groups makes the choice of reduced operators irrelevant.
    EXPECT_EQ(test::Expand(r.n, r.rot, r.tr, r.code, Vec3R{}), landing[n]->Ops) << n << " " << symbol;
  }
}

}  // namespace
}  // namespace vdl::symmetry
