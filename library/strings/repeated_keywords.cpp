// Keywords that may stand once, found twice.
#include "vdl/strings/repeated_keywords.hpp"

#include <map>

namespace vdl::strings {

Keyword_Twice Keyword_Given_Twice(std::span<const std::string> lines, const Once_Keywords& once,
                                  int first_line) {
  std::map<std::string, int> in_file, in_part;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = first_line + static_cast<int>(i);
    const bool opens = once.opens_part && once.opens_part(lines[i]);
    if (opens) in_part.clear();
    std::string key = once.key(lines[i]);
    if (key.empty()) continue;
    std::map<std::string, int>& seen = opens ? in_file : in_part;
    // emplace copies key and keeps an entry that is already there, so at->second is the earlier
    // line and key is still whole to be moved out.
    const auto [at, added] = seen.emplace(key, number);
    if (!added) return {std::move(key), at->second, number};
  }
  return {};
}

std::string Repeated_Keyword(std::string_view file, std::span<const std::string> lines,
                             const Once_Keywords& once, int first_line) {
  const Keyword_Twice twice = Keyword_Given_Twice(lines, once, first_line);
  return twice.key.empty() ? std::string() : Twice_Message(file, twice.key, twice.first, twice.second);
}

std::string Twice_Reason(std::string_view key, int first) {
  return std::string(key) + " stands twice (line " + std::to_string(first) +
         " gives it already); it may stand once";
}

std::string Twice_Message(std::string_view file, std::string_view key, int first, int second) {
  return " => " + std::string(file) + ", line " + std::to_string(second) + ": " + Twice_Reason(key, first);
}

}  // namespace vdl::strings
