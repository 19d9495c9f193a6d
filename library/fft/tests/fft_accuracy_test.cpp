// Every engine against the direct transform in double precision, by the
// relative RMS error over all coefficients: it must stay at the level of
// single-precision rounding (a few 1e-7), whatever the factors of the length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vdl/fft/fft_3d.hpp"
#include "vdl/fft/fft_complex.hpp"
#include "vdl/fft/fft_mixed.hpp"
#include "vdl/fft/tests/dft_reference.hpp"

namespace {

using fft_test::Direct_DFT;
using fft_test::Signal;
using vdl::fft::Complex;

double Relative_RMS(const std::vector<Complex>& y, const std::vector<Complex>& ref) {
  double num = 0, den = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    num += std::norm(std::complex<double>(y[i]) - std::complex<double>(ref[i]));
    den += std::norm(std::complex<double>(ref[i]));
  }
  return std::sqrt(num / den);
}

TEST(FFTAccuracy, RelativeErrorStaysAtSinglePrecisionRounding) {
  struct Case {
    std::string engine;
    int32_t nx, ny, nz;
    double limit;
  };
  // Split and mixed lengths of every kind of factor; a prime length goes
  // through one general pass of 1009 terms.
  for (const Case& c :
       {Case{"split", 2048, 1, 1, 4e-7}, Case{"mixed", 1680, 1, 1, 4e-7}, Case{"mixed", 1000, 1, 1, 4e-7},
        Case{"mixed", 2048, 1, 1, 4e-7}, Case{"mixed", 1009, 1, 1, 1e-6}, Case{"mixed", 12, 35, 22, 4e-7},
        Case{"grid", 16, 32, 8, 4e-7}}) {
    SCOPED_TRACE(testing::Message() << c.engine << " " << c.nx << "x" << c.ny << "x" << c.nz);
    const int64_t total = int64_t{c.nx} * c.ny * c.nz;
    const std::vector<Complex> x = Signal(total, 777u);
    for (int sign : {-1, +1}) {
      std::vector<Complex> y = x;
      if (c.engine == "split") {
        ASSERT_EQ(vdl::fft::FFT_Complex(y, sign == 1 ? "INV" : ""), 0);
      } else if (c.engine == "mixed") {
        const std::vector<int32_t> ext{c.nx, c.ny, c.nz};
        ASSERT_EQ(vdl::fft::FFT_Mixed_Radix(y, ext, {}, sign == 1), 0);
      } else {
        ASSERT_EQ(vdl::fft::FFT_3D(y.data(), c.nx, c.ny, c.nz, sign), 0);
      }
      // Scaling does not change a relative error: the reference is unscaled.
      std::vector<Complex> ref = Direct_DFT(x, c.nx, 1, sign, 1.0);
      ref = Direct_DFT(ref, c.ny, c.nx, sign, 1.0);
      ref = Direct_DFT(ref, c.nz, int64_t{c.nx} * c.ny, sign, 1.0);
      const double scale = c.engine == "split"   ? (sign == 1 ? 1.0 / total : 1.0)
                           : c.engine == "mixed" ? 1.0 / std::sqrt(double(total))
                                                 : (sign == -1 ? 1.0 / total : 1.0);
      for (Complex& v : ref) v = Complex(float(v.real() * scale), float(v.imag() * scale));
      EXPECT_LT(Relative_RMS(y, ref), c.limit) << "sign " << sign;
    }
  }
}

}  // namespace
