#pragma once
// Low-pass filtering of a real sequence in Fourier space, as the Fourier
// filtering of a powder background uses it.
//
// The first n values of buffer are the input; b is the smallest power of two
// (at least 2) not below trunc(n + 2a), and the transform runs over the
// first N = b/2 values, the rest of the first b being zeros. Every frequency
// k of the N-point transform is damped by D(k) = 1 - k^2 (a/b)^2 (cut to 0
// from the first k where D(k)/N falls to 1e-8 or below), the frequency N/2 by
// max(0, 1 - a^2/4). On return buffer[0..N-1] holds half of the filtered
// sequence and buffer[N..b-1] zeros; the values beyond b are not touched.
#include <cstdint>
#include <span>

namespace vdl::fft {

// Status 0 done; 1 the buffer holds fewer than b values (or n is negative,
// or a is not finite and non-negative), nothing changed.
[[nodiscard]] int32_t Fourier_Filter(std::span<float> buffer, int32_t n, float a);

// The b of a sequence of n values filtered with width a (0 when it does not
// fit in 32 bits).
int64_t Fourier_Filter_Length(int32_t n, float a);

}  // namespace vdl::fft
