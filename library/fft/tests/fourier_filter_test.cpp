// The low-pass filter of a real sequence against numpy (tools/fft/
// fourier_filter_reference.py), its lengths and its refusal of a buffer too
// small for the padded length.
#include "vdl/fft/fourier_filter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vdl::fft;

struct Filter_Case {
  int32_t n = 0;
  float a = 0.0f;
  std::vector<float> input;
  std::vector<double> expect;
};

// A case is a head line (a word, n, a), n input lines, a second head line (a word, m) and m
// expected values. Both loops test their count before reading, so they stop without consuming the
// line that follows.
std::vector<Filter_Case> Read_Cases() {
  std::ifstream in(QS_TEST_DATA "/fourier_filter.txt");
  std::vector<Filter_Case> cases;
  std::string line;
  std::getline(in, line);  // the fixture's header
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string word;
    Filter_Case c;
    head >> word >> c.n >> c.a;
    for (int32_t i = 0; i < c.n && std::getline(in, line); ++i) c.input.push_back(std::stof(line));
    std::getline(in, line);
    std::istringstream e(line);
    std::size_t m = 0;
    e >> word >> m;
    for (std::size_t i = 0; i < m && std::getline(in, line); ++i) c.expect.push_back(std::stod(line));
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(Fourier_Filter, EqualsTheNumpyReference) {
  const std::vector<Filter_Case> cases = Read_Cases();
  ASSERT_EQ(cases.size(), 6u);
  for (const Filter_Case& c : cases) {
    const int64_t b = Fourier_Filter_Length(c.n, c.a);
    ASSERT_EQ(static_cast<std::size_t>(b / 2), c.expect.size()) << c.n;
    // The buffer has three floats more than the padded length, and everything past the input
    // starts as 7. The filter therefore has to clear the padding itself, and a write just past b
    // shows up in the last check.
    std::vector<float> buffer(static_cast<std::size_t>(b) + 3, 7.0f);
    std::copy(c.input.begin(), c.input.end(), buffer.begin());
    ASSERT_EQ(Fourier_Filter(buffer, c.n, c.a), 0);
    double top = 0.0;
    for (double v : c.expect) top = std::max(top, std::abs(v));
    // The tolerance scales with the largest expected value: a peak of 10 allows 0.0002.
    for (std::size_t j = 0; j < c.expect.size(); ++j)
      ASSERT_NEAR(buffer[j], c.expect[j], 2e-5 * top) << "n " << c.n << " a " << c.a << " point " << j;
    for (std::size_t j = c.expect.size(); j < static_cast<std::size_t>(b); ++j) ASSERT_EQ(buffer[j], 0.0f);
    EXPECT_EQ(buffer[static_cast<std::size_t>(b)], 7.0f);  // beyond b untouched
  }
}

TEST(Fourier_Filter, LengthsAndCapacity) {
  EXPECT_EQ(Fourier_Filter_Length(100, 10.0f), 128);
  EXPECT_EQ(Fourier_Filter_Length(112, 8.0f), 128);
  EXPECT_EQ(Fourier_Filter_Length(0, 0.0f), 2);
  // 100 floats hold the input but not the padded 128, so the call must return 1 and leave the data
  // as it was.
  std::vector<float> small(100, 1.0f);
  EXPECT_EQ(Fourier_Filter(small, 100, 10.0f), 1);
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](float v) { return v == 1.0f; }));
  // 128 floats are enough for a = 10, so here the 1 comes from a being negative or NaN.
  std::vector<float> room(128, 1.0f);
  EXPECT_EQ(Fourier_Filter(room, 100, -1.0f), 1);
  EXPECT_EQ(Fourier_Filter(room, 100, NAN), 1);
}

}  // namespace
