#pragma once
// The transform core under the three engines: the discrete Fourier transform
// with the negative exponent, unscaled, of a set of complex lines of one
// length, any length >= 1.
//
// Lines are worked in batches of eight, each batch gathered into contiguous
// scratch with the eight lines side by side, so that every butterfly of a
// self-sorting (Stockham) pass is one loop over eight or more neighbouring
// floats that the compiler vectorises. A line long enough to leave the cache
// is split into rows and columns (n = n1 n2: column transforms, a rotation,
// row transforms), each a batch of short lines. Rotation factors come from
// tables computed in double precision once per length and kept for later
// calls of the same length; the scratch is kept between calls too. Both are
// held per thread.
//
// The caller's scaling and conjugations are folded into the gather of the
// first pass and the scatter of the last one: the input is read as
// scale * x (conjugated if conj_in), and the result stored conjugated if
// conj_out. With both conjugations the transform has the positive exponent.
//
// Allocation failures throw std::bad_alloc before any line is changed.
#include <cstddef>
#include <cstdint>

#include "vdl/fft/fft_complex.hpp"

namespace vdl::fft {

// `count` lines of `n` points: point j of line b at base[b*lane + j*step].
// The lines must not overlap.
struct Line_Set {
  Complex* base = nullptr;
  std::ptrdiff_t lane = 0;
  std::ptrdiff_t step = 1;
  int64_t count = 1;
};

struct Line_Options {
  float scale = 1.0f;
  bool conj_in = false;
  bool conj_out = false;
};

// In-place transform of every line of the set.
void Transform_Lines(int64_t n, const Line_Set& lines, const Line_Options& options);

// Batches run on 256-bit vectors where the processor has AVX2, on 128-bit
// ones otherwise, with the same results. False keeps every thread on the
// 128-bit path (for comparisons of the two); returns the previous setting.
bool Allow_Wide_Vectors(bool allowed);

}  // namespace vdl::fft
