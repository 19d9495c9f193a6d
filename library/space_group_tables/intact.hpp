#pragma once
// Comparison of a table's texts with their constants, for the builders that
// leave rows equal to their constants as they are. Tables are compared at
// every build, so the comparison is inline and reads each text once.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vdl::space_group_tables::detail {

template <typename T>
inline T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// True when s holds exactly the characters of c. Texts of up to 16
// characters (every text of the tables) are compared as two overlapping
// words.
inline bool Same(const std::string& s, std::string_view c) {
  const std::size_t n = c.size();
  if (s.size() != n) return false;
  const char* a = s.data();
  const char* b = c.data();
  if (n >= 8 && n <= 16)
    return Load<std::uint64_t>(a) == Load<std::uint64_t>(b) &&
           Load<std::uint64_t>(a + n - 8) == Load<std::uint64_t>(b + n - 8);
  if (n >= 4 && n < 8)
    return Load<std::uint32_t>(a) == Load<std::uint32_t>(b) &&
           Load<std::uint32_t>(a + n - 4) == Load<std::uint32_t>(b + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace vdl::space_group_tables::detail
