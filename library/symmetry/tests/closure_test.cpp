/*
 * Feeds lists of operator texts to Close_Generators and checks the reduced group it leaves. Close
 * parses the texts into the arrays of a Closed, runs the closure on them in place and returns the
 * results. The centring vectors are not part of that struct: they are read from the Current_
 * globals, so they must be checked before another Close. The last test expands each reduced set
 * and compares it with the fixture operators.
 */
#include "vdl/symmetry/closure.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/space_group_tables/generators.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/tests/symbol_fixtures.hpp"

namespace vdl::symmetry {
namespace {

struct Closed {
  int system = 0, code = 0, lattice = 0, n = 0, generators = 0;
  std::string symbol, letter;
  Vec3R centre{};
  // Sized well past the input, since the closure adds products in place: four texts grow to 24
  // operators in the cubic case.
  std::vector<Rot3> rot = std::vector<Rot3>(384);
  std::vector<Vec3R> tr = std::vector<Vec3R>(384);
  std::vector<std::string> Texts() const { return test::Op_Texts(n, rot, tr); }
};

Closed Close(const std::vector<std::string>& texts) {
  Closed c;
  c.n = static_cast<int>(texts.size());
  for (int k = 0; k < c.n; ++k) Read_Op_String(texts[k], 1, c.rot[k], &c.tr[k]);
  // Cleared after the parsing, so that Err_Symmetry then tells of the closure alone.
  Init_Err_Symmetry();
  // c.n goes in as the number of texts and comes back as the number of reduced operators.
  Close_Generators(c.system, c.code, c.lattice, c.n, c.rot, c.tr, c.symbol, c.centre, c.generators, c.letter);
  return c;
}

TEST(Closure, MonoclinicAndCentredGenerators) {
  Closed c = Close({"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z"});
  EXPECT_FALSE(Err_Symmetry);
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"x,y,z", "-x,y+1/2,-z+1/2"}));
  EXPECT_EQ(c.code, 2);
  // Neither the identity nor the inversion counts as a generator.
  EXPECT_EQ(c.generators, 1);
  EXPECT_EQ(c.system, 2);
  EXPECT_EQ(c.symbol, "mP");

  c = Close({"x,y,z", "x+1/2,y+1/2,z", "-x,y,-z+1/2", "-x,-y,-z"});
  EXPECT_EQ(c.letter, "C");
  EXPECT_EQ(Current_Num_Centring, 2);
  EXPECT_EQ(c.code, 2);
  EXPECT_EQ(c.n, 2);
}

TEST(Closure, InversionFromOppositeRotationsAndFromPowers) {
  Closed c = Close({"x,y,z", "-x,-y,z", "x+1/2,y,-z"});
  EXPECT_EQ(c.code, 0);
  // The product of the two operators is -x+1/2,-y,-z up to a lattice vector; its fixed point lies
  // at half that translation, 1/4.
  EXPECT_FLOAT_EQ(c.centre[0], 0.25f);
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"x,y,z", "-x,-y,z"}));

  c = Close({"x,y,z", "y,-x+y,-z"});
  // The square of the second operator is -x+y,-x,z and its cube is -x,-y,-z, which goes into the
  // code, not the list.
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"x,y,z", "y,-x+y,-z", "-x+y,-x,z"}));
  EXPECT_EQ(c.code, 2);

  // An inversion through a centring vector is an inversion at the origin.
  c = Close({"x+1/2,y+1/2,z", "-x+1/2,-y+1/2,-z", "-x,y,-z"});
  EXPECT_EQ(c.letter, "C");
  EXPECT_EQ(c.code, 2);
}

TEST(Closure, CubicTetragonalAndUnconventional) {
  Closed c = Close({"x,y,z", "z,x,y", "-y,x,z", "-x,-y,-z"});
  EXPECT_EQ(c.n, 24);
  EXPECT_EQ(c.generators, 2);
  EXPECT_EQ(c.system, 7);
  EXPECT_EQ(c.symbol, "cP");

  c = Close({"x,y,z", "-y+1/2,x,z", "x+1/2,y+1/2,z"});
  // Squaring -y+1/2,x,z gives -x+1/2,-y+1/2,z, listed as -x,-y,z once the centring vector is taken
  // off.
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"x,y,z", "-y+1/2,x,z", "y,-x+1/2,z", "-x,-y,z"}));
  EXPECT_EQ(c.symbol, "tC");

  c = Close({"x,y,z", "-x,-y,z", "-x+1/4,-y,z"});
  EXPECT_EQ(c.letter, "Z");
  EXPECT_EQ(c.lattice, 8);
  // The two twofold operators combine to a shift of 1/4 along x, whose multiples are 0, 1/4, 1/2
  // and 3/4.
  EXPECT_EQ(Current_Num_Centring, 4);
  EXPECT_FLOAT_EQ(Current_Centring_Vectors[2][0], 0.5f);

  // The identity may be missing or repeated, a generator given twice.
  c = Close({"-x,-y,z", "x,y,z", "-x,-y,z"});
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
  EXPECT_EQ(c.generators, 1);

  // Mirror and twofold along one axis: the inversion arises in the products
  // and the reduced set holds one operator of each pair.
  c = Close({"-x,-y,z", "-x,y,-z", "x,y,-z"});
  EXPECT_EQ(c.n, 4);
  EXPECT_EQ(c.code, 2);
  EXPECT_EQ(test::Expand(c.n, c.rot, c.tr, c.code, c.centre).size(), 8u);
}

TEST(Closure, InconsistentGeneratorsOverflowTheTable) {
  // A screw of 1/12 makes a pure translation of 1/3 and 48 operators.
  Close({"x,y,z", "-y,x,z+1/12", "-x,y,-z", "x,y,-z"});
  EXPECT_TRUE(Err_Symmetry);
  EXPECT_EQ(Err_Symmetry_Mess.rfind(" Dimension of Table exceeded", 0), 0u);
}

// The generators of every table row close to cctbx's group of the setting
// they belong to.
TEST(Closure, TableGeneratorsCloseToTheirGroups) {
  namespace sgt = vdl::space_group_tables;
  // One slot more than the 230 groups, so a group number is its own index.
  std::vector<const test::Setting_Fixture*> landing(231, nullptr);
  for (const auto& f : test::Setting_Fixtures())
    if (f.Generators_Land_Here) {
      const auto& data = sgt::Settings_Data[f.Row - 1];
      landing[data.number] = &f;
    }
  for (int n = 1; n <= 230; ++n) {
    const std::vector<std::string> generators = test::Table_Generators(n);
    Closed c = Close(generators);
    ASSERT_FALSE(Err_Symmetry) << n << " " << Err_Symmetry_Mess;
    ASSERT_NE(landing[n], nullptr) << n;
    // Compared in expanded form, because a reduced set may hold either operator of an inversion
    // pair.
    EXPECT_EQ(test::Expand(c.n, c.rot, c.tr, c.code, c.centre), landing[n]->Ops) << n << " " << generators[0];
  }
}

}  // namespace
}  // namespace vdl::symmetry
