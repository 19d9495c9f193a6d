#pragma once
// The module's constant table of the first 1000 primes in ascending order,
// 2, 3, 5, ... 7907, 7919. The library counts its entries from 1: entry k
// is Prime_Table[k-1], so entry 1000 (Prime_Table[999]) is 7919.
#include <array>
#include <cstdint>

namespace vdl::numerics {

inline constexpr int32_t Prime_Count = 1000;
extern const std::array<int32_t, Prime_Count> Prime_Table;

}  // namespace vdl::numerics
