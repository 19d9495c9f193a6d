// Every engine against transforms computed once by FFTW and by numpy.fft
// (tools/fft/fftw_oracle.cpp and tools/fft/numpy_reference.py), each with
// the engine's own sign and scaling convention.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/fft/fft_3d.hpp"
#include "vdl/fft/fft_complex.hpp"
#include "vdl/fft/fft_mixed.hpp"

namespace {

using vdl::fft::Complex;

struct Reference_Case {
  std::string engine;
  int direction = 0;
  std::vector<int32_t> extents;
  std::vector<Complex> input, expected;
};

// A case is a header line (engine, direction, rank, then the extents) followed by one row per
// point holding input and expected value as two real and imaginary pairs. Extents 4 and 3 mean 12
// rows. A file that cannot be opened gives no cases, which the count check in the test catches.
std::vector<Reference_Case> Read_Cases(const std::string& file) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + file);
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) continue;  // the line naming the generator
    std::istringstream header(line);
    Reference_Case c;
    std::size_t rank = 0;
    header >> c.engine >> c.direction >> rank;
    std::size_t n = 1;
    c.extents.resize(rank);
    for (auto& e : c.extents) {
      header >> e;
      n *= static_cast<std::size_t>(e);
    }
    // The count is tested before getline, so the header of the next case is not swallowed.
    for (std::size_t i = 0; i < n && std::getline(in, line); ++i) {
      std::istringstream row(line);
      float a, b, x, y;
      row >> a >> b >> x >> y;
      c.input.emplace_back(a, b);
      c.expected.emplace_back(x, y);
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

std::vector<Complex> Transform_Case(const Reference_Case& c) {
  std::vector<Complex> y = c.input;
  // An engine name that matches no branch leaves -1 here and fails the status check below.
  int32_t status = -1;
  if (c.engine == "split") {
    status = vdl::fft::FFT_Complex(y, c.direction == 1 ? "INV" : "");
  } else if (c.engine == "grid") {
    status = vdl::fft::FFT_3D(y.data(), c.extents[0], c.extents[1], c.extents[2], c.direction);
  } else if (c.engine == "mixed") {
    y = vdl::fft::FFT_Array(c.input, c.extents, {}, c.direction == 1);
    status = vdl::fft::FFT_Array_Status;
  }
  EXPECT_EQ(status, 0);
  return y;
}

class ReferenceTransforms : public testing::TestWithParam<const char*> {};

TEST_P(ReferenceTransforms, EveryEngineAgreesWithTheOracle) {
  const std::vector<Reference_Case> cases = Read_Cases(GetParam());
  ASSERT_GE(cases.size(), 7u);
  for (const Reference_Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.engine << " " << c.direction << " of " << c.input.size()
                                    << " points");
    // With no input the element loop would compare nothing and the case would pass.
    ASSERT_FALSE(c.input.empty());
    const std::vector<Complex> y = Transform_Case(c);
    // The tolerance follows the largest expected value: a peak of 100 allows an error of about
    // 0.001. The small constant keeps the limit above zero when the expected values are all zero.
    double scale = 0;  // largest expected magnitude
    for (const Complex& v : c.expected) scale = std::max(scale, double(std::abs(v)));
    for (std::size_t i = 0; i < y.size(); ++i)
      ASSERT_LT(std::abs(y[i] - c.expected[i]), 1e-5 * scale + 1e-6) << "element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Oracles, ReferenceTransforms,
                         testing::Values("fftw_reference.txt", "numpy_reference.txt"));

}  // namespace
