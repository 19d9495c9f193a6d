/*
 * Checks what a group does to points: site multiplicity and occupancy, orbits and their
 * sub-orbits, stabilisers, and the comparison and product of operators. Groups are built from
 * explicit operator lists, and the operator numbers in the expected values are positions in those
 * lists, counted from 1. The orbit and stabiliser calls answer through output arguments, which the
 * tests reuse from one call to the next. The multiplicity call also changes a tolerance shared
 * through vdl::numerics.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/tests/fixed_group.hpp"

namespace vdl::symmetry {
namespace {

// The full list of I m m m, in centring blocks.
Space_Group Immm() {
  std::vector<std::string> ops = {"x,y,z",    "-x,-y,z", "-x,y,-z", "x,-y,-z",
                                  "-x,-y,-z", "x,y,-z",  "x,-y,z",  "-x,y,z"};
  // The loop runs over a copy, because push_back on ops may reallocate it and leave the loop's
  // reference dangling.
  const std::vector<std::string> p = ops;
  for (const std::string& t : p) {
    std::string s;
    std::size_t start = 0;
    for (int c = 0; c < 3; ++c) {
      // For the last coordinate find returns npos and substr takes the rest of the text, so
      // "-x,y,-z" becomes "-x+1/2,y+1/2,-z+1/2".
      const std::size_t end = t.find(',', start);
      s += t.substr(start, end - start) + "+1/2" + (c < 2 ? "," : "");
      start = end + 1;
    }
    ops.push_back(s);
  }
  return Fixed(ops);
}

TEST(Orbits, SiteMultiplicities) {
  const Space_Group p1 = Fixed({"x,y,z", "-x,-y,-z"});
  EXPECT_EQ(Get_Site_Multiplicity({0, 0, 0}, p1), 1);
  EXPECT_EQ(Get_Site_Multiplicity({0.1f, 0.2f, 0.3f}, p1), 2);
  // The image at -0.0004 is only 0.0008 away and counts as the same point. Get_Orbit, in the next
  // test, keeps the two apart for the same input.
  EXPECT_EQ(Get_Site_Multiplicity({0.0004f, 0, 0}, p1), 1);
  vdl::numerics::Set_Numerics_Tolerance(0.01f);
  EXPECT_EQ(Get_Site_Multiplicity({0.5f, 0, 0}, p1), 1);
  // The 0.01 set above is gone: the multiplicity call leaves the shared tolerance at 1.0e-5, so a
  // caller's own setting does not outlive it.
  EXPECT_EQ(vdl::numerics::Numerics_Tolerance, 1.0e-5f);
  // Site multiplicity over the number of operators, here 1 / 2. The empty group below gives 0
  // where this ratio would divide by zero.
  EXPECT_FLOAT_EQ(Get_Site_Occupancy({0, 0, 0}, p1), 0.5f);
  EXPECT_FLOAT_EQ(Get_Site_Occupancy({0.1f, 0.2f, 0.3f}, p1), 1.0f);

  const Space_Group immm = Immm();
  EXPECT_EQ(Get_Site_Multiplicity({0, 0, 0}, immm), 2);
  EXPECT_EQ(Get_Site_Multiplicity({0, 0, 0.25f}, immm), 4);
  EXPECT_EQ(Get_Site_Multiplicity({0.1f, 0.2f, 0.3f}, immm), 16);

  const Space_Group empty;
  EXPECT_EQ(Get_Site_Multiplicity({0, 0, 0}, empty), 0);
  EXPECT_EQ(Get_Site_Occupancy({0, 0, 0}, empty), 0.0f);
}

TEST(Orbits, OrbitsOfPoints) {
  const Space_Group p1 = Fixed({"x,y,z", "-x,-y,-z"});
  int32_t mult = 0;
  std::vector<Vec3R> orbit;
  std::vector<int32_t> ops;
  Get_Orbit({0.0004f, 0, 0}, p1, mult, orbit);
  EXPECT_EQ(mult, 2);
  Get_Orbit({1.25f, 0, 0}, p1, mult, orbit, &ops);
  ASSERT_EQ(mult, 2);
  // The starting point stays as given, even outside the cell, while its image at -1.25 is brought
  // inside as 0.75. With Symmetric_Box both points are reduced, to 0.25 and -0.25.
  EXPECT_EQ(orbit[0], (Vec3R{1.25f, 0, 0}));
  EXPECT_EQ(orbit[1], (Vec3R{0.75f, 0, 0}));
  EXPECT_EQ(ops, (std::vector<int32_t>{1, 2}));
  Get_Orbit({1.25f, 0, 0}, p1, mult, orbit, nullptr, {.Symmetric_Box = true});
  EXPECT_EQ(orbit[0], (Vec3R{0.25f, 0, 0}));
  EXPECT_EQ(orbit[1], (Vec3R{-0.25f, 0, 0}));
  Get_Orbit({1.25f, 0, 0}, p1, mult, orbit, nullptr, {.Keep_Unreduced = true});
  EXPECT_EQ(orbit[1], (Vec3R{-1.25f, 0, 0}));

  const Space_Group immm = Immm();
  Get_Orbit({0, 0, 0}, immm, mult, orbit);
  EXPECT_EQ(mult, 2);
  Get_Orbit({0, 0, 0}, immm, mult, orbit, nullptr, {.Modulo_Centring = true});
  EXPECT_EQ(mult, 1);
  std::vector<int32_t> labels;
  // Operator numbers ended by a 0. The identity alone links no points, so once centring is
  // included the two points of the orbit get different labels, 1 and 2.
  const std::array<int32_t, 2> sub = {1, 0};
  Get_Orbit_And_Ops({0, 0, 0}, immm, sub, mult, orbit, labels);
  EXPECT_EQ(mult, 1);
  Get_Orbit_And_Ops({0, 0, 0}, immm, sub, mult, orbit, labels, true);
  EXPECT_EQ(mult, 2);
  EXPECT_EQ(labels, (std::vector<int32_t>{1, 2}));
  // Sub-orbits of the two-fold along z among the 8 points of a general position.
  const std::array<int32_t, 3> two = {1, 2, 0};
  Get_Orbit_And_Ops({0.1f, 0.2f, 0.3f}, immm, two, mult, orbit, labels);
  EXPECT_EQ(mult, 8);
  EXPECT_EQ(labels, (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4}));
}

// A group of unconventional centring answers with its own vectors after
// another group has been built.
TEST(Orbits, OwnCentringVectors) {
  const Space_Group z = Fixed({"x,y,z", "x+1/2,y,z"});
  // Has to be built after z and before z is queried. The points of z differ by (1/2,0,0), which is
  // no centring vector of this group, so using the wrong vectors would give 2 instead of 1 below.
  const Space_Group other = Fixed({"x,y,z", "x,y+1/2,z+1/2"});
  ASSERT_EQ(z.Lattice_Letter, "Z");
  EXPECT_EQ(Get_Site_Multiplicity({0.1f, 0.2f, 0.3f}, z), 2);
  int32_t mult = 0;
  std::vector<Vec3R> orbit;
  Get_Orbit({0.1f, 0.2f, 0.3f}, z, mult, orbit, nullptr, {.Modulo_Centring = true});
  EXPECT_EQ(mult, 1);
  Get_Orbit({0.1f, 0.2f, 0.3f}, other, mult, orbit, nullptr, {.Modulo_Centring = true});
  EXPECT_EQ(mult, 1);
}

TEST(Orbits, Stabilisers) {
  const Space_Group p1 = Fixed({"x,y,z", "-x,-y,-z"});
  int32_t order = 0;
  std::array<int32_t, 48> ops{};
  std::array<Vec3R, 48> shifts{};
  Get_Stabilizer({0, 0, 0}, p1, order, ops, shifts);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(ops[1], 2);
  EXPECT_EQ(shifts[1], (Vec3R{0, 0, 0}));
  Get_Stabilizer({0.5f, 0, 0}, p1, order, ops, shifts);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(shifts[1], (Vec3R{1, 0, 0}));
  // Ordered by shift: operator 3 needs none, operator 2 needs (1,0,0).
  const Space_Group g = Fixed({"x,y,z", "-x,-y,z", "-x+1,y,-z"});
  Get_Stabilizer({0.5f, 0, 0}, g, order, ops, shifts);
  ASSERT_EQ(order, 3);
  EXPECT_EQ(ops[1], 3);
  EXPECT_EQ(shifts[1], (Vec3R{0, 0, 0}));
  EXPECT_EQ(ops[2], 2);
  EXPECT_EQ(shifts[2], (Vec3R{1, 0, 0}));
  // A translation beyond the cell needs a shift of 2.
  const Space_Group m = Fixed({"x,y,z", "x,-y-1/2,z"});
  // The operator takes y = 0.75 to -0.75 - 0.5 = -1.25, and only adding 2 brings it back to 0.75.
  Get_Stabilizer({0.1f, 0.75f, 0.2f}, m, order, ops, shifts);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(shifts[1], (Vec3R{0, 2, 0}));
}

TEST(Orbits, OperatorComparisonsAndProducts) {
  const Rot3 one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_TRUE(Equal_Sym_Ops({one, {0.5f, 0, 0}}, {one, {0.5001f, 0, 0}}));
  EXPECT_FALSE(Equal_Sym_Ops({one, {0.5f, 0, 0}}, {one, {0.5003f, 0, 0}}));
  // Equal_Sym_Ops does not reduce by whole cells. Equivalent_Sym_Ops does, and the lattice letter
  // tells it which centring translations to accept as well.
  EXPECT_FALSE(Equal_Sym_Ops({one, {0, 0, 0}}, {one, {1, 0, 0}}));
  EXPECT_TRUE(Equivalent_Sym_Ops({one, {0, 0, 0}}, {one, {1, 0, 0}}, "P"));
  EXPECT_TRUE(Equivalent_Sym_Ops({one, {0, 0, 0}}, {one, {0.5f, 0.5f, 0.5f}}, "I"));
  std::string out;
  Multiply_Op_Texts("x+1/2,y,z", "x+1/2,y,z", out);
  EXPECT_EQ(out, "x,y,z");
  Multiply_Op_Texts("x+1/2,y,z", "x+1/2,y,z", out, false);
  EXPECT_EQ(out, "x+1,y,z");
  Multiply_Op_Texts("-x,-y,z", "x,y,z+1/2", out);
  EXPECT_EQ(out, "-x,-y,z+1/2");
}

}  // namespace
}  // namespace vdl::symmetry
