/*
 * Tests the mixed-radix transform from its factor lists up to arrays of rank 7. Results are
 * compared with direct transforms carrying the same scale, 1/sqrt of the product of the
 * transformed extents, in which forward followed by inverse restores the input. Calls of FFT_Array
 * leave their status in a global, so the tests read it before the next call replaces it.
 */
#include "vdl/fft/fft_mixed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vdl/fft/tests/dft_reference.hpp"

namespace {

using fft_test::Direct_DFT;
using fft_test::Max_Difference;
using fft_test::Signal;
using vdl::fft::Complex;

TEST(MixedRadix, FactorListPutsSquaresAroundTheSquareFreeMiddle) {
  struct Case {
    int32_t n;
    std::vector<int32_t> factors;
  };
  // The cases take both ways of building the middle: 64 leaves a rest of 4, kept whole as 4, 4, 4,
  // while 8 is split as 2, 2, 2 around its square 4.
  for (const Case& c :
       {Case{16, {4, 4}}, Case{12, {2, 3, 2}}, Case{2, {2}}, Case{8, {2, 2, 2}}, Case{45, {3, 5, 3}},
        Case{7, {7}}, Case{48, {4, 3, 4}}, Case{64, {4, 4, 4}}, Case{360, {3, 2, 2, 5, 2, 3}}, Case{1, {}}}) {
    EXPECT_EQ(vdl::fft::Mixed_Radix_Factors(c.n), c.factors) << c.n;
  }
}

// Lengths covering every pass: 2, 3, 4, 5, general odd factors (one, two
// different, squared), square and square-free permutations.
const std::vector<int32_t> Lengths{1,  2,  3,  4,   5,   7,   8,   12,   16,   30,  45,
                                   48, 64, 97, 121, 143, 210, 360, 1000, 1024, 1009};

TEST(MixedRadix, OneDimensionMatchesDirectTransformAndRoundTrips) {
  for (int32_t n : Lengths) {
    SCOPED_TRACE(n);
    // Single-precision rounding grows with the length (a prime length is
    // one general pass of n terms per point).
    const double tolerance = 1e-5 + 2e-6 * std::sqrt(n);
    const std::vector<Complex> x = Signal(n);
    const std::vector<int32_t> ext{n};
    const std::vector<Complex> forward = vdl::fft::FFT_Array(x, ext);
    ASSERT_EQ(vdl::fft::FFT_Array_Status, 0);
    EXPECT_LT(Max_Difference(forward, Direct_DFT(x, n, 1, -1, 1.0 / std::sqrt(n))), tolerance);
    const std::vector<Complex> inverse = vdl::fft::FFT_Array(x, ext, {}, true);
    EXPECT_LT(Max_Difference(inverse, Direct_DFT(x, n, 1, +1, 1.0 / std::sqrt(n))), tolerance);
    const std::vector<Complex> back = vdl::fft::FFT_Array(forward, ext, {}, true);
    EXPECT_LT(Max_Difference(back, x), tolerance);
  }
}

// An impulse at j = 1 shows sign and scale directly: forward gives 0.5 exp(-2 pi i k / 4), that is
// 0.5, -0.5i, -0.5, 0.5i, and the inverse gives the conjugates.
TEST(MixedRadix, LengthFourConventions) {
  const std::vector<int32_t> ext{4};
  const std::vector<Complex> impulse{0, 1, 0, 0};
  const std::vector<Complex> f = vdl::fft::FFT_Array(impulse, ext);
  const std::vector<Complex> i = vdl::fft::FFT_Array(impulse, ext, {}, true);
  const std::vector<Complex> ef{{0.5f, 0}, {0, -0.5f}, {-0.5f, 0}, {0, 0.5f}};
  EXPECT_LT(Max_Difference(f, ef), 1e-7);
  const std::vector<Complex> ei{{0.5f, 0}, {0, 0.5f}, {-0.5f, 0}, {0, -0.5f}};
  EXPECT_LT(Max_Difference(i, ei), 1e-7);
}

// Direct transform along the listed (1-based) dimensions of a column-major
// array, scaled by 1/sqrt(product of their extents).
std::vector<Complex> Direct_Dims(std::vector<Complex> x, const std::vector<int32_t>& ext,
                                 const std::vector<int32_t>& dims, int sign) {
  double p = 1;
  for (int32_t a : dims) p *= ext[a - 1];
  bool first = true;
  for (int32_t a : dims) {
    int64_t inner = 1;
    // Dimension a has the product of the lower extents between neighbours: for 6 x 5 x 4 and a = 3
    // that is 30.
    for (int32_t b = 0; b < a - 1; ++b) inner *= ext[b];
    x = Direct_DFT(x, ext[a - 1], inner, sign, first ? 1.0 / std::sqrt(p) : 1.0);
    first = false;
  }
  return x;
}

TEST(MixedRadix, MultiDimensionalArraysAndChosenDimensions) {
  struct Case {
    std::vector<int32_t> extents;
    std::vector<int32_t> dims;  // empty: all
  };
  // The shapes reach both ways of batching lines: dimension 2 of 4 x 6 has 4 points below it,
  // fewer than a batch of 8, and dimension 2 of 16 x 36 has 16. Others include an extent of 1 and
  // dimensions listed in descending order.
  for (const Case& c : {Case{{4, 6}, {2}}, Case{{6, 5, 4}, {}}, Case{{4, 9, 8}, {}}, Case{{5, 12, 2}, {3, 2}},
                        Case{{2, 30}, {}}, Case{{16, 36}, {}}, Case{{3, 1, 10, 2}, {}},
                        Case{{2, 2, 2, 2, 2, 2, 3}, {7, 1}}}) {
    SCOPED_TRACE(testing::Message() << c.extents.size() << "-d, first extent " << c.extents[0]);
    int64_t total = 1;
    for (int32_t e : c.extents) total *= e;
    std::vector<int32_t> all;
    for (int32_t a = 1; a <= static_cast<int32_t>(c.extents.size()); ++a) all.push_back(a);
    const std::vector<int32_t>& dims = c.dims.empty() ? all : c.dims;
    const std::vector<Complex> x = Signal(total);
    std::vector<Complex> y;
    // An empty list must be left out here, not passed on: an empty span means that no dimension is
    // transformed.
    if (c.dims.empty())
      y = vdl::fft::FFT_Array(x, c.extents);
    else
      y = vdl::fft::FFT_Array(x, c.extents, std::span<const int32_t>(c.dims));
    ASSERT_EQ(vdl::fft::FFT_Array_Status, 0);
    EXPECT_LT(Max_Difference(y, Direct_Dims(x, c.extents, dims, -1)), 1e-5);
    const std::vector<Complex> back = vdl::fft::FFT_Array(y, c.extents, std::span<const int32_t>(dims), true);
    EXPECT_LT(Max_Difference(back, x), 1e-5);
  }
}

TEST(MixedRadix, StridedDataAndRefusedArguments) {
  const std::vector<int32_t> ext{6, 5};
  const std::vector<Complex> x = Signal(30);
  const std::vector<Complex> expected = vdl::fft::FFT_Array(x, ext);
  std::vector<Complex> big(90, Complex(3, 3));
  // With stride 3 the 30 elements occupy positions 0, 3, ..., 87, and the fill value between them
  // must survive.
  for (int t = 0; t < 30; ++t) big[3 * t] = x[t];
  ASSERT_EQ(vdl::fft::FFT_Mixed_Radix(big.data(), 3, 30, ext), 0);
  for (int t = 0; t < 30; ++t) {
    EXPECT_EQ(big[3 * t], expected[t]);
    EXPECT_EQ(big[3 * t + 2], Complex(3, 3));
  }

  std::vector<Complex> y = x;
  // Rank is 2, so dimensions 0 and 3 are out of range; 6 x 6 needs 36 elements where 30 are given.
  const std::vector<int32_t> bad_dim{3}, zero_dim{0}, negative{6, -5}, longer{6, 6};
  EXPECT_EQ(vdl::fft::FFT_Mixed_Radix(y, ext, std::span<const int32_t>(bad_dim)), 1);
  EXPECT_EQ(vdl::fft::FFT_Mixed_Radix(y, ext, std::span<const int32_t>(zero_dim)), 1);
  EXPECT_EQ(vdl::fft::FFT_Mixed_Radix(y, negative), 1);
  EXPECT_EQ(vdl::fft::FFT_Mixed_Radix(y, longer), 1);
  EXPECT_EQ(vdl::fft::FFT_Mixed_Radix(y.data(), 0, 30, ext), 1);
  EXPECT_EQ(y, x);

  // Here n divides the span both times (4 into 12, 5 into 20), but neither 12 nor 20 divides the
  // total of 30.
  EXPECT_EQ(vdl::fft::FFT_Mixed_Radix_Dim(y.data(), 1, 30, 4, 12, false), 1);
  EXPECT_EQ(vdl::fft::FFT_Mixed_Radix_Dim(y.data(), 1, 30, 5, 20, false), 1);
  EXPECT_EQ(y, x);

  // The extents multiply to 30, matching x, so the rank alone causes the refusal.
  const std::vector<int32_t> rank8{1, 1, 1, 1, 1, 1, 1, 30};
  EXPECT_EQ(vdl::fft::FFT_Array(x, rank8), x);
  EXPECT_EQ(vdl::fft::FFT_Array_Status, 1);
  const std::vector<int32_t> rank0;
  EXPECT_EQ(vdl::fft::FFT_Array(x, rank0), x);
  EXPECT_EQ(vdl::fft::FFT_Array_Status, 1);

  // A length-1 dimension only scales; an empty dimension list scales by 1.
  const std::vector<int32_t> one{1};
  const std::vector<Complex> single{{2, -3}};
  EXPECT_EQ(vdl::fft::FFT_Array(single, one), single);
  // The scale is exactly 1 for an empty list, which allows an exact comparison.
  EXPECT_EQ(vdl::fft::FFT_Array(x, ext, std::span<const int32_t>()), x);
}

}  // namespace
