/*
 * Tests the power-of-two complex transform and the peak convolutions. The transform is compared
 * with a direct one, with hand-worked values and with itself on strided and copied data; its
 * forward direction is expected unscaled and its inverse scaled by 1/n. The convolutions are
 * compared with a circular sum written out in the test and with the known result for two
 * Gaussians, and their failure statuses are checked last.
 */
#include "vdl/fft/fft_complex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vdl/fft/tests/dft_reference.hpp"

namespace {

using fft_test::Direct_DFT;
using fft_test::Max_Difference;
using fft_test::Signal;
using vdl::fft::Complex;

TEST(FFTComplex, MatchesDirectTransformBothWays) {
  for (int32_t n : {2, 4, 8, 16, 32, 64, 128, 512, 1024}) {
    SCOPED_TRACE(n);
    const std::vector<Complex> x = Signal(n);
    std::vector<Complex> y = x;
    ASSERT_EQ(vdl::fft::FFT_Complex(y), 0);
    // The forward sums are unscaled, so the allowed error grows with n, to about 2e-3 at 1024. The
    // inverse is divided by n and keeps a fixed limit.
    EXPECT_LT(Max_Difference(y, Direct_DFT(x, n, 1, -1, 1.0)), 2e-6 * n);
    y = x;
    ASSERT_EQ(vdl::fft::FFT_Complex(y, "INV"), 0);
    EXPECT_LT(Max_Difference(y, Direct_DFT(x, n, 1, +1, 1.0 / n)), 2e-6);
  }
}

// The values also pin the forward scale: 1 + 2 = 3 and 1 - 2 = -1 with no factor 1/2.
TEST(FFTComplex, LengthTwoIsSumAndDifference) {
  std::vector<Complex> x{{1, 0}, {2, 0}};
  ASSERT_EQ(vdl::fft::FFT_Complex(x), 0);
  EXPECT_EQ(x[0], Complex(3, 0));
  EXPECT_EQ(x[1], Complex(-1, 0));
}

TEST(FFTComplex, LengthsOutsideThePowersOfTwoAreRefusedUntouched) {
  // Lengths 0 and 1 are refused as well, and so is 2097152 = 2^21, a power of two but twice the
  // largest length tested below.
  for (int32_t n : {0, 1, 3, 6, 12, 2097152}) {
    SCOPED_TRACE(n);
    const std::vector<Complex> x = Signal(n);
    std::vector<Complex> y = x;
    EXPECT_EQ(vdl::fft::FFT_Complex(y), 1);
    EXPECT_EQ(y, x);
    std::vector<Complex> copy;
    // Even when refused, the copying variant must fill its output with the input.
    EXPECT_EQ(vdl::fft::FFT_Complex_Copy(x, copy), 1);
    EXPECT_EQ(copy, x);
  }
}

TEST(FFTComplex, LargestLengthRoundTrips) {
  const std::vector<Complex> x = Signal(1048576);
  std::vector<Complex> y = x;
  ASSERT_EQ(vdl::fft::FFT_Complex(y), 0);
  ASSERT_EQ(vdl::fft::FFT_Complex(y, "INV"), 0);
  EXPECT_LT(Max_Difference(y, x), 2e-5);
}

TEST(FFTComplex, OnlyInvWithTrailingBlanksSelectsTheInverse) {
  const std::vector<Complex> x = Signal(16);
  std::vector<Complex> forward = x, inverse = x;
  ASSERT_EQ(vdl::fft::FFT_Complex(forward), 0);
  ASSERT_EQ(vdl::fft::FFT_Complex(inverse, "INV"), 0);
  struct Case {
    const char* option;
    bool inverse;
  };
  // Trailing blanks are ignored, but case and leading blanks count. An unknown option is no error:
  // it gives status 0 and the forward transform.
  for (const Case& c : {Case{"INV   ", true}, Case{"inv", false}, Case{" INV", false}, Case{"INVERSE", false},
                        Case{"", false}}) {
    SCOPED_TRACE(c.option);
    std::vector<Complex> y = x;
    ASSERT_EQ(vdl::fft::FFT_Complex(y, c.option), 0);
    EXPECT_EQ(y, c.inverse ? inverse : forward);
  }
}

TEST(FFTComplex, StridedSectionAndCopy) {
  const int32_t n = 32;
  const std::vector<Complex> x = Signal(n);
  std::vector<Complex> expected = x;
  ASSERT_EQ(vdl::fft::FFT_Complex(expected), 0);

  // Every third element of a larger array; the others stay as they were.
  std::vector<Complex> big(3 * n, Complex(7, 7));
  for (int32_t i = 0; i < n; ++i) big[3 * i] = x[i];
  ASSERT_EQ(vdl::fft::FFT_Complex(big.data(), n, 3), 0);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(big[3 * i], expected[i]);
    EXPECT_EQ(big[3 * i + 1], Complex(7, 7));
  }

  const std::vector<Complex> before = x;
  std::vector<Complex> copy;
  ASSERT_EQ(vdl::fft::FFT_Complex_Copy(x, copy), 0);
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(x, before);
}

float Gauss(float x, float sigma) { return std::exp(-0.5f * x * x / (sigma * sigma)) / (sigma * 2.5066283f); }

TEST(ConvolvePeaks, IsTheRotatedCircularConvolutionAveragedAndNormalised) {
  const int32_t n = 16;
  const vdl::fft::Sampling_Interval iv{n, -3.0f, 4.5f};
  // Both ends of the interval are sampled, so n points make n - 1 steps: 7.5 / 15 = 0.5 here.
  const float step = (iv.upper - iv.lower) / (n - 1);
  std::vector<float> pf{0.7f}, pg{1.3f};
  std::vector<float> calls;  // abscissae, f then g
  auto f = [&](float x, std::span<const float> p) {
    calls.push_back(x);
    return Gauss(x - 0.5f, p[0]);
  };
  auto g = [&](float x, std::span<const float> p) {
    // The negated abscissa marks a call of g, so the single list shows that f and g are called in
    // turn at each point.
    calls.push_back(-x);
    return 1.0f + Gauss(x, p[0]);
  };
  std::vector<float> result;
  ASSERT_EQ(vdl::fft::Convolve_Peaks(f, pf, g, pg, iv, result), 0);

  ASSERT_EQ(calls.size(), 2u * n);
  for (int32_t j = 0; j < n; ++j) {
    const float x = iv.lower + j * step;
    EXPECT_EQ(calls[2 * j], x);
    EXPECT_EQ(calls[2 * j + 1], -x);
  }

  // Direct circular convolution of f rotated by n/2 with g.
  std::vector<double> a(n), b(n), c(n), expected(n);
  for (int32_t j = 0; j < n; ++j) {
    const float x = iv.lower + j * step;
    // The rotation moves sample 0 to index 8 and sample 8 to index 0.
    a[(j + n / 2) % n] = Gauss(x - 0.5f, pf[0]);
    b[j] = 1.0f + Gauss(x, pg[0]);
  }
  // The double remainder keeps the index of b in range: k = 0, j = 1 gives -1, which becomes 15.
  for (int32_t k = 0; k < n; ++k)
    for (int32_t j = 0; j < n; ++j) c[k] += a[j] * b[((k - j) % n + n) % n];
  expected[0] = c[0];
  // On an interval centred at 0, c[k] belongs half a step above abscissa k and c[k - 1] half a
  // step below, so their mean falls on it. Point 0 has no predecessor and is taken as it is.
  for (int32_t k = 1; k < n; ++k) expected[k] = 0.5 * (c[k - 1] + c[k]);
  double sum = 0;
  for (double v : expected) sum += v;
  double area = 0;
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_NEAR(result[k], expected[k] / (step * sum), 1e-5) << k;
    area += result[k];
  }
  EXPECT_NEAR(area * step, 1.0, 1e-5);
}

TEST(ConvolvePeaks, PaddedGivesTheConvolvedPeakAtItsAbscissae) {
  // Two centred Gaussians convolve to one of variance s1^2 + s2^2; the
  // result runs from -w to +w with w = s * pf[0].
  const std::vector<float> pf{1.0f}, pg{0.5f};
  auto f = [](float x, std::span<const float> p) { return Gauss(x, p[0]); };
  const float s = 8.0f;
  const float sigma = std::sqrt(1.0f + 0.25f);
  for (int32_t n : {64, 50, 100}) {
    SCOPED_TRACE(n);
    std::vector<float> result;
    ASSERT_EQ(vdl::fft::Convolve_Peaks_Padded(f, pf, f, pg, s, n, result), 0);
    ASSERT_EQ(result.size(), static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      // The n results span -s to +s with both ends included, so for n = 50 the spacing is 16 / 49.
      const float x = -s + k * (2 * s / (n - 1));
      EXPECT_NEAR(result[k], Gauss(x, sigma), 4e-3) << k;
    }
  }
  // With n a power of two no resampling happens: the same as the plain one.
  std::vector<float> padded, plain;
  ASSERT_EQ(vdl::fft::Convolve_Peaks_Padded(f, pf, f, pg, s, 64, padded), 0);
  // The interval -s..s matches the padded call because pf[0] is 1, which makes w equal to s.
  ASSERT_EQ(vdl::fft::Convolve_Peaks(f, pf, f, pg, {64, -s, s}, plain), 0);
  EXPECT_EQ(padded, plain);
}

TEST(ConvolvePeaks, Failures) {
  auto one = [](float, std::span<const float>) { return 1.0f; };
  auto zero = [](float, std::span<const float>) { return 0.0f; };
  const std::vector<float> p{1.0f};
  std::vector<float> result;
  EXPECT_EQ(vdl::fft::Convolve_Peaks(one, p, one, p, {12, 0, 1}, result), 1);
  EXPECT_EQ(vdl::fft::Convolve_Peaks(one, p, one, p, {1, 0, 1}, result), 1);
  EXPECT_TRUE(result.empty());
  // A zero peak makes the whole convolution zero, so there is no area to divide by.
  EXPECT_EQ(vdl::fft::Convolve_Peaks(zero, p, one, p, {16, 0, 1}, result), 2);
  for (float v : result) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(vdl::fft::Convolve_Peaks_Padded(one, p, one, p, 1.0f, 1, result), 1);
  // The half-width is taken from pf[0], so an empty parameter list is refused.
  EXPECT_EQ(vdl::fft::Convolve_Peaks_Padded(one, {}, one, p, 1.0f, 8, result), 1);
  // A zero half-width leaves no interval to normalise over.
  EXPECT_EQ(vdl::fft::Convolve_Peaks_Padded(one, p, one, p, 0.0f, 50, result), 2);
  for (float v : result) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
