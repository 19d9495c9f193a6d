/*
 * Checks the printed reflection conditions and the reflection listing by the exact text they
 * produce. The condition tests build a group from its symbol, let the search fill a count and a
 * vector of lines, and reduce those lines to condition numbers per block or compare them directly.
 * Output meant for a unit is captured as lines, so that it can be set against the lines in memory.
 * The listing test fills a small list by hand and checks titles, one row, and the index ranges,
 * down to an empty list.
 */
#include "vdl/reflections/conditions.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "platform/records/unsound_fields.hpp"
#include "vdl/reflections/reflection_listing.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::reflections;
using symmetry_testing::Group;

// The numbers of the condition lines among the lines of the three blocks,
// per block (0 integral, 1 zonal, 2 serial).
std::vector<std::vector<int>> Entries(const std::vector<std::string>& lines) {
  std::vector<std::vector<int>> blocks;
  for (const std::string& l : lines) {
    // The line saying that a block has no condition also contains ">>> ", after a run of equals
    // signs; without the second test it would open a block of its own.
    if (l.find(">>> ") != std::string::npos && l.find("=====") == std::string::npos) blocks.emplace_back();
    // The number fills the two columns after the '#': "     #12: " gives 12. std::stoi skips a
    // leading blank, so a number padded to two columns is read as well.
    if (l.rfind("     #", 0) == 0 && !blocks.empty()) blocks.back().push_back(std::stoi(l.substr(6, 2)));
  }
  return blocks;
}

TEST(ReflectionConditions, ConditionsOfKnownGroups) {
  struct Case {
    const char* symbol;
    std::vector<int> integral, zonal, serial;
  };
  // An empty list means that the block is printed without condition lines. It must still be there,
  // since three blocks are asserted for P 1 as for the others.
  const std::vector<Case> cases = {
      {"P 1", {}, {}, {}},
      {"P 1 21/c 1", {}, {12}, {44, 48}},
      {"F m -3 m", {1, 2, 3, 5}, {7, 8, 9, 11, 12, 13, 15, 16, 17}, {40, 41, 44, 45, 48, 49}},
      {"C 1 2/c 1", {1}, {7, 11, 12, 13, 17}, {40, 44, 48}},
      {"P n m a", {}, {9, 15}, {40, 44, 48}},
      {"P 42/n", {}, {17}, {40, 44, 49}},
      {"I 41/a m d", {4}, {9, 13, 15, 16, 17, 25, 26, 27, 28, 29, 30, 31}, {40, 44, 49, 50, 51}},
      {"P 63/m m c", {}, {22, 23, 24, 25}, {52}},
      {"P 61", {}, {}, {52, 53, 54, 55, 56, 57, 58}},
      {"P 31", {}, {}, {53, 54}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    int32_t count = 0;
    std::vector<std::string> texts;
    Search_Extinctions(Group(c.symbol), count, texts);
    ASSERT_EQ(count, static_cast<int32_t>(texts.size()));
    const auto blocks = Entries(texts);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], c.integral);
    EXPECT_EQ(blocks[1], c.zonal);
    EXPECT_EQ(blocks[2], c.serial);
  }
}

TEST(ReflectionConditions, LinesInMemoryAndOnAUnit) {
  int32_t count = 0;
  std::vector<std::string> texts;
  Search_Extinctions(Group("P 1 21/c 1"), count, texts);
  // The total fits three blocks with four framing lines each, 12 in all, plus one line saying
  // there is no integral condition, one zonal and two serial conditions. P 1 below has one such
  // line per block, hence 15.
  ASSERT_EQ(count, 16);
  EXPECT_EQ(texts[0], "");
  EXPECT_EQ(texts[1], "  >>> Integral reflections conditions for centred lattices:");
  EXPECT_EQ(texts[2], " " + std::string(58, '-'));
  EXPECT_EQ(texts[4], "      =====>>> no general reflection condition");
  EXPECT_EQ(texts[9], "     #12: (  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)");
  EXPECT_EQ(texts[15], "     #48: (0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)");
  // The last argument limits the length of a line, not the number of lines: the heading is cut
  // after 20 characters while the count stays 15.
  Search_Extinctions(Group("P 1"), count, texts, 20);
  EXPECT_EQ(count, 15);
  EXPECT_EQ(texts[1], "  >>> Integral refle");

  // The unit gets the same lines, with the blanks that pad each text to 80
  // characters; twice, the same lines twice.
  const auto lines = fixture::Capture([](int unit) {
    const auto g = Group("P 1 21/c 1");
    Write_Reflection_Conditions(g, unit);
    Write_Reflection_Conditions(g, unit);
  });
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[9], "     #12: " + vdl::Padded(Condition_Texts[11], 80));
  EXPECT_EQ(lines[25], lines[9]);
  // Called without a unit, the search must print nothing.
  EXPECT_TRUE(fixture::Capture([](int) { Search_Zonal_Conditions(Group("P n m a")); }).empty());
}

TEST(ReflectionListing, TitlesRowsAndRanges) {
  Reflection_List list;
  Allocate_Reflection_List(list, 3);
  list.Refl[0].Hkl = {1, -2, 3};
  list.Refl[0].Mult = 8;
  list.Refl[0].Stl = 0.25f;
  list.Refl[0].Fobs = 12.5f;
  list.Refl[0].Fcalc = 10.25f;
  list.Refl[2].Hkl = {-4, 5, 0};
  // One record counts as listed although three are allocated. The row output stops there, but the
  // ranges below take in the whole vector: H_min -4 and K_max 5 come from Refl[2].
  list.Num_Refl = 1;
  const auto nuc = fixture::Capture([&](int u) { Write_Reflection_List(list, u, "nuc"); });
  ASSERT_EQ(nuc.size(), 14u);
  EXPECT_EQ(nuc[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
  EXPECT_EQ(nuc[3], "    " + std::string(51, '='));
  // The last column is the difference of observed and calculated values, 12.5 - 10.25 = 2.25.
  EXPECT_EQ(nuc[7], "   1  -2   3    8     0.25000    12.50000     0.00000    10.25000     2.25000");
  EXPECT_EQ(nuc[10], " => Number of Reflections:      1");
  EXPECT_EQ(nuc[11], " => H_max:    1    K_max:    5    L_max:    3");
  EXPECT_EQ(nuc[12], " => H_min:   -4    K_min:   -2    L_min:    0");
  // The mode is matched with regard to case, and these other modes, blanks included, fall back to
  // the X-ray title.
  for (const char* m : {"Nuc", "XRY", "   "}) {
    const auto x = fixture::Capture([&](int u) { Write_Reflection_List(list, u, m); });
    ASSERT_GT(x.size(), 2u) << m;
    EXPECT_EQ(x[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)") << m;
  }
  // An empty list has no indices: the ranges too wide for their columns
  // go out wider, after a blank, where a person reads them (the screen, a
  // report), never as asterisks.
  const auto empty = fixture::Capture([](int u) {
    records::Mark_Report(u);
    Write_Reflection_List(Reflection_List{}, u);
  });
  ASSERT_EQ(empty.size(), 11u);
  EXPECT_EQ(empty[0], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  EXPECT_EQ(empty[1], "    " + std::string(49, '='));
  EXPECT_EQ(empty[7], " => Number of Reflections:      0");
  // With no record to raise it, a maximum stays at the lowest int32_t.
  EXPECT_EQ(empty[8], " => H_max:  -2147483648    K_max:  -2147483648    L_max:  -2147483648");
}

}  // namespace
