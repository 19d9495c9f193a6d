#pragma once
// The data lines of a test's fixture file: every line but the empty ones
// and the comments ("#": the header that names the script and oracle).
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

inline std::vector<std::string> Data_Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

}  // namespace fixture
