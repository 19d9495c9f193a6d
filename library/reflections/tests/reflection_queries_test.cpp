/*
 * Checks the reflection queries against values worked out by hand, from the length and direction
 * of one reciprocal vector up to filling an array over a range of s. Groups come from Hand_Group
 * as plain operator lists, so the expected images can be counted directly and no Hall symbol is
 * involved. Several cases run an integer query and its real-index twin on the same input, which
 * ties the two together. The array test also reads the global flag Err_Reflections and clears it
 * between calls, so that an earlier error cannot pass for a new one.
 */
#include "vdl/reflections/reflection_queries.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_groups.hpp"

namespace vdl::reflections {
namespace {

using test_groups::Cell;
using test_groups::Hand_Group;

// The 24 rotations, doubled by the inversion and repeated for the origin and three face centrings,
// give 24 * 2 * 4 = 192 operators.
Space_Group Fm3m() {
  return Hand_Group(test_groups::Cubic_Rotations(), 2,
                    {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}}, 225);
}

TEST(HklMetric, SinThetaOverLambdaAndDirection) {
  const Cell_Type cubic = Cell(4, 4, 4);
  // s is 1/(2d): the (1,0,0) planes are 4 apart, so s = 1/8, and half the index gives half of
  // that.
  EXPECT_FLOAT_EQ(Get_Hkl_S({1, 0, 0}, cubic), 0.125f);
  EXPECT_EQ(Get_Hkl_S({0, 0, 0}, cubic), 0.0f);
  EXPECT_FLOAT_EQ(Get_Hkl_S_R({0.5f, 0.0f, 0.0f}, cubic), 0.0625f);
  // (1,0,0) and (2,0,0) differ in length only, so equal results show that the direction is
  // normalised.
  for (const Hkl_I& h : {Hkl_I{1, 0, 0}, Hkl_I{2, 0, 0}}) {
    const Vec3R d = Get_Hkl_Cart(h, cubic);
    EXPECT_NEAR(d[0], 1.0f, 1e-6f);
    EXPECT_NEAR(d[1], 0.0f, 1e-6f);
    EXPECT_NEAR(d[2], 0.0f, 1e-6f);
  }
  // The origin has no direction; the result is a zero vector, not the NaN a division by its length
  // would give.
  EXPECT_EQ(Get_Hkl_Cart({0, 0, 0}, cubic), (Vec3R{0, 0, 0}));
  // In a monoclinic cell the direction of (1,0,0) is normal to b and c, and
  // d = 1/(2s) along it is the spacing of the planes.
  const Cell_Type mono = Cell(5.0f, 6.0f, 7.0f, 90.0f, 110.0f, 90.0f);
  const Vec3R d = Get_Hkl_Cart({1, 0, 0}, mono);
  for (int axis : {1, 2}) {
    float dot = 0.0f;
    // Column axis of Cr_Orth_cel holds the Cartesian components of that cell edge, so this sums
    // the dot product with b, then with c.
    for (int i = 0; i < 3; ++i) dot += d[i] * mono.Cr_Orth_cel[i][axis];
    EXPECT_NEAR(dot, 0.0f, 1e-5f);
  }
  float along_a = 0.0f;
  for (int i = 0; i < 3; ++i) along_a += d[i] * mono.Cr_Orth_cel[i][0];
  // The projection of a on the plane normal is 5 * sin(110°) = 4.698, which matches s = 0.1064.
  EXPECT_NEAR(along_a, 1.0f / (2.0f * Get_Hkl_S({1, 0, 0}, mono)), 1e-4f);
  const Vec3R r = Get_Hkl_Cart_R({1.0f, 0.0f, 0.0f}, mono);
  EXPECT_NEAR(r[0], d[0], 1e-6f);
}

TEST(HklCompare, RealToleranceAndRealAbsence) {
  // These two lines bracket the tolerance per component: a difference of 0.0001 counts as equal,
  // 0.0003 does not.
  EXPECT_TRUE(Equal_Rvectors({0.0001f, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(Equal_Rvectors({0.0003f, 0, 0}, {0, 0, 0}));
  EXPECT_TRUE(Equal_Hkl({1, 2, 3}, {1, 2, 3}));
  EXPECT_FALSE(Equal_Hkl({1, 2, 3}, {1, 2, -3}));
  const Space_Group p21 = Hand_Group({"x,y,z", "-x,-y,z+1/2"}, 1);
  EXPECT_TRUE(Is_Hkl_Absent_R({0.0f, 0.0f, 1.0001f}, p21));
  EXPECT_FALSE(Is_Hkl_Absent_R({0.0f, 0.0f, 2.0001f}, p21));
  // The screw axis turns h = 0.01 into -0.01, which is beyond the tolerance, so the reflection is
  // not its own image and the half translation cannot extinguish it.
  EXPECT_FALSE(Is_Hkl_Absent_R({0.01f, 0.0f, 1.0f}, p21));
  EXPECT_EQ(Hkl_Times_Rot_R({0.5f, 1.0f, 0.0f}, p21.Operators[1].Rotation), (Hkl_R{-0.5f, -1.0f, 0.0f}));
  // Images saturate instead of overflowing.
  EXPECT_EQ(Hkl_Times_Rot_I({INT32_MIN, 0, 0}, p21.Operators[1].Rotation), (Hkl_I{INT32_MAX, 0, 0}));
}

TEST(HklEquivalence, FriedelAndCentricGroups) {
  const Space_Group p1 = Hand_Group({"x,y,z"}, 1);
  const Space_Group pm1 = Hand_Group({"x,y,z"}, 2);
  EXPECT_FALSE(Are_Hkl_Equivalent({1, 2, 3}, {-1, -2, -3}, p1));
  EXPECT_TRUE(Are_Hkl_Equivalent({1, 2, 3}, {-1, -2, -3}, p1, true));
  EXPECT_TRUE(Are_Hkl_Equivalent({1, 2, 3}, {-1, -2, -3}, pm1));
  EXPECT_TRUE(Are_Hkl_Equivalent_R({1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0001f}, pm1));
  const Space_Group fm3m = Fm3m();
  // All signed permutations of the indices are images here, so (-3,1,-2) belongs to the set of
  // (1,2,3), while no permutation turns a 3 into a 4.
  EXPECT_TRUE(Are_Hkl_Equivalent({1, 2, 3}, {-3, 1, -2}, fm3m));
  EXPECT_FALSE(Are_Hkl_Equivalent({1, 2, 3}, {1, 2, 4}, fm3m));
}

// Multiplicity counts distinct images, not operators. (1,0,0) in Fm3m has 6 although 192 operators
// act on it, and Friedel's law adds nothing where the inversion is already in the group.
TEST(HklMultiplicity, ByGroupAndFriedelFlag) {
  const Space_Group p1 = Hand_Group({"x,y,z"}, 1);
  const Space_Group pm1 = Hand_Group({"x,y,z"}, 2);
  const Space_Group p2 = Hand_Group({"x,y,z", "-x,y,-z"}, 1);
  const Space_Group fm3m = Fm3m();
  struct Case {
    const Space_Group* g;
    Hkl_I h;
    bool friedel;
    int32_t mult;
  } cases[] = {
      {&p1, {1, 2, 3}, false, 1},
      {&p1, {1, 2, 3}, true, 2},
      {&pm1, {1, 2, 3}, false, 2},
      {&pm1, {1, 2, 3}, true, 2},
      {&fm3m, {1, 0, 0}, false, 6},
      {&fm3m, {1, 1, 1}, false, 8},
      {&fm3m, {1, 1, 0}, true, 12},
      {&fm3m, {1, 2, 3}, false, 48},
      // The two-fold maps (1,0,1) onto its Friedel mate: without Friedel's
      // law they are two distinct reflections of one set.
      {&p2, {1, 0, 1}, false, 2},
      {&p2, {1, 0, 1}, true, 2},
      {&p2, {0, 1, 0}, false, 1},
      {&p2, {0, 1, 0}, true, 2},
      {&p2, {1, 1, 1}, false, 2},
      {&p2, {1, 1, 1}, true, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get_Hkl_Multiplicity(c.h, *c.g, c.friedel), c.mult) << c.h[0] << c.h[1] << c.h[2];
    // Braces forbid the narrowing from int32_t to float, hence the explicit casts.
    const Hkl_R r{static_cast<float>(c.h[0]), static_cast<float>(c.h[1]), static_cast<float>(c.h[2])};
    EXPECT_EQ(Get_Hkl_Multiplicity_R(r, *c.g, c.friedel), c.mult);
  }
}

TEST(HklEquivalentList, OrderOfImagesAndNegatives) {
  int32_t count = 0;
  std::vector<Hkl_I> list;
  Get_Equiv_Hkl_List({1, 0, 0}, Fm3m(), true, count, list);
  ASSERT_EQ(count, 6);
  // The list is sized for the worst case, 24 reduced operators times 2 for the negatives; the
  // slots after count are zero, as the last loop checks.
  ASSERT_EQ(list.size(), 48u);
  EXPECT_EQ(list[0], (Hkl_I{1, 0, 0}));
  // The three distinct images come first and their negatives follow in the same order, so entry 3
  // + i mirrors entry i.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[3 + i], (Hkl_I{-list[i][0], -list[i][1], -list[i][2]}));
  int axes = 0;
  // Bit 1 marks an image along k and bit 2 one along l. A result of 3 means both axes occur,
  // whatever their order or sign.
  for (int i = 1; i < 3; ++i) axes |= (list[i][1] != 0 ? 1 : 0) | (list[i][2] != 0 ? 2 : 0);
  EXPECT_EQ(axes, 3);
  for (std::size_t i = 6; i < list.size(); ++i) EXPECT_EQ(list[i], (Hkl_I{0, 0, 0}));
  // Acentric without Friedel's law: the images only.
  const Space_Group p2 = Hand_Group({"x,y,z", "-x,y,-z"}, 1);
  std::vector<Hkl_R> rlist;
  Get_Equiv_Hkl_List_R({1.0f, 1.0f, 1.0f}, p2, false, count, rlist);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(rlist[1], (Hkl_R{-1.0f, 1.0f, -1.0f}));
}

TEST(HklEstimate, ShellCountAndOddK) {
  // The sphere of radius 2s = 1 times the volume 100 holds 418.9 points; 439 is this with a margin
  // of 5 percent, cut to an integer. With 0.5 as third argument, the expected 20 fits 439.8 -
  // 418.9.
  EXPECT_EQ(Get_Num_Refl_Estimate(0.5f, 100.0f), 439);
  EXPECT_EQ(Get_Num_Refl_Estimate(0.5f, 100.0f, std::nullopt, 4), 219);
  EXPECT_EQ(Get_Num_Refl_Estimate(0.5f, 100.0f, 0.5f), 20);
  // About 3e25 points do not fit in 32 bits, so the estimate stops at the largest int32_t.
  EXPECT_EQ(Get_Num_Refl_Estimate(1.0e6f, 1.0e6f), INT32_MAX);
  const std::vector<Vec3R> one{{0.5f, 0, 0}};
  const std::vector<Vec3R> two{{0, 0, 0}, {0.5f, 0, 0}};
  // The first vector of the list is not tested, so a half vector counts only from the second place
  // on. There the answer is true when 2 h·k is odd: 1 for h = 1, -3 for h = -3, but 2 for h = 2.
  EXPECT_FALSE(Hkl_Odd_K({1, 0, 0}, one, 1));
  EXPECT_TRUE(Hkl_Odd_K({1, 0, 0}, two, 2));
  EXPECT_TRUE(Hkl_Odd_K({-3, 0, 0}, two, 2));
  EXPECT_FALSE(Hkl_Odd_K({2, 0, 0}, two, 2));
}

TEST(HklArrayRange, WholeBoxInScanOrderAndFullArray) {
  const Cell_Type cell = Cell(4, 5, 6);
  const Space_Group p1 = Hand_Group({"x,y,z"}, 1);
  // The nonzero filling shows that slots past count are cleared; about 71 points lie within s =
  // 0.26, so 200 slots suffice.
  std::vector<Reflection_Basic> refs(200, Reflection_Basic{{9, 9, 9}, 9, 9.0f, 9});
  int32_t count = 0;
  Init_Err_Reflections();
  Gen_Hkl_Array_Range(cell, p1, 0.0f, 0.26f, count, refs);
  EXPECT_FALSE(Err_Reflections);
  ASSERT_GT(count, 2);
  int plus = 0, minus = 0;
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_EQ(refs[static_cast<std::size_t>(i)].Mult, 1);
    plus += refs[static_cast<std::size_t>(i)].Hkl == Hkl_I{1, 0, 0};
    minus += refs[static_cast<std::size_t>(i)].Hkl == Hkl_I{-1, 0, 0};
  }
  // Without Friedel's law in P1, (1,0,0) and (-1,0,0) are separate reflections, and each has to
  // appear once.
  EXPECT_EQ(plus + minus, 2);
  for (std::size_t i = static_cast<std::size_t>(count); i < refs.size(); ++i)
    EXPECT_EQ(refs[i].Hkl, (Hkl_I{0, 0, 0}));
  // Scan order: h outermost by default, h innermost with order (1,2,3).
  EXPECT_LE(refs[0].Hkl[0], refs[static_cast<std::size_t>(count - 1)].Hkl[0]);
  Gen_Hkl_Array_Range(cell, p1, 0.0f, 0.26f, count, refs, std::array<int32_t, 3>{1, 2, 3});
  EXPECT_LE(refs[0].Hkl[2], refs[static_cast<std::size_t>(count - 1)].Hkl[2]);
  EXPECT_NE(refs[0].Hkl[0], refs[1].Hkl[0]);
  // A full array keeps the reflections of lowest s and says so.
  std::vector<Reflection_Basic> five(5);
  Gen_Hkl_Array_Range(cell, p1, 0.0f, 0.26f, count, five);
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(Err_Reflections);
  // The nearest points are (0,0,±1) at 0.083, (0,±1,0) at 0.1 and (±1,0,0) at 0.125, so five kept
  // by lowest s cannot exceed 0.125.
  for (const auto& r : five) EXPECT_LE(r.Stl, Get_Hkl_S({1, 0, 0}, cell) + 1e-6f);
  Init_Err_Reflections();
  // An order that names an axis twice is no permutation; it is refused with an error and a count
  // of 0. The reset above matters because the full array left the flag set.
  Gen_Hkl_Array_Range(cell, p1, 0.0f, 0.26f, count, refs, std::array<int32_t, 3>{1, 1, 2});
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Err_Reflections);
}

}  // namespace
}  // namespace vdl::reflections
