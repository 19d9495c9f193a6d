/*
 * Tests the choice of one representative per set of equivalent reflections, from single functions
 * up to the written description. Hand-made tables fix the answers of the functions for each
 * crystal system and of the dispatch by group number or Laue class. The orbit test then checks the
 * units as a whole by brute force over small indices. The listing test writes through a records
 * unit to a temporary file, reads it back and looks at the module's error state, which it clears
 * first.
 */
#include "vdl/reflections/asu.hpp"
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "fixture.hpp"
#include "platform/records/records.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace vdl::reflections {
namespace {

using test_groups::Hand_Group;

// Each row expects one of three answers: the input when it lies in the unit, its negative when
// that does, or (0,0,0) when neither does. For Tri, (1,2,-3) gives its mate (-1,-2,3); for MonoB,
// (1,-1,0) gives zeros because (-1,1,0) is outside too.
TEST(AsuClassTests, RepresentativeMateOrNone) {
  enum Kind { Tri, MonoB, MonoA, Ortho, Tet, Trig, Hex, Cub };
  struct Case {
    Kind kind;
    // Passed on for MonoA, Tet, Trig, Hex and Cub; the switch calls the Tri, MonoB and Ortho
    // functions without it.
    const char* cls;
    Hkl_I in, out;
  } cases[] = {
      {Tri, "", {1, 2, -3}, {-1, -2, 3}},     {Tri, "", {1, -2, 0}, {1, -2, 0}},
      {Tri, "", {0, -2, 0}, {0, 2, 0}},       {MonoB, "", {1, -1, 0}, {0, 0, 0}},
      {MonoB, "", {-1, 1, 0}, {0, 0, 0}},     {MonoB, "", {-2, 1, 1}, {-2, 1, 1}},
      {MonoB, "", {2, 0, -1}, {-2, 0, 1}},    {MonoA, "a", {0, -1, 1}, {0, -1, 1}},
      {MonoA, "a", {0, 1, -1}, {0, -1, 1}},   {MonoA, "a", {1, -1, 0}, {0, 0, 0}},
      {MonoA, "A", {1, 1, 0}, {1, 1, 0}},     {Ortho, "", {-1, -2, -3}, {1, 2, 3}},
      {Ortho, "", {1, -2, 3}, {0, 0, 0}},     {Tet, "4/mmm", {2, 1, 0}, {2, 1, 0}},
      {Tet, "4/mmm", {1, 2, 0}, {0, 0, 0}},   {Tet, "4/MMM", {0, 0, -1}, {0, 0, 1}},
      {Trig, "-3m", {1, 2, 1}, {1, 2, 1}},    {Trig, "-3m", {2, 1, -1}, {0, 0, 0}},
      {Trig, "-3m", {2, 1, 0}, {2, 1, 0}},    {Trig, "-3m", {1, 2, 0}, {0, 0, 0}},
      {Trig, "-31m", {2, 1, -3}, {2, 1, -3}}, {Trig, "-31m", {2, 0, -1}, {0, 0, 0}},
      {Trig, "-31m", {0, 0, -1}, {0, 0, 1}},  {Trig, "-3", {1, -1, 1}, {0, 0, 0}},
      {Trig, "-3", {-1, 0, 0}, {1, 0, 0}},    {Trig, "-3", {0, 0, -2}, {0, 0, 2}},
      {Trig, "-3m1", {1, 2, 1}, {0, 0, 0}},   {Hex, "6/m", {1, 1, 0}, {1, 1, 0}},
      {Hex, "6/m", {1, -1, 0}, {0, 0, 0}},    {Hex, "", {1, 1, 0}, {0, 0, 0}},
      {Cub, "m-3", {2, 1, 0}, {2, 1, 0}},     {Cub, "m-3", {1, 2, 0}, {1, 2, 0}},
      {Cub, "m-3", {1, 1, 2}, {0, 0, 0}},     {Cub, "m-3", {2, 1, 1}, {2, 1, 1}},
      {Cub, "m-3", {1, 1, 1}, {1, 1, 1}},     {Cub, "m-3", {0, 0, 1}, {0, 0, 0}},
      {Cub, "m-3m", {3, 2, 1}, {3, 2, 1}},    {Cub, "M-3M", {1, 2, 3}, {0, 0, 0}},
      {Cub, "m-3m", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Hkl_I r{};
    switch (c.kind) {
      case Tri: r = Asu_Hkl_Triclinic(c.in); break;
      case MonoB: r = Asu_Hkl_Monoclinic(c.in); break;
      case MonoA: r = Asu_Hkl_Monoclinic(c.in, c.cls); break;
      case Ortho: r = Asu_Hkl_Orthorhombic(c.in); break;
      case Tet: r = Asu_Hkl_Tetragonal(c.in, c.cls); break;
      case Trig: r = Asu_Hkl_Trigonal(c.in, c.cls); break;
      case Hex: r = Asu_Hkl_Hexagonal(c.in, c.cls); break;
      case Cub: r = Asu_Hkl_Cubic(c.in, c.cls); break;
    }
    EXPECT_EQ(r, c.out) << c.cls << " (" << c.in[0] << "," << c.in[1] << "," << c.in[2] << ")";
  }
  // An unknown axis letter yields (0,0,0) even for indices that a blank setting accepts, as the
  // next check shows.
  EXPECT_EQ(Asu_Hkl_Monoclinic({1, 1, 1}, "x"), (Hkl_I{0, 0, 0}));
  EXPECT_EQ(Asu_Hkl_Monoclinic({1, 1, 1}, " "), (Hkl_I{1, 1, 1}));
}

TEST(AsuDispatch, GroupNumberOrLaueClass) {
  Space_Group g;
  g.Laue_Class = "m-3m";
  EXPECT_EQ(Asu_Hkl_Laue({1, 2, 3}, g), (Hkl_I{0, 0, 0}));
  EXPECT_EQ(Asu_Hkl_Laue({3, 2, 1}, g), (Hkl_I{3, 2, 1}));
  // Through the dispatch, upper-case text matches no class, so (2,1,0) gives zeros here although
  // the tetragonal function returns it unchanged for 4/mmm.
  g.Laue_Class = "4/MMM";
  EXPECT_EQ(Asu_Hkl_Laue({2, 1, 0}, g), (Hkl_I{0, 0, 0}));
  g.Group_Number = 4;  // the number wins over the text
  g.Setting_Choice = "-c";
  EXPECT_EQ(Asu_Hkl_Laue({1, -1, 0}, g), (Hkl_I{-1, 1, 0}));
  g.Setting_Choice = "b";
  EXPECT_EQ(Asu_Hkl_Laue({1, -1, 0}, g), (Hkl_I{0, 0, 0}));
  // Groups 162 and 164 differ in their trigonal unit: (2,1,-3) belongs to that of 162 but not to
  // that of 164, where its negative is outside as well.
  g.Group_Number = 162;
  EXPECT_EQ(Asu_Hkl_Laue({2, 1, -3}, g), (Hkl_I{2, 1, -3}));
  g.Group_Number = 164;
  EXPECT_EQ(Asu_Hkl_Laue({2, 1, -3}, g), (Hkl_I{0, 0, 0}));
  EXPECT_EQ(Asu_Hkl_Laue({-2, -1, -3}, g), (Hkl_I{2, 1, 3}));
}

// Unlike the Asu_Hkl functions, which try the input and its negative, the search goes through the
// images under the group: (1,-3,2) is neither in the unit nor the negative of a member, yet leads
// to (3,2,1).
TEST(AsuSearch, RepresentativeOfAnyMember) {
  const Space_Group pm3m = Hand_Group(test_groups::Cubic_Rotations(), 2, {}, 221);
  EXPECT_EQ(Get_Asu_Hkl({-3, -2, -1}, pm3m), (Hkl_I{3, 2, 1}));
  EXPECT_EQ(Get_Asu_Hkl({1, -3, 2}, pm3m), (Hkl_I{3, 2, 1}));
  const Space_Group p4mmm = Hand_Group(
      {"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z", "-x,y,-z", "x,-y,-z", "y,x,-z", "-y,-x,-z"}, 2, {}, 123);
  EXPECT_EQ(Get_Asu_Hkl({0, 0, -2}, p4mmm), (Hkl_I{0, 0, 2}));
  // Number 0 together with unmatched text leaves no unit to find, which pins the value returned
  // when the search fails.
  Space_Group unknown = p4mmm;
  unknown.Group_Number = 0;
  unknown.Laue_Class = "4/MMM";
  EXPECT_EQ(Get_Asu_Hkl({1, 2, 3}, unknown), (Hkl_I{-2, -1, -3}));  // image under the last operator
}

// Every orbit of the Laue class (rotations of the group and their
// negatives) has exactly one member in the unit, and every member maps to it.
TEST(AsuOrbits, EachUnitHoldsOneMemberOfEveryOrbit) {
  struct Unit {
    const char* hall;
    int number;
    const char* setting;
  } units[] = {{"-P 1", 2, ""},       {"-P 2y", 10, "b"},    {"-P 2", 10, "c"},   {"-P 2x", 10, "a"},
               {"-P 2 2", 47, ""},    {"-P 4", 83, ""},      {"-P 4 2", 123, ""}, {"-P 3", 147, ""},
               {"-P 3 2", 162, ""},   {"-P 3 2\"", 164, ""}, {"-P 6", 175, ""},   {"-P 6 2", 191, ""},
               {"-P 2 2 3", 200, ""}, {"-P 4 2 3", 221, ""}};
  const auto settings = fixture::Hall_Settings();
  for (const Unit& u : units) {
    const auto it = std::find_if(settings.begin(), settings.end(),
                                 [&](const fixture::Setting& s) { return s.hall == u.hall; });
    ASSERT_NE(it, settings.end()) << u.hall;
    // The operators come from the Hall symbol, while the number and setting are filled in by hand
    // because Asu_Hkl_Laue selects the unit from them. The two must describe the same group in
    // each row.
    Space_Group g = test_groups::Fixed_Group(it->ops);
    g.Group_Number = u.number;
    g.Setting_Choice = u.setting;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l) {
          // (0,0,0) is also the answer for indices outside the unit, so it would equal its own
          // result and prove nothing.
          if (h == 0 && k == 0 && l == 0) continue;
          // A set merges images that coincide, so a reflection on a symmetry element is counted
          // once. Under -P 1 the orbit of (1,2,3) is just itself and (-1,-2,-3).
          std::set<Hkl_I> orbit;
          for (int32_t i = 0; i < g.General_Multiplicity; ++i) {
            const Hkl_I img = Hkl_Times_Rot_I({h, k, l}, g.Operators[static_cast<std::size_t>(i)].Rotation);
            orbit.insert(img);
            orbit.insert({-img[0], -img[1], -img[2]});
          }
          // A member is inside when the function returns it unchanged; a mapping to its negative
          // does not count. Both 0 (a gap in the unit) and 2 (an overlap) fail the assertion
          // below.
          int inside = 0;
          Hkl_I member{};
          for (const Hkl_I& m : orbit)
            if (Asu_Hkl_Laue(m, g) == m) {
              ++inside;
              member = m;
            }
          ASSERT_EQ(inside, 1) << u.hall << " (" << h << "," << k << "," << l << ")";
          const Hkl_I r = Get_Asu_Hkl({h, k, l}, g);
          ASSERT_EQ(r, member) << u.hall << " (" << h << "," << k << "," << l << ")";
        }
  }
}

// A file that cannot be opened gives an empty vector, so the size assertions stop the test before
// a line is indexed.
std::vector<std::string> Lines_Of(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AsuListing, DescriptionLinesAndUnknownClass) {
  // The process id keeps test processes running at the same time from writing to one file.
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_asu_listing.txt";
  ASSERT_EQ(records::Open(41, path, {records::Open_Status::Replace, records::Open_Action::Write}), 0);
  Space_Group g;
  g.Group_Number = 225;
  g.Laue_Class = "m-3m";
  Write_Asu_Hkl(g, 41);
  // The unit is closed before reading so that buffered records have reached the file.
  ASSERT_EQ(records::Close(41), 0);
  const auto lines = Lines_Of(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
  EXPECT_EQ(vdl::Used(lines[1]), "    [m-3m ]  hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l");
  // The text is compared through Used, while this checks the full width of the record, trailing
  // blanks included.
  EXPECT_EQ(lines[1].size(), 123u);

  // The error state belongs to the module and could hold a message from earlier work, so it is
  // cleared before the failure is provoked.
  Init_Err_Reflections();
  ASSERT_EQ(records::Open(41, path, {records::Open_Status::Replace, records::Open_Action::Write}), 0);
  g.Group_Number = 0;
  g.Laue_Class = "-31m";
  Write_Asu_Hkl(g, 41);
  // The class that is not recognised sets the error and adds no record: the file, started afresh
  // by Replace, still has the two lines of the first call.
  g.Laue_Class = "4/MMM";
  Write_Asu_Hkl(g, 41);
  ASSERT_EQ(records::Close(41), 0);
  EXPECT_TRUE(Err_Reflections);
  EXPECT_EQ(Err_Reflections_Mess, " SpaceGroup Laue Wrong");
  const auto second = Lines_Of(path);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(vdl::Used(second[1]), "    [-31m ]  hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vdl::reflections
