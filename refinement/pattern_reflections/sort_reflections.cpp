#include "qd/pattern_reflections/sort_reflections.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace qd::pattern_reflections {
namespace {

// Block entry k (from 1) of array a at pattern p receives the entry idx[k-1].
template <typename T>
void Permute(Run_Array<T>& a, int32_t first, const std::vector<int32_t>& idx, int32_t p) {
  if (!a.Allocated()) return;
  T* const block = &a(first, p);
  const std::vector<T> work(block, block + idx.size());
  for (std::size_t k = 0; k < idx.size(); ++k) block[k] = work[static_cast<std::size_t>(idx[k] - 1)];
}

// The places (from 0) of finite keys in the stable order of the keys: a
// sort by radix, byte by byte from the lowest, of numbers that order as
// the keys do (a zero of either sign the same).
std::vector<int32_t> Stable_Order(const std::vector<float>& keys) {
  const std::size_t m = keys.size();
  std::vector<uint32_t> codes(m);
  for (std::size_t i = 0; i < m; ++i) {
    const uint32_t bits = std::bit_cast<uint32_t>(keys[i] == 0.0f ? 0.0f : keys[i]);
    codes[i] = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  }
  std::vector<int32_t> order(m), next(m);
  std::iota(order.begin(), order.end(), 0);
  for (int32_t shift = 0; shift < 32; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const uint32_t c : codes) ++start[((c >> shift) & 0xFFu) + 1];
    // A byte that every key shares moves nothing.
    if (std::find(start.begin(), start.end(), m) != start.end()) continue;
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const int32_t i : order) next[start[(codes[static_cast<std::size_t>(i)] >> shift) & 0xFFu]++] = i;
    order.swap(next);
  }
  return order;
}

}  // namespace

void Sort_Reflections(int32_t pattern, int32_t passes, int32_t phase) {
  int32_t start = 0, m = 0;
  if (phase == 1000) {
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q) m += Phase_Pat(q, pattern).Nrefl_Phase;
  } else {
    for (int32_t q = 1; q < phase; ++q) start += Phase_Pat(q, pattern).Nrefl_Phase;
    m = Phase_Pat(phase, pattern).Nrefl_Phase;
  }
  if (m < 1 || passes < 1) return;
  const int32_t first = start + 1;
  std::vector<int32_t> idx(static_cast<std::size_t>(m));
  std::iota(idx.begin(), idx.end(), 1);
  const auto x = [&](int32_t k) {
    return Arr.REFS(first + idx[static_cast<std::size_t>(k - 1)] - 1, 2, pattern);
  };
  // Passes of exchanges of neighbours out of order (an entry that is not a
  // number or infinite counts as out of order). On finite positions they
  // end in the stable order of the positions after at most (m + 1) / 2
  // passes: with room for them that order is formed directly.
  const auto key = [&](int32_t i) { return Arr.REFS(first + i - 1, 2, pattern); };
  bool finite = true;
  for (int32_t i = 1; i <= m && finite; ++i) finite = std::isfinite(key(i));
  if (finite && passes >= (m + 1) / 2) {
    std::vector<float> keys(static_cast<std::size_t>(m));
    for (int32_t i = 1; i <= m; ++i) keys[static_cast<std::size_t>(i - 1)] = key(i);
    const std::vector<int32_t> order = Stable_Order(keys);
    for (int32_t k = 0; k < m; ++k) idx[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(k)] + 1;
    passes = 0;
  }
  for (int32_t pass = 0; pass < passes; ++pass) {
    bool swapped = false;
    for (int32_t begin : {1, 2}) {
      for (int32_t k = begin; k <= m - 1; k += 2) {
        if (!(x(k + 1) - x(k) >= 0.0f)) {
          std::swap(idx[static_cast<std::size_t>(k - 1)], idx[static_cast<std::size_t>(k)]);
          swapped = true;
        }
      }
    }
    if (!swapped) break;
  }

  // Entries already in order stay where they are.
  bool moved = false;
  for (int32_t k = 0; k < m && !moved; ++k) moved = idx[static_cast<std::size_t>(k)] != k + 1;
  if (!moved) return;
  Permute(Arr.IREFS, first, idx, pattern);
  for (int32_t c = 1; c <= 6; ++c) {
    float* const block = &Arr.REFS(first, c, pattern);
    const std::vector<float> work(block, block + m);
    for (int32_t k = 0; k < m; ++k)
      block[k] = work[static_cast<std::size_t>(idx[static_cast<std::size_t>(k)] - 1)];
  }
  Permute(Arr.MLT, first, idx, pattern);
  Permute(Arr.IHKL, first, idx, pattern);
  Permute(Arr.ICOD, first, idx, pattern);
  Permute(Arr.GAM, first, idx, pattern);
  // The widths and special-reflection marks belong to their entries whatever
  // the profile.
  Permute(Arr.HALFL, first, idx, pattern);
  Permute(Arr.HALFG, first, idx, pattern);
  Permute(Arr.SPEC_REF, first, idx, pattern);
  // The instrumental terms of a resolution file go with their reflections
  // whatever the profile: every profile adds GGI to its Gaussian width.
  const Pcr_Pattern& pc = Pcr_Pat(pattern);
  if (pc.IRESO != 0) {
    Permute(Arr.CCI, first, idx, pattern);
    Permute(Arr.GGI, first, idx, pattern);
    if (pc.IXUNIT == 1 && pc.IRESO == 5) {
      Permute(Arr.ALFI, first, idx, pattern);
      Permute(Arr.BETI, first, idx, pattern);
    } else {
      Permute(Arr.SL_I, first, idx, pattern);
      Permute(Arr.DL_I, first, idx, pattern);
    }
  }
  Permute(Arr.FF, first, idx, pattern);
  Permute(Arr.CORR, first, idx, pattern);
  Permute(Arr.ASFA, first, idx, pattern);
  Permute(Arr.BSFA, first, idx, pattern);
}

}  // namespace qd::pattern_reflections
