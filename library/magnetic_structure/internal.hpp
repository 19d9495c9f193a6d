#pragma once
// Text helpers shared by the readers and writers of the module; not
// interface.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/common/text.hpp"

namespace vdl::magnetic_structure::detail {

// The text without its leading blanks, cut to length, trailing blanks
// dropped.
inline std::string Left_Adjusted(std::string_view text, std::size_t length = std::string::npos) {
  const std::size_t k = text.find_first_not_of(' ');
  if (k == std::string_view::npos) return {};
  return ::vdl::Fit(text.substr(k), length);
}

// Characters from the 1-based column on (blank past the end).
inline std::string_view From_Column(std::string_view text, std::size_t column) {
  return column - 1 < text.size() ? text.substr(column - 1) : std::string_view{};
}

// Columns first to last (1-based, inclusive), trailing blanks dropped.
inline std::string Columns(std::string_view text, std::size_t first, std::size_t last) {
  if (first - 1 >= text.size() || last < first) return {};
  return std::string(::vdl::Used(text.substr(first - 1, last - first + 1)));
}

inline bool Starts_With(std::string_view text, std::string_view key) {
  return text.substr(0, key.size()) == key;
}
inline bool Contains(std::string_view text, std::string_view key) {
  return text.find(key) != std::string_view::npos;
}

// Each component into [0, 1).
template <typename Vec>
Vec Reduce_Mod1(const Vec& v) {
  Vec r{};
  for (std::size_t i = 0; i < 3; ++i) {
    const float y = v[i] + 10.0f;
    r[i] = y - std::floor(y);
  }
  return r;
}

// A number right-aligned in width columns, as the I edit writes it.
std::string Int_Text(int32_t value, int width);

}  // namespace vdl::magnetic_structure::detail
