#pragma once
// Compares the lines a writer wrote with a golden file: a snapshot of the
// library's own output whose first line says so. With QS_WRITE_GOLDEN set
// the file is rewritten from the lines instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

inline constexpr const char* Snapshot_Header =
    "# Snapshot written by the library itself (QS_WRITE_GOLDEN=1 rewrites it), not an oracle result.";

inline void Expect_Golden_Listing(const std::vector<std::string>& lines, const std::string& path) {
  if (std::getenv("QS_WRITE_GOLDEN")) {
    std::ofstream out(path);
    out << Snapshot_Header << "\n";
    for (const auto& l : lines) out << l << "\n";
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, Snapshot_Header) << path;
  std::vector<std::string> expected;
  for (std::string s; std::getline(in, s);) expected.push_back(s);
  ASSERT_EQ(lines.size(), expected.size()) << path;
  for (std::size_t k = 0; k < lines.size(); ++k)
    EXPECT_EQ(lines[k], expected[k]) << path << " line " << k + 1;
}

}  // namespace fixture
