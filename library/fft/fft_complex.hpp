#pragma once
// Transform of one complex vector of power-of-two length (the split-radix
// engine), and two convolutions of sampled peak functions built on it.
//
// Conventions of this engine (single precision throughout):
//   forward  X(k) = sum_j x(j) exp(-2 pi i jk/n), no scaling;
//   inverse  x(j) = (1/n) sum_k X(k) exp(+2 pi i jk/n).
// Element j (0-based here) holds sample x(j); after a transform element k
// holds X(k), and k > n/2 stands for the negative frequency k-n.
// Allowed lengths are n = 2^p, p = 1..20 (2 .. 1048576).
//
// The FFT module has no error state: every routine returns a status that the
// caller must test. Status values of this engine:
//   0  done;
//   1  the length is not an allowed one (the data are left as they were);
//   2  (convolutions) the area of the convolved profile is zero or not
//      finite, so it cannot be normalised: the result is left unnormalised.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace vdl::fft {

using Complex = std::complex<float>;

inline constexpr int32_t Max_Split_Radix_Length = 1048576;  // 2^20

// In-place transform of the n elements x[0], x[stride], ..., x[(n-1)*stride].
// option equal to "INV" (trailing blanks ignored, case-sensitive) selects the
// inverse; any other text, or none, the forward transform.
[[nodiscard]] int32_t FFT_Complex(Complex* x, int32_t n, std::ptrdiff_t stride, std::string_view option = {});
[[nodiscard]] int32_t FFT_Complex(std::span<Complex> x, std::string_view option = {});

// The same transform on a copy: result receives the transformed copy of x
// (a plain copy when the status is 1); x is not changed.
[[nodiscard]] int32_t FFT_Complex_Copy(std::span<const Complex> x, std::vector<Complex>& result,
                                       std::string_view option = {});

// A sampled function: its value at the abscissa, given its parameters, which
// the convolutions hand over unchanged at every call.
using Peak_Function = std::function<float(float x, std::span<const float> params)>;

// Sampling of Convolve_Peaks: x_j = lower + (j-1)*step, j = 1..points,
// step = (upper - lower)/(points - 1).
struct Sampling_Interval {
  int32_t points = 0;
  float lower = 0.0f;
  float upper = 0.0f;
};

// Convolution of f and g on the interval, returned in result (interval.points
// values) as a profile of unit area: step * sum(result) = 1. f is taken
// relative to the abscissa lower + (points/2)*step as its origin. The number
// of points must be an allowed length (status 1 otherwise, result empty).
// f and g are called alternately, f first, at ascending abscissae.
[[nodiscard]] int32_t Convolve_Peaks(const Peak_Function& f, std::span<const float> pf,
                                     const Peak_Function& g, std::span<const float> pg,
                                     const Sampling_Interval& interval, std::vector<float>& result);

// The same convolution on [-w, +w], w = s * pf[0], at n >= 2 equally spaced
// abscissae (status 1 for n < 2 or an empty pf). The work is done on the
// next power of two m >= n (at most 2^20) and interpolated back to n points.
[[nodiscard]] int32_t Convolve_Peaks_Padded(const Peak_Function& f, std::span<const float> pf,
                                            const Peak_Function& g, std::span<const float> pg, float s,
                                            int32_t n, std::vector<float>& result);

}  // namespace vdl::fft
