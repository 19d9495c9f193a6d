#pragma once
// Reads the whitespace-separated reference files in tests/data, written by
// tools/numerics/make_fixtures.py: a keyword opens each record, numbers follow.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace vdl::numerics::testing {

struct Tokens {
  std::ifstream in;
  explicit Tokens(const std::string& name) : in(std::string(QS_TEST_DATA) + "/" + name) {
    // The first line names the script and oracle that wrote the file.
    if (in.peek() == '#') in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  bool Next_Word(std::string& w) { return static_cast<bool>(in >> w); }
  double Number() {
    double v = 0.0;
    in >> v;
    EXPECT_TRUE(in) << "fixture truncated";
    return v;
  }
  int Count() { return static_cast<int>(Number()); }
  std::vector<double> Numbers(int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = Number();
    return v;
  }
};

}  // namespace vdl::numerics::testing
