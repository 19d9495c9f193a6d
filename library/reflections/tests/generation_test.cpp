/*
 * Exercises the generators of reflection lists on small cells and hand-made groups whose results
 * can be worked out, and on larger ones against recorded hashes. A typical test generates a
 * reference list, repeats the call with one thing changed, such as the order of the limits, the
 * capacity, the sort flag or the setting letter, and compares indices or s values. Errors are
 * reported through a shared flag and message, so tests clear these with Init_Err_Reflections
 * before a call whose error state they check. The thread count is shared state as well and is set
 * back after the test that changes it.
 */
#include "vdl/reflections/generation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <set>
#include <tuple>

#include "test_groups.hpp"
#include "vdl/reflections/asu.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::reflections {
namespace {

using test_groups::Cell;
using test_groups::Hand_Group;

// A set forgets order and repeats, so comparing two of these shows that the same indices occur,
// not that they come in the same order or once each.
std::set<Hkl_I> Indices(const Reflection_List& list) {
  std::set<Hkl_I> out;
  for (const Reflection& r : list.Refl) out.insert(r.Hkl);
  return out;
}

TEST(UniqueList, LimitsInEitherOrderAndAsDSpacings) {
  const Cell_Type cell = Cell(5.1f, 6.2f, 7.3f, 90.0f, 101.0f, 90.0f);
  const Space_Group p2 = Hand_Group({"x,y,z", "-x,y,-z"}, 1, {}, 3, "", "b");
  Reflection_List a, b, d;
  Gen_Reflection_List(cell, p2, true, 0.1f, 0.5f, "s", 10000, a);
  Gen_Reflection_List(cell, p2, true, 0.5f, 0.1f, "s", 10000, b);
  EXPECT_EQ(Indices(a), Indices(b));
  // With "R" the limits are d-spacings and s = 1 / (2d): 2.0 becomes 0.25 and 1.0 becomes 0.5, the
  // bounds tested below.
  Gen_Reflection_List(cell, p2, true, 2.0f, 1.0f, "R", 10000, d);
  ASSERT_GT(d.Num_Refl, 0);
  for (const Reflection& r : d.Refl) {
    EXPECT_GE(r.Stl, 0.25f);
    EXPECT_LE(r.Stl, 0.5f);
  }
  for (std::size_t i = 1; i < a.Refl.size(); ++i) EXPECT_LE(a.Refl[i - 1].Stl, a.Refl[i].Stl);
  Init_Err_Reflections();
  // A d-spacing of zero has no finite s. The call must fail and also empty d, which still holds
  // the reflections of the previous call.
  Gen_Reflection_List(cell, p2, true, 0.0f, 1.0f, "r", 10000, d);
  EXPECT_TRUE(Err_Reflections);
  EXPECT_EQ(d.Num_Refl, 0);
}

TEST(UniqueList, BothEndsOfTheShellAreIncluded) {
  const Cell_Type cell = Cell(4, 4, 4);
  const Space_Group p1 = Hand_Group({"x,y,z"}, 1, {}, 1);
  Reflection_List list;
  // In a cubic cell of edge 4, s = |h| / 8, so (1,0,0) lies at 0.125 and (0,0,2) at 0.25. Both are
  // exact in binary, so the test meets the limits themselves and not values rounded near them.
  Gen_Reflection_List(cell, p1, true, 0.125f, 0.25f, "s", 1000, list);
  const auto got = Indices(list);
  EXPECT_TRUE(got.count({1, 0, 0}));
  EXPECT_TRUE(got.count({0, 0, 2}));
}

TEST(UniqueList, TriclinicHalfSphereAndScanOrder) {
  const Cell_Type cell = Cell(4.5f, 5.0f, 5.5f, 80.0f, 95.0f, 100.0f);
  const Space_Group p1 = Hand_Group({"x,y,z"}, 1, {}, 1);
  Reflection_List half, whole, scan;
  Gen_Reflection_List(cell, p1, true, 0.0f, 0.4f, "s", 100000, half);
  Gen_Reflection_List(cell, p1, false, 0.0f, 0.4f, "s", 100000, whole);
  // In P 1 the one thing that joins two reflections is Friedel's law, so dropping it doubles the
  // list exactly. This also needs (0,0,0), its own mate, to be left out of both.
  EXPECT_EQ(2 * half.Num_Refl, whole.Num_Refl);
  for (const Reflection& r : half.Refl) {
    const auto& h = r.Hkl;
    // The half sphere kept is l > 0, then h > 0 on the plane l = 0, then k > 0 on the remaining
    // axis. One member of any pair h, -h satisfies this.
    EXPECT_TRUE(h[2] > 0 || (h[2] == 0 && h[0] > 0) || (h[2] == 0 && h[0] == 0 && h[1] > 0));
    EXPECT_EQ(r.Mult, 2);
  }
  for (const Reflection& r : whole.Refl) EXPECT_EQ(r.Mult, 1);
  // The final true leaves the list in scan order, ascending h, then k, then l, in place of the
  // sort by s.
  Gen_Reflection_List(cell, p1, true, 0.0f, 0.4f, "s", 100000, scan, true);
  ASSERT_EQ(scan.Num_Refl, half.Num_Refl);
  EXPECT_TRUE(std::is_sorted(scan.Refl.begin(), scan.Refl.end(),
                             [](const Reflection& a, const Reflection& b) { return a.Hkl < b.Hkl; }));
}

// Large lists are scanned and sorted on the threads; each is the list one
// thread gave before (the FNV-1a hashes of the indices, multiplicities and
// s of the records in order), on any count of threads: a triclinic half and
// whole sphere, a cubic group, and a monoclinic one scanned on one thread.
TEST(UniqueList, LargeListsAreTheSameOnEveryThreadCount) {
  struct Case {
    const char* group;
    std::array<float, 6> cell;
    float s_max;
    bool friedel;
    int32_t count;
    uint64_t hash;
  };
  const Case cases[] = {
      {"P 1", {20.0f, 21.0f, 22.0f, 80.0f, 95.0f, 100.0f}, 0.45f, true, 13647, 0x79b5f9fccaf5b397ULL},
      {"P 1", {20.0f, 20.0f, 20.0f, 90.0f, 90.0f, 90.0f}, 0.45f, false, 24302, 0xae1f7b4f46eaf62fULL},
      {"P m -3 m", {40.0f, 40.0f, 40.0f, 90.0f, 90.0f, 90.0f}, 0.6f, true, 10765, 0xd3481395bdd1d1daULL},
      {"P 21/c", {25.0f, 12.0f, 30.0f, 90.0f, 105.0f, 90.0f}, 0.5f, true, 9087, 0x5b72eba1aca8ec59ULL}};
  // Both thread counts are held against the same recorded values, so a result that depends on how
  // the work is divided fails here.
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    for (const Case& c : cases) {
      const Cell_Type cell = Cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
      Space_Group group;
      vdl::symmetry::Set_SpaceGroup(c.group, group);
      Reflection_List list;
      // The capacity comes from the estimate for this s_max and cell volume; were it too small,
      // the list would be cut and the count would differ.
      Gen_Reflection_List(cell, group, c.friedel, 0.0f, c.s_max, "s",
                          Get_Num_Refl_Estimate(c.s_max, cell.Direct_Volume, std::nullopt, 1), list);
      // The recorded hashes depend on this start value, on the multiplier and on the order of the
      // five words, so a change to one of them makes all four hashes invalid.
      uint64_t hash = 1469598103934665603ULL;
      for (int32_t i = 0; i < list.Num_Refl; ++i) {
        const Reflection& r = list.Refl[static_cast<std::size_t>(i)];
        // Whole 32-bit words are mixed in, not bytes. Negative indices wrap, -1 to 4294967295, and
        // s goes in by its bit pattern, so a difference in its last bit changes the hash.
        for (const uint32_t w : {static_cast<uint32_t>(r.Hkl[0]), static_cast<uint32_t>(r.Hkl[1]),
                                 static_cast<uint32_t>(r.Hkl[2]), static_cast<uint32_t>(r.Mult),
                                 std::bit_cast<uint32_t>(r.Stl)}) {
          hash ^= w;
          hash *= 1099511628211ULL;
        }
      }
      EXPECT_EQ(list.Num_Refl, c.count) << c.group << " on " << threads << " threads";
      EXPECT_EQ(hash, c.hash) << c.group << " on " << threads << " threads";
    }
  }
  // The checks in the loop are EXPECT, which does not leave the test, so this line is reached
  // after a mismatch too and later tests do not inherit 8 threads.
  vdl::threads::Set_Thread_Count(0);
}

TEST(UniqueList, FullCapacityKeepsTheLowestAngles) {
  const Cell_Type cell = Cell(4, 5, 6);
  const Space_Group p1 = Hand_Group({"x,y,z"}, 1, {}, 1);
  Reflection_List all, five;
  Gen_Reflection_List(cell, p1, true, 0.0f, 0.3f, "s", 100000, all);
  ASSERT_GT(all.Num_Refl, 40);
  Init_Err_Reflections();
  // Overflow is an error that still delivers: the flag is set, and the list holds the five
  // reflections of lowest s.
  Gen_Reflection_List(cell, p1, true, 0.0f, 0.3f, "s", 5, five);
  EXPECT_TRUE(Err_Reflections);
  EXPECT_NE(Err_Reflections_Mess.find("room for 5"), std::string::npos) << Err_Reflections_Mess;
  ASSERT_EQ(five.Num_Refl, 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(five.Refl[static_cast<std::size_t>(i)].Stl, all.Refl[static_cast<std::size_t>(i)].Stl);
  // A shell of thousands of reflections for a capacity of five: the result
  // is still the five of lowest s, in scan order without sorting, and the
  // message counts every reflection that qualified.
  Reflection_List wide, first_five;
  Gen_Reflection_List(cell, p1, true, 0.0f, 1.5f, "s", 100000, wide);
  ASSERT_GT(wide.Num_Refl, 5000);
  Init_Err_Reflections();
  Gen_Reflection_List(cell, p1, true, 0.0f, 1.5f, "s", 5, first_five, true);
  // The blank before the number keeps a longer number that ends in the same digits from matching.
  EXPECT_NE(Err_Reflections_Mess.find(" " + std::to_string(wide.Num_Refl) + " reflections qualify"),
            std::string::npos)
      << Err_Reflections_Mess;
  ASSERT_EQ(first_five.Num_Refl, 5);
  // Different reflections can share one s, as (0,1,1) and (0,1,-1) do in this cell, so a multiset
  // is needed to count them separately. The sets are compared because one list is ordered by s and
  // the other by index.
  std::multiset<float> lowest, kept;
  for (int i = 0; i < 5; ++i) {
    lowest.insert(wide.Refl[static_cast<std::size_t>(i)].Stl);
    kept.insert(first_five.Refl[static_cast<std::size_t>(i)].Stl);
  }
  EXPECT_EQ(kept, lowest);
  EXPECT_TRUE(std::is_sorted(first_five.Refl.begin(), first_five.Refl.end(),
                             [](const Reflection& a, const Reflection& b) { return a.Hkl < b.Hkl; }));
  // The array members report the same way.
  std::vector<Reflection_Basic> small(3);
  int32_t count = 0;
  Init_Err_Reflections();
  Gen_Unique_Hkl_Array(cell, p1, true, 0.0f, 0.3f, count, small);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(Err_Reflections);
  // The array is in scan order, so the entries are not compared one to one; none may lie beyond
  // the third lowest s.
  for (const auto& r : small) EXPECT_LE(r.Stl, all.Refl[2].Stl);
}

TEST(UniqueArrays, ResetAndUntouchedFields) {
  const Cell_Type cell = Cell(4, 4, 9);
  const Space_Group p4 = Hand_Group({"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z"}, 1, {}, 75);
  Reflection_List ref;
  Gen_Reflection_List(cell, p4, true, 0.0f, 0.3f, "s", 1000, ref);
  ASSERT_GT(ref.Num_Refl, 5);
  // Filled with sevens so that an entry the generator fails to write or reset shows up.
  std::vector<Reflection_Basic> basic(100, Reflection_Basic{{7, 7, 7}, 7, 7.0f, 7});
  int32_t count = 0;
  Gen_Unique_Hkl_Sorted(cell, p4, true, 0.0f, 0.3f, "s", count, basic);
  ASSERT_EQ(count, ref.Num_Refl);
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_EQ(basic[static_cast<std::size_t>(i)].Hkl, ref.Refl[static_cast<std::size_t>(i)].Hkl);
    EXPECT_EQ(basic[static_cast<std::size_t>(i)].Tag, 0);
  }
  // The entries beyond the count are reset as well, so nothing of the earlier contents is left
  // behind the list.
  for (std::size_t i = static_cast<std::size_t>(count); i < basic.size(); ++i) {
    EXPECT_EQ(basic[i].Hkl, (Hkl_I{0, 0, 0}));
    EXPECT_EQ(basic[i].Mult, 0);
    EXPECT_EQ(basic[i].Stl, 0.0f);
    EXPECT_EQ(basic[i].Tag, 0);
  }
  Reflection old;
  old.Fobs = 12.5f;
  old.Phase_Deg = 33.0f;
  std::vector<Reflection> full(100, old);
  // For full records the generator leaves the other fields alone: Fobs and Phase_Deg survive over
  // the whole array, both in the listed entries and beyond the count.
  Gen_Unique_Reflection_Sorted(cell, p4, true, 0.0f, 0.3f, "s", count, full);
  ASSERT_EQ(count, ref.Num_Refl);
  for (const Reflection& r : full) {
    EXPECT_EQ(r.Fobs, 12.5f);
    EXPECT_EQ(r.Phase_Deg, 33.0f);
  }
  EXPECT_EQ(full[0].Mult, ref.Refl[0].Mult);
  // The array member keeps the scan order.
  std::vector<Reflection_Basic> scan(100);
  // The limits are given high to low on purpose; this member accepts either order too.
  Gen_Unique_Hkl_Array(cell, p4, true, 0.3f, 0.0f, count, scan);
  ASSERT_EQ(count, ref.Num_Refl);
  EXPECT_TRUE(std::is_sorted(scan.begin(), scan.begin() + count,
                             [](const auto& a, const auto& b) { return a.Hkl < b.Hkl; }));
}

TEST(UniqueList, MonoclinicAxisAAndFriedelMates) {
  const Cell_Type cell = Cell(5.0f, 6.0f, 7.0f, 100.0f, 90.0f, 90.0f);
  const Space_Group p2a = Hand_Group({"x,y,z", "x,-y,-z"}, 1, {}, 3, "", "a");
  Reflection_List list;
  Gen_Reflection_List(cell, p2a, true, 0.0f, 0.35f, "s", 10000, list);
  bool negative_k = false;
  for (const Reflection& r : list.Refl) {
    // With a as the unique axis the unit keeps h and l non-negative and lets k take both signs.
    // The flag makes sure that negative k really occurs.
    EXPECT_GE(r.Hkl[0], 0);
    EXPECT_GE(r.Hkl[2], 0);
    negative_k |= r.Hkl[1] < 0;
    // A listed index must be its own representative, so mapping it into the asymmetric unit
    // changes nothing.
    EXPECT_EQ(Asu_Hkl_Laue(r.Hkl, p2a), r.Hkl);
  }
  EXPECT_TRUE(negative_k);
  // A setting letter other than a, b, c lists what axis b lists, the
  // reflections of negative h included.
  const Space_Group p2b_letter = Hand_Group({"x,y,z", "-x,y,-z"}, 1, {}, 3, "", "b");
  Reflection_List with_b;
  Gen_Reflection_List(cell, p2b_letter, true, 0.0f, 0.35f, "s", 10000, with_b);
  // Guards the comparison below: without a reflection of negative h in the reference, a setting
  // that lost them all could still match.
  ASSERT_TRUE(Indices(with_b).count({-1, 0, 1}));
  for (const char* setting : {"", "x", "-"}) {
    Space_Group other = p2b_letter;
    other.Setting_Choice = setting;
    Gen_Reflection_List(cell, other, true, 0.0f, 0.35f, "s", 10000, list);
    EXPECT_EQ(Indices(list), Indices(with_b)) << '"' << setting << '"';
  }
  // Without Friedel's law no two listed reflections are equivalent, and a
  // reflection that the two-fold maps onto its mate is listed once.
  const Space_Group p2b = Hand_Group({"x,y,z", "-x,y,-z"}, 1, {}, 3, "", "b");
  Gen_Reflection_List(cell, p2b, false, 0.0f, 0.35f, "s", 10000, list);
  const auto got = Indices(list);
  // The two-fold -x,y,-z turns (2,0,0) into (-2,0,0), so the pair is equivalent even without
  // Friedel's law. Either member may be listed, but not both.
  EXPECT_TRUE(got.count({2, 0, 0}) + got.count({-2, 0, 0}) == 1);
  for (std::size_t i = 0; i < list.Refl.size(); ++i)
    for (std::size_t j = i + 1; j < list.Refl.size(); ++j)
      ASSERT_FALSE(Are_Hkl_Equivalent(list.Refl[i].Hkl, list.Refl[j].Hkl, p2b));
}

TEST(RangeList, WholeBoxWithMatesInChosenOrder) {
  const Cell_Type cell = Cell(4, 5, 6);
  const Space_Group p1 = Hand_Group({"x,y,z"}, 1, {}, 1);
  Reflection_List list;
  int32_t count = 0;
  Gen_Reflection_List_Range(cell, p1, 0.0f, 0.26f, count, list);
  const auto got = Indices(list);
  EXPECT_EQ(count, list.Num_Refl);
  // Unlike the unique lists, the range list holds both members of a Friedel pair.
  EXPECT_TRUE(got.count({1, 0, 0}) && got.count({-1, 0, 0}));
  EXPECT_TRUE(std::is_sorted(list.Refl.begin(), list.Refl.end(),
                             [](const Reflection& a, const Reflection& b) { return a.Hkl < b.Hkl; }));
  // The order names the axes from the innermost loop outwards: 1, 2, 3 makes h run fastest.
  Gen_Reflection_List_Range(cell, p1, 0.0f, 0.26f, count, list, std::array<int32_t, 3>{1, 2, 3});
  ASSERT_GT(count, 1);
  // l outermost, h innermost.
  EXPECT_TRUE(
      std::is_sorted(list.Refl.begin(), list.Refl.end(), [](const Reflection& a, const Reflection& b) {
        return std::tie(a.Hkl[2], a.Hkl[1], a.Hkl[0]) < std::tie(b.Hkl[2], b.Hkl[1], b.Hkl[0]);
      }));
  // Given limits replace the sphere box; the shell still applies.
  Gen_Reflection_List_Range(cell, p1, 0.0f, 0.13f, count, list, std::nullopt,
                            std::array<int32_t, 6>{0, -9, -9, 9, 9, 9});
  // The box is given as three minima, then three maxima, so h from 0 removes (-1,0,0). The shell
  // ends at 0.13: (1,0,0) at 0.125 is in, while (0,1,1) at about 0.1302 is just out.
  EXPECT_EQ(Indices(list), (std::set<Hkl_I>{{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}}));
  // A very large s_max with given limits: the capacity of the sphere box
  // (3000001^3 here) saturates instead of overflowing, so nothing is cut.
  Init_Err_Reflections();
  Gen_Reflection_List_Range(Cell(1, 1, 1), p1, 0.0f, 1499999.5f, count, list, std::nullopt,
                            std::array<int32_t, 6>{0, 0, 0, 1, 1, 1});
  EXPECT_FALSE(Err_Reflections) << Err_Reflections_Mess;
  // Two values for each index make 8 triples, less the origin.
  EXPECT_EQ(count, 7);
  // The axis 2 appears twice and 3 is absent, so this is no permutation; the call fails and lists
  // nothing.
  Gen_Reflection_List_Range(cell, p1, 0.0f, 0.13f, count, list, std::array<int32_t, 3>{1, 2, 2});
  EXPECT_TRUE(Err_Reflections);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace vdl::reflections
