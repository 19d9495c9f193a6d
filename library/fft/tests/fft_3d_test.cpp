/*
 * Checks FFT_3D against a direct double-precision transform, against impulses with known phases
 * and by a round trip, then checks refused arguments and strided grids. The grids are stored with
 * x fastest. Direction +1 is expected to be unscaled and -1 to carry the factor 1/total, which
 * decides the reference scale and the tolerance in each test.
 */
#include "vdl/fft/fft_3d.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "vdl/fft/tests/dft_reference.hpp"

namespace {

using fft_test::Direct_DFT;
using fft_test::Max_Difference;
using fft_test::Signal;
using vdl::fft::Complex;

// Direct 3D transform with the sign and scale given, axis by axis.
std::vector<Complex> Direct_3D(std::vector<Complex> g, std::array<int32_t, 3> n, int sign, double scale) {
  // The spacing between neighbours along an axis is the product of the extents before it: 1, nx,
  // nx * ny. The scale goes into the first axis alone, so that it is applied once.
  g = Direct_DFT(g, n[0], 1, sign, scale);
  g = Direct_DFT(g, n[1], n[0], sign, 1.0);
  return Direct_DFT(g, n[2], int64_t{n[0]} * n[1], sign, 1.0);
}

TEST(FFT3D, MatchesDirectTransformInBothDirections) {
  // Odd and even logarithms, axes shorter than and equal to the longest.
  for (const std::array<int32_t, 3>& n :
       {std::array<int32_t, 3>{8, 8, 8}, {8, 16, 32}, {64, 8, 16}, {16, 8, 128}, {32, 32, 8}}) {
    SCOPED_TRACE(testing::Message() << n[0] << "x" << n[1] << "x" << n[2]);
    const int64_t total = int64_t{n[0]} * n[1] * n[2];
    const std::vector<Complex> x = Signal(total);
    std::vector<Complex> y = x;
    ASSERT_EQ(vdl::fft::FFT_3D(y.data(), n[0], n[1], n[2], +1), 0);
    // Unscaled coefficients grow with the grid, so the limit follows sqrt(total): about 4.5e-4 for
    // 8x8x8. The -1 results are divided by total and take a small fixed limit.
    EXPECT_LT(Max_Difference(y, Direct_3D(x, n, +1, 1.0)), 2e-5 * std::sqrt(double(total)));
    y = x;
    ASSERT_EQ(vdl::fft::FFT_3D(y.data(), n[0], n[1], n[2], -1), 0);
    EXPECT_LT(Max_Difference(y, Direct_3D(x, n, -1, 1.0 / total)), 2e-7);
  }
}

TEST(FFT3D, ImpulsesGiveTheirPhases) {
  std::vector<Complex> g(512);
  g[0] = 1;
  ASSERT_EQ(vdl::fft::FFT_3D(g.data(), 8, 8, 8, +1), 0);
  // Exact comparison is possible because an impulse at the origin has phase 1 everywhere, and
  // 1/512 below is a power of two.
  for (const Complex& v : g) ASSERT_EQ(v, Complex(1, 0));
  std::fill(g.begin(), g.end(), Complex(0, 0));
  g[0] = 1;
  ASSERT_EQ(vdl::fft::FFT_3D(g.data(), 8, 8, 8, -1), 0);
  for (const Complex& v : g) ASSERT_EQ(v, Complex(1.0f / 512, 0));

  // Impulse at x = 1 on 8x16x32: G(h,k,l) = exp(+-2 pi i h/8) (/4096).
  for (int direction : {+1, -1}) {
    std::vector<Complex> h(8 * 16 * 32);
    h[1] = 1;
    ASSERT_EQ(vdl::fft::FFT_3D(h.data(), 8, 16, 32, direction), 0);
    const double scale = direction == 1 ? 1.0 : 1.0 / 4096;
    for (std::size_t i = 0; i < h.size(); ++i) {
      // x is the fastest index, so i % 8 is h: i = 10 gives h = 2 and an angle of a quarter turn.
      const double a = direction * 2 * std::acos(-1.0) * static_cast<double>(i % 8) / 8;
      ASSERT_NEAR(h[i].real(), scale * std::cos(a), 1e-6 * scale) << i;
      ASSERT_NEAR(h[i].imag(), scale * std::sin(a), 1e-6 * scale) << i;
    }
  }
}

TEST(FFT3D, RoundTripRestoresTheGrid) {
  const std::vector<Complex> x = Signal(16 * 8 * 64);
  std::vector<Complex> y = x;
  ASSERT_EQ(vdl::fft::FFT_3D(y.data(), 16, 8, 64, +1), 0);
  ASSERT_EQ(vdl::fft::FFT_3D(y.data(), 16, 8, 64, -1), 0);
  EXPECT_LT(Max_Difference(y, x), 1e-5);
}

TEST(FFT3D, RefusedExtentsAndDirectionsLeaveTheGridUnchanged) {
  const std::vector<Complex> x = Signal(8 * 8 * 8);
  struct Case {
    int32_t nx, ny, nz, direction, status;
  };
  // Status 1 is for the extents: too short, not a power of two, too long or zero. Status 2 is for
  // directions beyond +-1. Direction 0 is accepted and leaves the grid as it is.
  for (const Case& c :
       {Case{4, 8, 8, 1, 1}, Case{12, 8, 8, 1, 1}, Case{8, 8, 2097152, -1, 1}, Case{8, 8, 0, 1, 1},
        Case{8, 8, 8, 2, 2}, Case{8, 8, 8, -2, 2}, Case{8, 8, 8, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " " << c.direction);
    // The grid passed is only as long as 8x8x8: nothing past it may be read.
    std::vector<Complex> y = x;
    EXPECT_EQ(vdl::fft::FFT_3D(y.data(), c.nx, c.ny, c.nz, c.direction, {1, std::min(c.nx, 8), 64}),
              c.status);
    EXPECT_EQ(y, x);
  }
}

TEST(FFT3D, StridedSectionOfALargerArray) {
  // An 8x8x16 grid inside a 10x9x17 array: the padding is not touched.
  const int32_t nx = 8, ny = 8, nz = 16, px = 10, py = 9, pz = 17;
  const std::vector<Complex> x = Signal(nx * ny * nz);
  std::vector<Complex> expected = x;
  ASSERT_EQ(vdl::fft::FFT_3D(expected.data(), nx, ny, nz, -1), 0);
  std::vector<Complex> big(px * py * pz, Complex(5, -5));
  // Indexes the padded array by its own extents: at(1, 2, 3) is element 1 + 10 * (2 + 9 * 3) =
  // 291.
  auto at = [&](int i, int j, int k) -> Complex& { return big[i + px * (j + py * k)]; };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) at(i, j, k) = x[i + nx * (j + ny * k)];
  ASSERT_EQ(vdl::fft::FFT_3D(big.data(), nx, ny, nz, -1, {1, px, px * py}), 0);
  for (int k = 0; k < pz; ++k)
    for (int j = 0; j < py; ++j)
      for (int i = 0; i < px; ++i) {
        // Exact equality requires the strided run to give the same bits of rounding as the
        // contiguous one.
        if (i < nx && j < ny && k < nz)
          ASSERT_EQ(at(i, j, k), expected[i + nx * (j + ny * k)]);
        else
          ASSERT_EQ(at(i, j, k), Complex(5, -5));
      }
}

}  // namespace
