#include "vdl/numerics/sorting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::numerics {

namespace {

// Ranges of at most this many elements minus one are sorted by insertion.
constexpr int32_t Insertion_Span = 7;
// Entries of the range stack (two per pending range).
constexpr int32_t Stack_Size = 50;

// The range stack of one index sort, in module storage as the routines have
// always kept it (neither sort is re-entrant).
std::array<int32_t, Stack_Size> Stack_I{};
std::array<int32_t, Stack_Size> Stack_R{};

// A value and its 1-based position: the index sorts move these pairs, so
// that each comparison reads its value beside the position.
template <class T>
struct Keyed {
  T value;
  int32_t at;
};

// Lists of at least this many elements are sorted on the threads (below
// 2^24 elements, where the range stack cannot fill): their ranges are
// split on the threads down to Range_Least elements, and those ranges
// sorted side by side.
constexpr int32_t Parallel_Least = 1 << 13;
constexpr int32_t Parallel_Most = 1 << 24;
constexpr int32_t Range_Least = 2048;

// Straight insertion of p[l..r] (1-based), each element moved down while
// the one before it is larger, but not below position floor.
template <class T>
void Insertion(std::span<Keyed<T>> p, int32_t l, int32_t r, int32_t floor) {
  for (int32_t j = l + 1; j <= r; ++j) {
    const Keyed<T> t = p[static_cast<std::size_t>(j - 1)];
    int32_t i = j - 1;
    for (; i >= floor; --i) {
      if (p[static_cast<std::size_t>(i - 1)].value <= t.value) break;
      p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i - 1)];
    }
    p[static_cast<std::size_t>(i)] = t;
  }
}

// One partition of p[l..r] (1-based, more than Insertion_Span elements)
// about the median of its first, middle and last: the parts left to sort
// are [l, first[0]] and [first[1], r].
template <class T>
std::array<int32_t, 2> Partition(std::span<Keyed<T>> p, int32_t l, int32_t r) {
  auto at = [&](int32_t q) -> Keyed<T>& { return p[static_cast<std::size_t>(q - 1)]; };
  const int32_t k = l + (r - l) / 2;  // (l + r) / 2 without overflow
  std::swap(at(k), at(l + 1));
  if (at(l + 1).value > at(r).value) std::swap(at(l + 1), at(r));
  if (at(l).value > at(r).value) std::swap(at(l), at(r));
  if (at(l + 1).value > at(l).value) std::swap(at(l + 1), at(l));
  const Keyed<T> t = at(l);
  const T v = t.value;
  int32_t i = l + 1, j = r;
  for (;;) {
    do ++i;
    while (at(i).value < v);
    do --j;
    while (at(j).value > v);
    if (j < i) break;
    std::swap(at(i), at(j));
  }
  at(l) = at(j);
  at(j) = t;
  return {j - 1, i};
}

// Quicksort of p[l..r] with median-of-three partitioning, straight
// insertion below 8 elements (down to position floor) and an explicit
// stack of pending ranges, the larger part always deferred; false when
// the stack is full.
template <class T>
bool Sort_Range(std::span<Keyed<T>> p, int32_t l, int32_t r, int32_t floor,
                std::array<int32_t, Stack_Size>& stack) {
  stack.fill(0);
  int32_t depth = 0;
  for (;;) {
    if (r - l < Insertion_Span) {
      Insertion(p, l, r, floor);
      if (depth == 0) return true;
      r = stack[static_cast<std::size_t>(depth - 1)];
      l = stack[static_cast<std::size_t>(depth - 2)];
      depth -= 2;
      continue;
    }
    const auto [j, i] = Partition(p, l, r);
    depth += 2;
    if (depth > Stack_Size) return false;
    if (r - i + 1 >= j + 1 - l) {
      stack[static_cast<std::size_t>(depth - 1)] = r;
      stack[static_cast<std::size_t>(depth - 2)] = i;
      r = j;
    } else {
      stack[static_cast<std::size_t>(depth - 1)] = j;
      stack[static_cast<std::size_t>(depth - 2)] = l;
      l = i;
    }
  }
}

// The sort of a long list on the threads. Each range is sorted by the steps
// the one-thread sort takes on it, whose result depends on the range
// alone: the elements before a range are never larger than those in it, so
// the insertion that stops at the range's first position stops where the
// insertion of the whole list would.
template <class T>
void Sort_On_Threads(std::span<Keyed<T>> p, int32_t n) {
  struct Range {
    int32_t l, r;
  };
  std::vector<Range> split{{1, n}}, ranges;
  while (!split.empty()) {
    std::vector<std::array<int32_t, 2>> cuts(split.size());
    vdl::threads::For_Chunks(static_cast<int32_t>(split.size()), [&](int32_t c) {
      const Range& g = split[static_cast<std::size_t>(c)];
      cuts[static_cast<std::size_t>(c)] = Partition(p, g.l, g.r);
    });
    std::vector<Range> next;
    for (std::size_t c = 0; c < split.size(); ++c)
      for (const Range part : {Range{split[c].l, cuts[c][0]}, Range{cuts[c][1], split[c].r}}) {
        if (part.r - part.l + 1 >= Range_Least)
          next.push_back(part);
        else if (part.r >= part.l)
          ranges.push_back(part);
      }
    split.swap(next);
  }
  vdl::threads::For_Chunks(static_cast<int32_t>(ranges.size()), [&](int32_t c) {
    const Range& g = ranges[static_cast<std::size_t>(c)];
    std::array<int32_t, Stack_Size> stack{};
    Sort_Range(p, g.l, g.r, g.l, stack);
  });
}

// True when a value is not a number: the parts of a partition are then not
// ordered, and only the sort of the whole list on one thread gives the
// permutation these sorts have always given.
template <class T>
bool Any_NaN(std::span<const Keyed<T>> p) {
  if constexpr (std::is_floating_point_v<T>) {
    bool nan = false;
    for (const Keyed<T>& k : p) nan |= std::isnan(k.value);
    return nan;
  } else {
    return false;
  }
}

// The index sort: values(index(1..n)) ascending, the order of equal values
// fixed by the steps of Sort_Range; a full range stack sets the error
// state and leaves index partly ordered.
template <class T>
void Index_Sort(std::span<const T> values, int32_t n, std::span<int32_t> index,
                std::array<int32_t, Stack_Size>& stack) {
  Init_Err_Numerics();
  if (n <= 0) return;
  const auto extent = std::min(values.size(), index.size());
  if (static_cast<std::size_t>(n) > extent) n = static_cast<int32_t>(extent);
  // Short lists, sorted again and again by some callers, stay off the heap.
  constexpr std::size_t Local = 256;
  std::array<Keyed<T>, Local> local;
  std::vector<Keyed<T>> heap;
  const auto count = static_cast<std::size_t>(n);
  if (count > Local) heap.resize(count);
  const std::span<Keyed<T>> p = count > Local ? std::span<Keyed<T>>(heap)
                                              : std::span<Keyed<T>>(local).first(count);
  for (std::size_t k = 0; k < count; ++k) p[k] = {values[k], static_cast<int32_t>(k + 1)};
  if (n >= Parallel_Least && n < Parallel_Most && !Any_NaN<T>(p))
    Sort_On_Threads(p, n);
  else if (!Sort_Range(p, 1, n, 1, stack))
    Set_Err_Numerics(" NSTACK too small in SORT");
  for (std::size_t k = 0; k < count; ++k) index[k] = p[k].at;
}

// Byte-by-byte comparison of two blank-padded texts as unsigned codes.
int Compare_Padded(const std::string& a, const std::string& b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned ca = k < a.size() ? static_cast<unsigned char>(a[k]) : 32u;
    const unsigned cb = k < b.size() ? static_cast<unsigned char>(b[k]) : 32u;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// One partition of texts around a copy of its first element; returns the
// 1-based first position of the upper part.
int32_t Split_At_First(std::span<std::string> texts) {
  const std::string pivot = texts[0];
  std::ptrdiff_t i = -1, j = static_cast<std::ptrdiff_t>(texts.size());
  for (;;) {
    do --j;
    while (Compare_Padded(texts[static_cast<std::size_t>(j)], pivot) > 0);
    do ++i;
    while (Compare_Padded(texts[static_cast<std::size_t>(i)], pivot) < 0);
    if (i < j)
      std::swap(texts[static_cast<std::size_t>(i)], texts[static_cast<std::size_t>(j)]);
    else
      break;
  }
  // i and j as 0-based positions: the 1-based marker is i+2 when they meet,
  // i+1 when they have crossed.
  return static_cast<int32_t>(i == j ? i + 2 : i + 1);
}

// Stable sort of order by key through four passes of byte counting, for key
// ranges too wide for one counter per key value.
void Radix_Order(std::span<const int32_t> keys, std::span<const int32_t> order_in,
                 std::span<int32_t> order_out) {
  std::vector<int32_t> from(order_in.begin(), order_in.end()), to(from.size());
  auto biased = [&](int32_t p) {
    return static_cast<uint32_t>(keys[static_cast<std::size_t>(p - 1)]) ^ 0x80000000u;
  };
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (int32_t p : from) ++start[((biased(p) >> shift) & 0xFFu) + 1];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (int32_t p : from) to[start[(biased(p) >> shift) & 0xFFu]++] = p;
    std::swap(from, to);
  }
  std::copy(from.begin(), from.end(), order_out.begin());
}

}  // namespace

void SORT_I(std::span<const int32_t> values, int32_t n, std::span<int32_t> index) {
  Index_Sort(values, n, index, Stack_I);
}

void SORT_R(std::span<const float> values, int32_t n, std::span<int32_t> index) {
  Index_Sort(values, n, index, Stack_R);
}

void Sort_Strings(std::span<std::string> texts) {
  // The smaller part is sorted by recursion and the larger one by the loop,
  // so the depth stays below log2 of the count. The pivot is the median of
  // the first, middle and last texts, moved to the front, so that ordered
  // input splits evenly instead of one text at a time; equal texts are
  // indistinguishable, so the sorted result does not depend on the pivot.
  while (texts.size() >= 2) {
    const std::size_t mid = texts.size() / 2, last = texts.size() - 1;
    const bool first_le_mid = Compare_Padded(texts[0], texts[mid]) <= 0;
    const bool mid_le_last = Compare_Padded(texts[mid], texts[last]) <= 0;
    const bool first_le_last = Compare_Padded(texts[0], texts[last]) <= 0;
    std::size_t median = 0;
    if (first_le_mid == mid_le_last)
      median = mid;
    else if (first_le_last != first_le_mid)
      median = last;
    if (median != 0) std::swap(texts[0], texts[median]);
    const auto m = static_cast<std::size_t>(Split_At_First(texts));
    std::span<std::string> lower = texts.first(m - 1);
    std::span<std::string> upper = texts.subspan(m - 1);
    if (lower.size() < upper.size()) {
      Sort_Strings(lower);
      texts = upper;
    } else {
      Sort_Strings(upper);
      texts = lower;
    }
  }
}

void Split_Strings_At_Pivot(std::span<std::string> texts, int32_t& marker) {
  marker = texts.empty() ? 1 : Split_At_First(texts);
}

void Sort_By_Counting_I(std::span<const int32_t> keys, int32_t n, std::span<const int32_t> order_in,
                        std::span<int32_t> order_out) {
  if (n <= 0 || keys.empty()) return;
  const std::size_t count = std::min({static_cast<std::size_t>(n), order_in.size(), order_out.size()});
  for (std::size_t i = 0; i < count; ++i)
    if (order_in[i] < 1 || static_cast<std::size_t>(order_in[i]) > keys.size()) return;
  const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
  const int64_t kmin = *lo;
  const int64_t range = static_cast<int64_t>(*hi) - kmin + 1;
  auto key_of = [&](int32_t p) { return keys[static_cast<std::size_t>(p - 1)]; };
  if (range > 4 * static_cast<int64_t>(count + keys.size()) + 65536) {
    Radix_Order(keys, order_in.first(count), order_out);
    return;
  }
  std::vector<int32_t> counter(static_cast<std::size_t>(range), 0);
  for (std::size_t i = 0; i < count; ++i) ++counter[static_cast<std::size_t>(key_of(order_in[i]) - kmin)];
  int32_t below = 0;
  for (auto& c : counter) {
    const int32_t here = c;
    c = below;
    below += here;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t p = order_in[i];
    const int32_t slot = ++counter[static_cast<std::size_t>(key_of(p) - kmin)];
    order_out[static_cast<std::size_t>(slot - 1)] = p;
  }
}

}  // namespace vdl::numerics
