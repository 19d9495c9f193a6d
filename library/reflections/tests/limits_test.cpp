// Limits a generator cannot scan: a shell whose end is not a finite number,
// and a box of more index triples than a run can go through. Every
// generator refuses both through the error state and lists nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "test_groups.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/magnetic_reflections.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace vdl::reflections {
namespace {

// A table of generators is run against a table of bad upper limits, then with a good one. Each
// entry wraps one signature into a function from s to the count, so a new generator is covered by
// adding an entry.
TEST(GeneratorLimits, NonFiniteLimitsAndHugeBoxesAreRefused) {
  const Cell_Type cell = test_groups::Cell(5, 6, 7);
  const Space_Group p1 = test_groups::Hand_Group({"x,y,z"}, 1, {}, 1);
  Magnetic_Space_Group_Type mp1;
  mp1.Magnetic_Type = 1;
  // The smallest usable magnetic group: the identity alone. Sym_Ops and Mag_Ops are parallel
  // lists, so both get one entry, and the reduced count has to agree.
  mp1.Sym_Ops.push_back(test_groups::Op("x,y,z"));
  mp1.Mag_Ops.push_back(vdl::magnetic::Mag_Sym_Op{});
  mp1.Num_Reduced_Ops = 1;

  // Each generator run with the upper limit s; the number it lists.
  const std::vector<std::pair<std::string, std::function<int32_t(float)>>> generators = {
      {"Gen_Reflection_List",
       [&](float s) {
         Reflection_List list;
         Gen_Reflection_List(cell, p1, true, 0.0f, s, "s", 100, list);
         return list.Num_Refl;
       }},
      {"Gen_Unique_Hkl_Sorted",
       [&](float s) {
         std::vector<Reflection_Basic> refs(100);
         // Starting from -1 tells a generator that sets the count to 0 from one that returns
         // without touching it.
         int32_t count = -1;
         Gen_Unique_Hkl_Sorted(cell, p1, true, 0.0f, s, "s", count, refs);
         return count;
       }},
      {"Gen_Unique_Reflection_Sorted",
       [&](float s) {
         std::vector<Reflection> refs(100);
         int32_t count = -1;
         Gen_Unique_Reflection_Sorted(cell, p1, true, 0.0f, s, "s", count, refs);
         return count;
       }},
      {"Gen_Unique_Hkl_Array",
       [&](float s) {
         std::vector<Reflection_Basic> refs(100);
         int32_t count = -1;
         Gen_Unique_Hkl_Array(cell, p1, true, 0.0f, s, count, refs);
         return count;
       }},
      {"Gen_Reflection_List_Range",
       [&](float s) {
         Reflection_List list;
         int32_t count = -1;
         Gen_Reflection_List_Range(cell, p1, 0.0f, s, count, list);
         return count;
       }},
      {"Gen_Hkl_Array_Range",
       [&](float s) {
         // The range generators list both Friedel mates and need more room. For the good limit 0.3
         // below, the sphere holds about 4/3 π 0.6³ · 210 = 190 reflections, too many for the 100
         // that suffice for the unique lists.
         std::vector<Reflection_Basic> refs(1000);
         int32_t count = -1;
         Gen_Hkl_Array_Range(cell, p1, 0.0f, s, count, refs);
         return count;
       }},
      {"Gen_Mag_Hkl",
       [&](float s) {
         // The magnetic generator sizes the vector itself, so it may start empty.
         std::vector<Reflection_Basic> refs;
         int32_t count = -1;
         Gen_Mag_Hkl(cell, mp1, s, count, refs);
         return count;
       }},
  };
  const struct {
    float s_max;
    const char* message;
  } cases[] = {
      {std::numeric_limits<float>::infinity(), ": the limits of the shell are not finite"},
      {std::numeric_limits<float>::quiet_NaN(), ": the limits of the shell are not finite"},
      {1.0e5f, ": the box of indices holds more than 33554432 reflections"},
  };
  for (const auto& [name, run] : generators) {
    SCOPED_TRACE(name);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.s_max);
      Init_Err_Reflections();
      EXPECT_EQ(run(c.s_max), 0);
      EXPECT_TRUE(Err_Reflections);
      // The message opens with a blank and the name of the generator that was called, so the names
      // in the table must match the functions exactly.
      EXPECT_EQ(Err_Reflections_Mess, " " + name + c.message);
    }
    // The error state stays set until cleared. The good run shows that a refusal leaves nothing
    // behind that stops the next call.
    Init_Err_Reflections();
    EXPECT_GT(run(0.3f), 0);
    EXPECT_FALSE(Err_Reflections) << Err_Reflections_Mess;
  }

  // Given limits are the box scanned: a large s_max with a small box scans.
  Init_Err_Reflections();
  std::vector<Reflection_Basic> refs(100);
  int32_t count = 0;
  Gen_Hkl_Array_Range(cell, p1, 0.0f, 1.0e5f, count, refs, std::nullopt,
                      std::array<int32_t, 6>{0, 0, 0, 1, 1, 1});
  EXPECT_FALSE(Err_Reflections) << Err_Reflections_Mess;
  // The box holds 2 · 2 · 2 = 8 triples, and the origin is not listed.
  EXPECT_EQ(count, 7);
  // Here the shell is small but the given box has 2001³, about 8.0e9 triples. The size of the box
  // decides, so the call is refused.
  Gen_Hkl_Array_Range(cell, p1, 0.0f, 1.0f, count, refs, std::nullopt,
                      std::array<int32_t, 6>{-1000, -1000, -1000, 1000, 1000, 1000});
  EXPECT_TRUE(Err_Reflections);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace vdl::reflections
