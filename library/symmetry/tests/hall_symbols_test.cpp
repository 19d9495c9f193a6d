#include "vdl/symmetry/hall_symbols.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/tests/symbol_fixtures.hpp"

namespace vdl::symmetry {
namespace {

struct Read_Hall {
  int system = 0, code = 0, lattice = 0, n = 0, generators = 0;
  std::string symbol;
  Vec3R centre{};
  std::vector<Rot3> rot = std::vector<Rot3>(24);
  std::vector<Vec3R> tr = std::vector<Vec3R>(24);
  std::vector<std::string> Texts() const { return test::Op_Texts(n, rot, tr); }
};

Read_Hall Read(std::string_view s) {
  Read_Hall r;
  Interpret_Hall_Symbol(r.system, r.code, r.lattice, r.n, r.rot, r.tr, r.symbol, r.centre, r.generators, s);
  return r;
}

TEST(Hall_Symbol, TriclinicAndInversions) {
  Read_Hall r = Read("P 1");
  EXPECT_EQ(r.Texts(), std::vector<std::string>{"x,y,z"});
  EXPECT_EQ(r.generators, 1);
  EXPECT_EQ(r.symbol, "aP");
  EXPECT_EQ(Read("P").generators, 0);
  r = Read("-P 1");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.n, 1);

  r = Read("P 2 2 -1n");
  EXPECT_EQ(r.code, 0);
  EXPECT_FLOAT_EQ(r.centre[0], 0.25f);
  EXPECT_FLOAT_EQ(r.centre[2], 0.25f);
  EXPECT_EQ(r.n, 4);
  EXPECT_EQ(r.generators, 2);

  // "-1" without a translation is the inversion at the origin, added by the
  // builder: it does not enter the reduced set as well.
  r = Read("P 2 2 -1");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.n, 4);
  EXPECT_EQ(test::Expand(r.n, r.rot, r.tr, r.code, r.centre).size(), 8u);

  // A rotoinversion field brings the inversion in through its powers.
  r = Read("P -3");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.n, 3);
}

TEST(Hall_Symbol, AxesScrewsAndOriginShift) {
  Read_Hall r = Read("p 2ac 2ab");
  EXPECT_EQ(r.Texts(), Read("P 2AC 2AB").Texts());
  EXPECT_EQ(Read("P 4 2").Texts()[2], "x,-y,-z");   // second twofold along x
  EXPECT_EQ(Read("P 3 2").Texts()[2], "-y,-x,-z");  // along the prime axis
  EXPECT_EQ(Read("P 2 2 3").Texts()[3], "z,x,y");   // star axis for the threefold
  r = Read("P 61 2 (0 0 -1)");
  EXPECT_EQ(r.Texts()[1], "x-y,x,z+1/6");
  EXPECT_EQ(r.Texts()[2], "-y,-x,-z+5/6");  // shifted by -1/12 along z
}

TEST(Hall_Symbol, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"P  2", ""}, {"Q 2", " IBRAVL is Equal Zero"}, {"P 21", ""}, {"P 2*", ""},
      {"P 4'", ""}, {"P 31 2 (x,y,z+1/3)", ""},  // a change of basis as a triplet is not an origin shift
  };
  for (const auto& [symbol, message] : cases) {
    Read(symbol);
    EXPECT_TRUE(Err_Symmetry) << symbol;
    EXPECT_EQ(Err_Symmetry_Mess, message) << symbol;
  }
}

TEST(Hall_Symbol, EverySettingGivesTheGroupOfCctbx) {
  for (const auto& f : test::Setting_Fixtures()) {
    const Read_Hall r = Read(f.Hall);
    ASSERT_FALSE(Err_Symmetry) << f.Hall << Err_Symmetry_Mess;
    EXPECT_EQ(test::Expand(r.n, r.rot, r.tr, r.code, r.centre), f.Ops) << f.Row << " " << f.Hall;
  }
}

}  // namespace
}  // namespace vdl::symmetry
