#pragma once
// Sines and cosines of many reals at once, with the bits of the C
// library's sincosf for every argument.
//
// Where the processor has AVX2 and FMA, the C library uses its fused build
// of sincosf; Sincos_Reals then runs the same operations on eight arguments
// at a time, in two halves of four doubles (sincos_wide.hpp). Elsewhere, or when a check of its results
// against the C library's at first use finds a difference, it calls the C
// library for each argument.
#include <cstddef>

namespace vdl::numerics {

// s[i] = sin(x[i]) and c[i] = cos(x[i]) for i = 0..n-1, as sincosf gives them.
void Sincos_Reals(const float* x, float* s, float* c, std::size_t n);

// True when Sincos_Reals runs on eight arguments at a time on this machine.
bool Sincos_Reals_Wide();

}  // namespace vdl::numerics
