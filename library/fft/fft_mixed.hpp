#pragma once
// Mixed-radix transform of complex arrays of any length and of rank 1 to 7,
// along all their dimensions or along a chosen list of them: self-sorting
// passes with dedicated butterflies for the factors 2, 3, 4 and 5 and a
// general one for other odd factors, rotation factors from tables computed
// in double precision, lines worked in batches through contiguous scratch.
//
// Arrays are stored in column-major order (first index fastest). With the
// transformed dimensions a_1..a_s and P the product of their extents:
//   X(k) = P^(-1/2) sum_j x(j) exp(sigma 2 pi i sum_a j_a k_a / n_a),
// sigma = -1 forward and +1 inverse, indices from 0. Both directions are
// scaled, so forward followed by inverse gives the input back. Dimensions
// are numbered from 1, as callers count them. Single precision throughout.
//
// Status values (the caller must test them):
//   0  done;
//   1  the arguments do not describe an array that can be transformed (a
//      negative extent, a dimension number outside 1..rank, fewer data than
//      the extents need, a rank outside 1..7 for FFT_Array); the data are
//      left as they were;
//   2  a work vector could not be allocated; the transform stopped after the
//      common scaling and the dimensions already done.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vdl/fft/fft_complex.hpp"

namespace vdl::fft {

// Status of the latest FFT_Array call.
inline int32_t FFT_Array_Status = 0;

// Transform of the array x of the given extents (rank = extents.size(),
// 1..7; x.size() must be their product) along dims (absent: all dimensions
// in ascending order); the result has the extents of x. The status goes to
// FFT_Array_Status; on status 1 the result is an unchanged copy of x.
[[nodiscard]] std::vector<Complex> FFT_Array(std::span<const Complex> x, std::span<const int32_t> extents,
                                             std::optional<std::span<const int32_t>> dims = {},
                                             bool inverse = false);

// In-place transform of the array held in data (at least the product of the
// extents elements, column-major). Only the first min(dims.size(), rank)
// entries of dims are used; absent dims transform every dimension.
[[nodiscard]] int32_t FFT_Mixed_Radix(std::span<Complex> data, std::span<const int32_t> extents,
                                      std::optional<std::span<const int32_t>> dims = {},
                                      bool inverse = false);

// The same on a strided vector: element t of the array is data[t*stride],
// stride >= 1, for t = 0..count-1.
[[nodiscard]] int32_t FFT_Mixed_Radix(Complex* data, std::ptrdiff_t stride, int64_t count,
                                      std::span<const int32_t> extents,
                                      std::optional<std::span<const int32_t>> dims = {},
                                      bool inverse = false);

// Unscaled transform of one dimension of length n of an array of `total`
// elements whose dimensions up to and including this one span `span`
// elements (n_1*...*n_a); data holds `total` elements `stride` apart. n <= 1
// does nothing; status 1 when the spans do not nest (n must divide span and
// span must divide total).
[[nodiscard]] int32_t FFT_Mixed_Radix_Dim(Complex* data, std::ptrdiff_t stride, int64_t total, int32_t n,
                                          int64_t span, bool inverse);

// Singleton's factor list of n (symmetric square factors around the
// square-free middle; the product of the entries is n). Empty for n < 2.
std::vector<int32_t> Mixed_Radix_Factors(int32_t n);

}  // namespace vdl::fft
