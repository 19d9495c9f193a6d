/*
 * Tests the allocation of reflection lists, the systematic absences and the phase of an equivalent
 * reflection. The groups are small enough that each expected value follows from one rotation and
 * one translation. Cases at the edges cover empty groups, counts of zero or less and translations
 * rounded to five decimals.
 */
#include "vdl/reflections/reflection.hpp"

#include <gtest/gtest.h>

#include "test_groups.hpp"

namespace vdl::reflections {
namespace {

using test_groups::Hand_Group;

TEST(ReflectionList, AllocationReleasesAndZeroes) {
  Reflection_List list;
  Allocate_Reflection_List(list, 100);
  // A value written before the second allocation would show up in the loop below if old entries
  // survived.
  list.Refl[0].Fobs = 3.0f;
  Allocate_Reflection_List(list, 2);
  ASSERT_EQ(list.Num_Refl, 2);
  ASSERT_EQ(list.Refl.size(), 2u);
  for (const Reflection& r : list.Refl) {
    EXPECT_EQ(r.Hkl, (Hkl_I{0, 0, 0}));
    EXPECT_EQ(r.Mult, 0);
    for (float v : {r.Fobs, r.Fcalc, r.SFobs, r.Stl, r.Spare, r.Phase_Deg, r.Fc_Real, r.Fc_Imag, r.Aux_Real,
                    r.Aux_Imag})
      EXPECT_EQ(v, 0.0f);
  }
  for (int32_t count : {0, -3}) {
    Allocate_Reflection_List(list, count);
    // The count is stored as given, even -3, while the array is just empty; a loop should not take
    // Num_Refl for the array size without this in mind.
    EXPECT_EQ(list.Num_Refl, count);
    EXPECT_TRUE(list.Refl.empty());
  }
  Allocate_Reflection_List(list, 4);
  Allocate_Reflection_List(list);
  EXPECT_EQ(list.Num_Refl, 0);
  EXPECT_TRUE(list.Refl.empty());
}

TEST(Absence, ScrewAxisCentringAndTolerance) {
  const Space_Group p21 = Hand_Group({"x,y,z", "-x,-y,z+1/2"}, 1);
  const Space_Group c2 = Hand_Group({"x,y,z"}, 1, {{0.5f, 0.5f, 0.0f}});
  Space_Group thirds = Hand_Group({"x,y,z", "-x,-y,z"}, 1);
  // Three times 0.33333 is 0.99999, which has to count as a whole number for (0,0,3) to stay
  // present.
  thirds.Operators[1].Translation = {0.0f, 0.0f, 0.33333f};
  struct Case {
    const Space_Group* group;
    Hkl_I hkl;
    bool absent;
  } cases[] = {
      {&p21, {0, 0, 1}, true},     {&p21, {0, 0, 2}, false},   {&p21, {1, 0, 1}, false},
      {&p21, {0, 0, 0}, false},    {&p21, {0, 0, -3}, true},   {&c2, {1, 0, 0}, true},
      {&c2, {1, 1, 0}, false},     {&c2, {2, 0, 0}, false},    {&c2, {0, 1, 5}, true},
      {&thirds, {0, 0, 3}, false}, {&thirds, {0, 0, 1}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Is_Hkl_Absent(c.hkl, *c.group), c.absent) << c.hkl[0] << c.hkl[1] << c.hkl[2];
  EXPECT_FALSE(Is_Hkl_Absent({0, 0, 1}, Space_Group{}));
  // A count larger than the operators stored reads only those stored.
  Space_Group short_list = p21;
  short_list.General_Multiplicity = 10;
  EXPECT_TRUE(Is_Hkl_Absent({0, 0, 1}, short_list));
}

TEST(EquivalentPhase, ImageAndReducedPhase) {
  const Sym_Op screw = test_groups::Op("-x,-y,z+1/2");
  Hkl_I out{};
  float phase = 0.0f;
  Get_Equiv_Hkl_Phase({1, 2, 3}, 10.0f, screw, out, phase);
  EXPECT_EQ(out, (Hkl_I{-1, -2, 3}));
  // The shift is 360 * 3 * 1/2 = 540 degrees, and 10 - 540 = -530 comes back into one turn as 190.
  EXPECT_FLOAT_EQ(phase, 190.0f);
  Get_Equiv_Hkl_Phase({1, 2, 3}, 370.0f, test_groups::Op("x,y,z"), out, phase);
  EXPECT_FLOAT_EQ(phase, 10.0f);
  Hkl_R rout{};
  Get_Equiv_Hkl_Phase_R({0.5f, 0.0f, 1.5f}, 0.0f, test_groups::Op("-y,x,z+1/4"), rout, phase);
  EXPECT_EQ(rout, (Hkl_R{0.0f, -0.5f, 1.5f}));
  // This case fixes the sign: 360 * 1.5 * 1/4 = 135 is subtracted, giving -135 and so 225. Adding
  // it would give 135.
  EXPECT_FLOAT_EQ(phase, 225.0f);
}

}  // namespace
}  // namespace vdl::reflections
