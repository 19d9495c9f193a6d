#include "vdl/numerics/sorting.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "vdl/numerics/state.hpp"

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

// Quicksort of an index with median-of-three partitioning, straight
// insertion below 8 elements and an explicit stack of pending ranges, the
// larger part always deferred. Positions p are 1-based: index[p-1].
template <class T>
void Index_Sort(std::span<const T> values, int32_t n, std::span<int32_t> index,
                std::array<int32_t, Stack_Size>& stack) {
  Init_Err_Numerics();
  if (n <= 0) return;
  const auto extent = std::min(values.size(), index.size());
  if (static_cast<std::size_t>(n) > extent) n = static_cast<int32_t>(extent);
  auto at = [&](int32_t p) -> int32_t& { return index[static_cast<std::size_t>(p - 1)]; };
  auto value = [&](int32_t p) { return values[static_cast<std::size_t>(at(p) - 1)]; };

  for (int32_t k = 1; k <= n; ++k) at(k) = k;
  stack.fill(0);
  int32_t depth = 0;
  int32_t l = 1, r = n;
  for (;;) {
    if (r - l < Insertion_Span) {
      for (int32_t j = l + 1; j <= r; ++j) {
        const int32_t t = at(j);
        const T v = values[static_cast<std::size_t>(t - 1)];
        int32_t i = j - 1;
        for (; i >= 1; --i) {
          if (value(i) <= v) break;
          at(i + 1) = at(i);
        }
        at(i + 1) = t;
      }
      if (depth == 0) return;
      r = stack[static_cast<std::size_t>(depth - 1)];
      l = stack[static_cast<std::size_t>(depth - 2)];
      depth -= 2;
      continue;
    }
    const int32_t k = l + (r - l) / 2;  // (l + r) / 2 without overflow
    std::swap(at(k), at(l + 1));
    if (value(l + 1) > value(r)) std::swap(at(l + 1), at(r));
    if (value(l) > value(r)) std::swap(at(l), at(r));
    if (value(l + 1) > value(l)) std::swap(at(l + 1), at(l));
    const int32_t t = at(l);
    const T v = values[static_cast<std::size_t>(t - 1)];
    int32_t i = l + 1, j = r;
    for (;;) {
      do ++i;
      while (value(i) < v);
      do --j;
      while (value(j) > v);
      if (j < i) break;
      std::swap(at(i), at(j));
    }
    at(l) = at(j);
    at(j) = t;
    depth += 2;
    if (depth > Stack_Size) {
      Set_Err_Numerics(" NSTACK too small in SORT");
      return;
    }
    if (r - i + 1 >= j - l) {
      stack[static_cast<std::size_t>(depth - 1)] = r;
      stack[static_cast<std::size_t>(depth - 2)] = i;
      r = j - 1;
    } else {
      stack[static_cast<std::size_t>(depth - 1)] = j - 1;
      stack[static_cast<std::size_t>(depth - 2)] = l;
      l = i;
    }
  }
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
