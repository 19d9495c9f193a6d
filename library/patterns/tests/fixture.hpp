#pragma once
// Fixture files of the pattern tests: the data directory, expected points
// (".xy": x y; ".expect": a count line, then x y variance), and scratch files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/patterns/pattern.hpp"

namespace fixture {

inline std::string Data(const std::string& name) { return std::string(QS_TEST_DATA) + "/" + name; }

struct Expected {
  int n = -1;  // from the count line of an ".expect" file
  double x_min = 0, x_max = 0, step = 0;
  std::vector<double> x, y, var;
};

inline Expected Load(const std::string& name) {
  std::ifstream in(Data(name));
  Expected e;
  std::string line;
  const bool full = name.size() > 7 && name.substr(name.size() - 7) == ".expect";
  bool counted = !full;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (!counted) {
      s >> e.n >> e.x_min >> e.x_max >> e.step;
      counted = true;
      continue;
    }
    double a = 0, b = 0, c = 0;
    s >> a >> b;
    if (full) s >> c;
    e.x.push_back(a);
    e.y.push_back(b);
    e.var.push_back(c);
  }
  return e;
}

inline void Expect_Near(double got, double want, double rel, const std::string& what) {
  EXPECT_NEAR(got, want, rel * std::max(1.0, std::abs(want))) << what;
}

// Compares the pattern with the expected points (variances only when the
// file gives them).
inline void Compare(const vdl::patterns::Diffraction_Pattern& p, const std::string& expected_file,
                    double rel = 2e-6) {
  const Expected e = Load(expected_file);
  ASSERT_EQ(static_cast<std::size_t>(p.n_points), e.x.size()) << expected_file;
  ASSERT_EQ(p.x.size(), e.x.size());
  ASSERT_EQ(p.y.size(), e.x.size());
  ASSERT_EQ(p.sigma.size(), e.x.size());
  for (std::size_t i = 0; i < e.x.size(); ++i) {
    const std::string at = expected_file + " point " + std::to_string(i + 1);
    Expect_Near(p.x[i], e.x[i], rel, at + " x");
    Expect_Near(p.y[i], e.y[i], rel, at + " y");
    if (e.n >= 0) Expect_Near(p.sigma[i], e.var[i], rel, at + " variance");
  }
  if (e.n >= 0) {
    Expect_Near(p.x_min, e.x_min, rel, expected_file + " x_min");
    Expect_Near(p.x_max, e.x_max, rel, expected_file + " x_max");
  }
}

// A scratch directory of the test, removed with its files.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    dir = std::filesystem::temp_directory_path() /
          ("qs_patterns_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string File(const std::string& name, const std::string& text = std::string()) const {
    const auto path = (dir / name).string();
    if (!text.empty()) std::ofstream(path) << text;
    return path;
  }
};

inline std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace fixture
