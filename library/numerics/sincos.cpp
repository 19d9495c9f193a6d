// Sines and cosines of many reals, eight at a time where the processor
// allows, bit for bit as the C library's sincosf.
#include "vdl/numerics/sincos.hpp"

#include <math.h>  // NOLINT(modernize-deprecated-headers): sincosf is not in <cmath>

#include <array>
#include <cstdint>
#include <cstring>

#include "vdl/numerics/sincos_wide.hpp"

namespace vdl::numerics {

namespace {

constexpr std::size_t Width = 8;

__attribute__((target("avx2,fma"))) void Sincos_Wide(const float* x, float* s, float* c, std::size_t n) {
  std::size_t i = 0;
  for (; i + Width <= n; i += Width) {
    __m256 sv, cv;
    Sincos_Eight(_mm256_loadu_ps(x + i), sv, cv);
    _mm256_storeu_ps(s + i, sv);
    _mm256_storeu_ps(c + i, cv);
  }
  for (; i < n; ++i) ::sincosf(x[i], &s[i], &c[i]);
}

// Arguments on every path and at the edges of the reductions and quadrants,
// for the check at first use against the C library.
bool Same_As_Library() {
  std::array<float, 512> x{};
  uint32_t state = 0x9e3779b9U;
  for (std::size_t i = 0; i < x.size(); ++i) {
    state = state * 1664525U + 1013904223U;
    uint32_t bits = state;
    // Every other one with an exponent from 2^-14 to 2^22.
    if (i % 2 == 0) bits = (bits & 0x807fffffU) | ((113U + (state >> 27) % 37U) << 23);
    std::memcpy(&x[i], &bits, sizeof bits);
  }
  // The edges of the paths, and arguments whose results need the fused
  // multiply-subtract of the reduction.
  const std::array<float, 18> edges = {
      0x1p-12f,       0x1.fffffep-13f, 0.75f,          0.7853982f,     2.3561945f, 119.99999f, 120.0f,
      -120.0f,        3.1415927f,      -4.712389f,     1.0e6f,         3.4e38f,    -0.0f,      0.0f,
      0x1.46b80ep+6f, 0x1.1475b6p+4f,  0x1.9eb0a8p+6f, -0x1.d0f4aap+5f};
  for (std::size_t i = 0; i < edges.size(); ++i) x[i] = edges[i];
  std::array<float, 512> s{}, c{};
  Sincos_Wide(x.data(), s.data(), c.data(), x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    float ls = 0.0f, lc = 0.0f;
    ::sincosf(x[i], &ls, &lc);
    if (std::memcmp(&ls, &s[i], sizeof ls) != 0 || std::memcmp(&lc, &c[i], sizeof lc) != 0) return false;
  }
  return true;
}

}  // namespace

bool Sincos_Reals_Wide() {
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                           Same_As_Library();
  return wide;
}

void Sincos_Reals(const float* x, float* s, float* c, std::size_t n) {
  if (Sincos_Reals_Wide()) return Sincos_Wide(x, s, c, n);
  for (std::size_t i = 0; i < n; ++i) ::sincosf(x[i], &s[i], &c[i]);
}

}  // namespace vdl::numerics
