#pragma once
// Comparisons of vectors and matrices (exact for integers, within
// Numerics_Tolerance for reals), proportionality, per-component limits,
// coprimality and the removal of common prime factors.
//
// Every tolerance test is absolute and fails only when the deviation is
// greater than Numerics_Tolerance: a deviation equal to it passes. None of
// these routines touches the module error state. Where a count n is given
// only the leading n components (n x n elements) take part; a count larger
// than an argument's extent is cut to that extent.
#include <complex>
#include <cstdint>
#include <optional>
#include <span>

#include "vdl/numerics/lu.hpp"

namespace vdl::numerics {

// Equality of the leading n components (n x n elements); n <= 0 gives true.
bool Same_Vector_I(std::span<const int32_t> a, std::span<const int32_t> b, int32_t n);
bool Same_Vector_R(std::span<const float> a, std::span<const float> b, int32_t n);
bool Same_Matrix_I(const Array2_I& a, const Array2_I& b, int32_t n);
bool Same_Matrix_R(const Array2_R& a, const Array2_R& b, int32_t n);

// True when u(1..n) is a multiple of v(1..n): both have their first
// significant component at the same place k and |u(i) - v(i)*r| does not
// exceed the tolerance for r = u(k)/v(k). Vectors without a significant
// component are proportional.
bool Are_Proportional_I(std::span<const int32_t> u, std::span<const int32_t> v, int32_t n);
bool Are_Proportional_R(std::span<const float> u, std::span<const float> v, int32_t n);
bool Are_Proportional_C(std::span<const std::complex<float>> u, std::span<const std::complex<float>> v,
                        int32_t n);

// True when lim(1,i) <= x(i) <= lim(2,i) for i = 1..n (lim has 2 rows); a
// component that is not a number fails; n <= 0 gives true.
bool Within_Limits_I(int32_t n, const Array2_I& lim, std::span<const int32_t> x);
bool Within_Limits_R(int32_t n, const Array2_R& lim, std::span<const float> x);
bool Within_Limits_dp(int32_t n, const Array2_D& lim, std::span<const double> x);

// False when a prime of the table up to limit (default: the largest
// magnitude of v, at most 7919) divides every component; a zero component is
// divisible by every prime. All zeros (and the empty vector) give false, a
// largest magnitude of 1 gives true.
bool Are_Coprime(std::span<const int32_t> v, std::optional<int32_t> limit = std::nullopt);

// w receives v divided by all prime factors common to its components, and
// factor, when given, their product. A vector whose largest magnitude is
// below 2 or at least 7919 comes back unchanged with factor 1. Only the
// first min(|v|, |w|) components are written.
void Remove_Common_Factor(std::span<const int32_t> v, std::span<int32_t> w, int32_t* factor = nullptr);

}  // namespace vdl::numerics
