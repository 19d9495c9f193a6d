#pragma once
// Direct DFT in double precision, the reference the engines are checked
// against, and a deterministic test signal.
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "vdl/fft/fft_complex.hpp"

namespace fft_test {

using vdl::fft::Complex;

// sum_j x(j) exp(sign 2 pi i jk/n) * scale, along one dimension of a
// column-major array: `inner` points between neighbours, `n` points, and
// the remaining points as outer blocks.
inline std::vector<Complex> Direct_DFT(const std::vector<Complex>& x, int64_t n, int64_t inner, int sign,
                                       double scale) {
  std::vector<Complex> out(x.size());
  const int64_t outer = static_cast<int64_t>(x.size()) / (n * inner);
  const double pi = std::acos(-1.0);
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t i = 0; i < inner; ++i)
      for (int64_t k = 0; k < n; ++k) {
        std::complex<double> s = 0.0;
        for (int64_t j = 0; j < n; ++j) {
          const double a = sign * 2.0 * pi * static_cast<double>((j * k) % n) / n;
          const Complex v = x[(o * n + j) * inner + i];
          s += std::complex<double>(v.real(), v.imag()) * std::polar(1.0, a);
        }
        s *= scale;
        out[(o * n + k) * inner + i] = Complex(static_cast<float>(s.real()), static_cast<float>(s.imag()));
      }
  return out;
}

// Values in [-1, 1) from a fixed linear congruential sequence.
inline std::vector<Complex> Signal(int64_t n, uint32_t seed = 12345u) {
  std::vector<Complex> x(static_cast<std::size_t>(n));
  uint32_t s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
  };
  for (auto& v : x) {
    const float re = next();
    v = Complex(re, next());
  }
  return x;
}

// Largest |a - b| over the elements.
inline double Max_Difference(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, static_cast<double>(std::abs(a[i] - b[i])));
  return d;
}

}  // namespace fft_test
