#include "vdl/numerics/sorting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::numerics {
namespace {

using VI = std::vector<int32_t>;
using VR = std::vector<float>;
using VS = std::vector<std::string>;

VI Sorted_Index_R(const VR& values) {
  VI index(values.size(), -7);
  SORT_R(values, static_cast<int32_t>(values.size()), index);
  return index;
}

TEST(IndexSort, TieOrderIsFixedByTheAlgorithm) {
  EXPECT_EQ(Sorted_Index_R(VR(7, 2.0f)), (VI{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Sorted_Index_R(VR(8, 2.0f)), (VI{6, 4, 7, 1, 5, 2, 3, 8}));
  EXPECT_EQ(Sorted_Index_R(VR{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}), (VI{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Sorted_Index_R(VR{3, 1, 2, 3, 1, 2, 3, 1, 2, 3}), (VI{8, 5, 2, 3, 9, 6, 1, 7, 4, 10}));
  const VI ivalues{3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
  VI index(10);
  SORT_I(ivalues, 10, index);
  EXPECT_EQ(index, (VI{8, 5, 2, 3, 9, 6, 1, 7, 4, 10}));
}

TEST(IndexSort, CountsAndUntouchedElements) {
  Set_Err_Numerics("left over");
  VI index{-1, -1, -1};
  SORT_I(VI{5, 4, 3}, 0, index);
  EXPECT_EQ(index, (VI{-1, -1, -1}));
  EXPECT_FALSE(Err_Numerics);
  EXPECT_TRUE(Err_Numerics_Mess.empty());
  SORT_R(VR{5, 4, 3}, -2, index);
  EXPECT_EQ(index, (VI{-1, -1, -1}));
  SORT_I(VI{5, 4, 3}, 1, index);
  EXPECT_EQ(index, (VI{1, -1, -1}));
  SORT_I(VI{5, 4, 3}, 2, index);
  EXPECT_EQ(index, (VI{2, 1, -1}));
}

TEST(IndexSort, OrdersLargeListsWithoutTouchingValues) {
  uint32_t state = 99u;
  for (int32_t n : {8, 9, 31, 100, 1000, 20000}) {
    VR values(static_cast<std::size_t>(n));
    for (auto& v : values) {
      state = state * 1664525u + 1013904223u;
      v = static_cast<float>(state >> 24) - 100.0f;
    }
    const VR copy = values;
    VI index = Sorted_Index_R(values);
    EXPECT_EQ(values, copy);
    VI seen = index;
    std::sort(seen.begin(), seen.end());
    for (int32_t k = 0; k < n; ++k) ASSERT_EQ(seen[static_cast<std::size_t>(k)], k + 1) << n;
    for (int32_t k = 1; k < n; ++k)
      ASSERT_LE(values[static_cast<std::size_t>(index[k - 1] - 1)],
                values[static_cast<std::size_t>(index[k] - 1)])
          << n;
  }
  // Ordered and reversed input of many elements stays within the stack.
  VI ascending(200000);
  for (std::size_t k = 0; k < ascending.size(); ++k) ascending[k] = static_cast<int32_t>(k);
  VI index(ascending.size());
  SORT_I(ascending, static_cast<int32_t>(ascending.size()), index);
  EXPECT_FALSE(Err_Numerics);
  EXPECT_TRUE(std::is_sorted(index.begin(), index.end()));
  // Reversed input costs this partition scheme quadratic time, so a shorter
  // list serves.
  VI reversed(5000), rindex(5000);
  for (std::size_t k = 0; k < reversed.size(); ++k) reversed[k] = static_cast<int32_t>(reversed.size() - k);
  SORT_I(reversed, static_cast<int32_t>(reversed.size()), rindex);
  EXPECT_FALSE(Err_Numerics);
  for (std::size_t k = 0; k < rindex.size(); ++k)
    ASSERT_EQ(rindex[k], static_cast<int32_t>(rindex.size() - k));
}

TEST(IndexSort, NaNValuesKeepAPermutation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const VR values{3, nan, 1, 8, nan, 2, 9, 0, nan, 4, 5, nan};
  VI index = Sorted_Index_R(values);
  std::sort(index.begin(), index.end());
  for (std::size_t k = 0; k < index.size(); ++k) EXPECT_EQ(index[k], static_cast<int32_t>(k + 1));
}

// Long lists are sorted on the threads; the order of their equal values is
// the one the sort gave on one thread before (the FNV-1a hashes of those
// permutations), on any count of threads: few and many distinct values,
// nearly all distinct, and every 97th not a number.
TEST(IndexSort, LongListsKeepTheirTieOrderOnEveryThreadCount) {
  struct Case {
    int32_t n, kinds;
    uint64_t hash;
  };
  const Case cases[] = {{40000, 5, 0x124fa890f023761fULL},  {40000, 300, 0xda57a8c06988add9ULL},
                        {40000, 0, 0xc14afa74f1d9ece5ULL},  {40000, -1, 0x60bc5f51f8e8bb5dULL},
                        {100000, 5, 0x1a5dcc493f9c989bULL}, {100000, 300, 0x3ce98888385b86b3ULL},
                        {100000, 0, 0x4f12fd5d1b3e0b1dULL}, {100000, -1, 0xea8e5fe321d7c985ULL}};
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    for (const Case& c : cases) {
      VR values(static_cast<std::size_t>(c.n));
      uint32_t state = 12345u + static_cast<uint32_t>(c.n + c.kinds);
      for (auto& v : values) {
        state = state * 1664525u + 1013904223u;
        v = c.kinds > 0 ? static_cast<float>((state >> 8) % static_cast<uint32_t>(c.kinds)) * 0.25f
                        : static_cast<float>(state >> 8);
        if (c.kinds < 0 && state % 97 == 0) v = std::numeric_limits<float>::quiet_NaN();
      }
      uint64_t hash = 1469598103934665603ULL;
      for (const int32_t k : Sorted_Index_R(values)) {
        hash ^= static_cast<uint32_t>(k);
        hash *= 1099511628211ULL;
      }
      EXPECT_EQ(hash, c.hash) << c.n << " values of " << c.kinds << " kinds on " << threads << " threads";
    }
  }
  vdl::threads::Set_Thread_Count(0);
}

TEST(SortStrings, ByteOrderOfPaddedTexts) {
  VS t{"b", "a", "c", "a", "B"};
  Sort_Strings(t);
  EXPECT_EQ(t, (VS{"B", "a", "a", "b", "c"}));
  // Blanks before digits before capitals before small letters; a missing
  // trailing blank compares as a blank, so a tab sorts before it.
  VS u{"ab", "a1", "a", "aB", "a b", "a\t", "A"};
  Sort_Strings(u);
  EXPECT_EQ(u, (VS{"A", "a\t", "a", "a b", "a1", "aB", "ab"}));
  VS empty;
  Sort_Strings(empty);
  VS one{"z"};
  Sort_Strings(one);
  EXPECT_EQ(one, (VS{"z"}));
}

TEST(SortStrings, OrderedInputOfManyTextsDoesNotRecurseDeeply) {
  VS t;
  for (int k = 0; k < 200000; ++k) {
    std::string s(6, '0');
    int v = k;
    for (int d = 5; d >= 0; --d, v /= 10) s[static_cast<std::size_t>(d)] = static_cast<char>('0' + v % 10);
    t.push_back(s);
  }
  VS expected = t;
  Sort_Strings(t);
  EXPECT_EQ(t, expected);
  std::reverse(t.begin(), t.end());
  Sort_Strings(t);
  EXPECT_EQ(t, expected);
  VS same(100000, "x");
  Sort_Strings(same);
  EXPECT_EQ(same, VS(100000, "x"));
  // Median-of-three cases: every arrangement of three and four texts.
  VS perm{"a", "b", "c", "d"};
  do {
    for (std::size_t n : {3u, 4u}) {
      VS part(perm.begin(), perm.begin() + static_cast<std::ptrdiff_t>(n));
      VS e = part;
      std::sort(e.begin(), e.end());
      Sort_Strings(part);
      EXPECT_EQ(part, e);
    }
  } while (std::next_permutation(perm.begin(), perm.end()));
}

TEST(SplitStringsAtPivot, MarkerAndArrangement) {
  struct Case {
    VS in, out;
    int32_t marker;
  };
  const Case cases[] = {
      {{"m", "a", "z", "b"}, {"b", "a", "z", "m"}, 3},
      {{"q", "q", "q"}, {"q", "q", "q"}, 3},
      {{"q", "q"}, {"q", "q"}, 2},
      {{"k"}, {"k"}, 2},
      {{"a", "b", "c"}, {"a", "b", "c"}, 2},
      {{"c", "b", "a"}, {"a", "b", "c"}, 3},
  };
  for (const auto& c : cases) {
    VS t = c.in;
    int32_t marker = 0;
    Split_Strings_At_Pivot(t, marker);
    EXPECT_EQ(t, c.out) << c.in[0];
    EXPECT_EQ(marker, c.marker) << c.in[0];
  }
}

TEST(SortByCounting, StableByKeyOverWholeKeyRange) {
  VI out(4, 0);
  Sort_By_Counting_I(VI{3, 1, 3, 2}, 4, VI{1, 2, 3, 4}, out);
  EXPECT_EQ(out, (VI{2, 4, 1, 3}));
  // Equal keys keep their order from order_in; negative keys work.
  Sort_By_Counting_I(VI{-5, 0, -5, 7}, 4, VI{3, 4, 1, 2}, out);
  EXPECT_EQ(out, (VI{3, 1, 2, 4}));
  // Only some positions named; the key range still covers all of keys.
  VI two(2, 0);
  Sort_By_Counting_I(VI{100, -100, 4, 2}, 2, VI{3, 4}, two);
  EXPECT_EQ(two, (VI{4, 3}));
  // A key range far wider than the list gives the same stable order.
  Sort_By_Counting_I(VI{INT32_MAX, INT32_MIN, 0, INT32_MIN}, 4, VI{1, 2, 3, 4}, out);
  EXPECT_EQ(out, (VI{2, 4, 3, 1}));
  // Empty keys or an index outside keys: nothing written.
  VI untouched{9, 9};
  Sort_By_Counting_I(VI{}, 2, VI{1, 2}, untouched);
  Sort_By_Counting_I(VI{1, 2}, 2, VI{1, 3}, untouched);
  EXPECT_EQ(untouched, (VI{9, 9}));
}

}  // namespace
}  // namespace vdl::numerics
