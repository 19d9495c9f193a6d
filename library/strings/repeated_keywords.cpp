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
    if (!added)
      return " => " + std::string(file) + ", line " + std::to_string(number) + ": " + key +
             " stands twice (line " + std::to_string(at->second) + " gives it already); it may stand once";
  }
  return {};
}

}  // namespace vdl::strings
