/*
 * Strips blanks and tabs from both ends of a text and lowercases it bytewise, returning new
 * strings.
 */
#pragma once
// Text helpers the job readers share.
#include <cctype>
#include <string>
#include <string_view>

namespace orbilat::job::detail {

inline std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  // Both positions are inclusive: "  ab " gives 2 and 3, so length 2.
  return std::string(s.substr(b, e - b + 1));
}

inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace orbilat::job::detail
