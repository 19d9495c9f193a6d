/*
 * Damps the high frequencies of a real sequence: the buffer is zero-padded, its first half is
 * transformed as complex values, multiplied by a table of damping factors and transformed back.
 * Fourier_Filter_Length fixes the power of two from which both the padding and the transform
 * length follow.
 */
#include "vdl/fft/fourier_filter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vdl/fft/fft_complex.hpp"

namespace vdl::fft {

int64_t Fourier_Filter_Length(int32_t n, float a) {
  const double want = std::trunc(static_cast<double>(n) + 2.0 * static_cast<double>(a));
  int64_t b = 2;
  // For n = 100 and a = 10, want is 120 and b becomes 128, so the transform has 64 points.
  while (static_cast<double>(b) < want) {
    b *= 2;
    if (b > (int64_t{1} << 31)) return 0;
  }
  return b;
}

int32_t Fourier_Filter(std::span<float> buffer, int32_t n, float a) {
  if (n < 0 || !std::isfinite(a) || a < 0.0f) return 1;
  const int64_t b = Fourier_Filter_Length(n, a);
  if (b == 0 || static_cast<int64_t>(buffer.size()) < b || b / 2 > Max_Split_Radix_Length) return 1;
  const int32_t nb = static_cast<int32_t>(b);
  const int32_t len = nb / 2;
  for (int32_t j = n; j < nb; ++j) buffer[static_cast<std::size_t>(j)] = 0.0f;
  std::vector<Complex> x(static_cast<std::size_t>(len));
  for (int32_t j = 0; j < len; ++j) x[static_cast<std::size_t>(j)] = buffer[static_cast<std::size_t>(j)];
  if (len >= 2 && FFT_Complex(x) != 0) return 1;
  // The damping factors, as multipliers of the N-point spectrum.
  const float big_n = static_cast<float>(len);
  const float e = (a / static_cast<float>(nb)) * (a / static_cast<float>(nb));
  std::vector<float> m(static_cast<std::size_t>(len / 2 + 1), 0.0f);
  m[0] = 1.0f;
  bool cut = false;
  for (int32_t k = 1; k < len / 2; ++k) {
    const float f = std::max(0.0f, (1.0f - static_cast<float>(k) * static_cast<float>(k) * e) / big_n);
    cut = cut || f <= 1.0e-8f;
    m[static_cast<std::size_t>(k)] = cut ? 0.0f : f * big_n;
  }
  // The middle frequency has its own formula, outside the cut: a = 1 gives 0.75, and a of 2 or
  // more gives 0.
  if (len >= 2) m[static_cast<std::size_t>(len / 2)] = std::max(0.0f, (1.0f - 0.25f * a * a) / big_n) * big_n;
  for (int32_t k = 0; k < len; ++k) {
    // Frequencies above N/2 mirror those below, so for N = 8 index 6 uses m[2]. Equal multipliers
    // on both keep the filtered sequence real.
    const int32_t f = k <= len / 2 ? k : len - k;
    x[static_cast<std::size_t>(k)] *= m[static_cast<std::size_t>(f)];
  }
  if (len >= 2 && FFT_Complex(x, "INV") != 0) return 1;
  for (int32_t j = 0; j < len; ++j)
    buffer[static_cast<std::size_t>(j)] = 0.5f * x[static_cast<std::size_t>(j)].real();
  for (int32_t j = len; j < nb; ++j) buffer[static_cast<std::size_t>(j)] = 0.0f;
  return 0;
}

}  // namespace vdl::fft
