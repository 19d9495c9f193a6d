#pragma once
// The lines of a written file's text, for the tests of the final output.
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace fixture
