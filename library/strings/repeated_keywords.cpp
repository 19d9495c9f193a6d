// Keywords that may stand once, found twice.
#include "vdl/strings/repeated_keywords.hpp"

#include <map>

namespace vdl::strings {

std::string Repeated_Keyword(std::string_view file, std::span<const std::string> lines,
                             const Once_Keywords& once, int first_line) {
  std::map<std::string, int> in_file, in_part;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = first_line + static_cast<int>(i);
    const bool opens = once.opens_part && once.opens_part(lines[i]);
    if (opens) in_part.clear();
    const std::string key = once.key(lines[i]);
    if (key.empty()) continue;
    std::map<std::string, int>& seen = opens ? in_file : in_part;
    const auto [at, added] = seen.emplace(key, number);
    if (!added) return Twice_Message(file, key, at->second, number);
  }
  return {};
}

std::string Twice_Message(std::string_view file, std::string_view key, int first, int second) {
  return " => " + std::string(file) + ", line " + std::to_string(second) + ": " + std::string(key) +
         " stands twice (line " + std::to_string(first) + " gives it already); it may stand once";
}

}  // namespace vdl::strings
