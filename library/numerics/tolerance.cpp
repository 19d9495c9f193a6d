/*
 * Compares vectors and matrices within the shared Numerics_Tolerance and looks for common integer
 * factors by dividing through Prime_Table. Counts are cut to the real extents before elements are
 * read, so too large a count compares what exists. The proportionality checks share one template,
 * in which the Significant overloads choose a reference pair and the Deviation overloads test
 * every pair against its ratio. The tolerance is read during each comparison, so the same
 * arguments can give another answer after it has been changed.
 */
#include "vdl/numerics/tolerance.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "vdl/numerics/primes.hpp"
#include "vdl/numerics/state.hpp"

namespace vdl::numerics {
namespace {

// The count n cut to the extents given (never negative).
std::size_t Count(int32_t n, std::size_t extent1, std::size_t extent2) {
  // This has to precede the cast: a negative n would become a huge unsigned value, and the extents
  // would win the minimum.
  if (n <= 0) return 0;
  return std::min({static_cast<std::size_t>(n), extent1, extent2});
}

// The result may be negative for a negative n; the callers' loops then do not run.
int32_t Square_Count(int32_t n, int32_t rows, int32_t cols) { return std::min({n, rows, cols}); }

bool Significant(int32_t x) { return x != 0; }
// A value exactly at the tolerance is insignificant, and so is NaN, since its comparison is false.
bool Significant(float x) { return std::fabs(x) > Numerics_Tolerance; }
bool Significant(std::complex<float> x) {
  // Doubles keep the squares of large floats finite: 1e30 squared is 1e60, far beyond the float
  // range.
  const double re = x.real(), im = x.imag();
  return std::sqrt(re * re + im * im) > static_cast<double>(Numerics_Tolerance);
}

template <class T>
std::size_t First_Significant(std::span<const T> u, std::size_t n) {
  // The position returned is one-based, which frees 0 to mean that nothing significant was found.
  for (std::size_t i = 0; i < n; ++i)
    if (Significant(u[i])) return i + 1;
  return 0;
}

// u(i) - v(i)*r in real arithmetic; the complex product written out so that
// it is the plain textbook formula in single precision.
float Deviation(float u, float v, float r) { return std::fabs(u - v * r); }
float Deviation(int32_t u, int32_t v, float r) {
  return std::fabs(static_cast<float>(u) - static_cast<float>(v) * r);
}
double Deviation(std::complex<float> u, std::complex<float> v, std::complex<float> r) {
  const float pr = v.real() * r.real() - v.imag() * r.imag();
  const float pi = v.real() * r.imag() + v.imag() * r.real();
  const double dr = u.real() - pr, di = u.imag() - pi;
  return std::sqrt(dr * dr + di * di);
}

std::complex<float> Ratio(std::complex<float> u, std::complex<float> v) {
  const double a = u.real(), b = u.imag(), c = v.real(), d = v.imag();
  // The pair comes from the first significant position, so with a tolerance of zero or more v is
  // not zero and neither is den.
  const double den = c * c + d * d;
  return {static_cast<float>((a * c + b * d) / den), static_cast<float>((b * c - a * d) / den)};
}

template <class T, class R>
bool Proportional(std::span<const T> u, std::span<const T> v, int32_t n, R ratio_of) {
  const std::size_t cnt = Count(n, u.size(), v.size());
  const std::size_t ku = First_Significant(u, cnt);
  const std::size_t kv = First_Significant(v, cnt);
  // This also rejects the case where just one vector has a significant entry, because its partner
  // reports 0.
  if (ku != kv) return false;
  if (cnt == 0 || ku == 0) return true;  // nothing significant in either vector
  // Both positions agree here, so one pair fixes the ratio: (3, 6, 9) and (2, 4, 6) give 1.5, and
  // 9 - 6 * 1.5 = 0. The tolerance is applied to that absolute difference, not relative to u.
  const auto r = ratio_of(u[ku - 1], v[ku - 1]);
  for (std::size_t i = 0; i < cnt; ++i)
    if (Deviation(u[i], v[i], r) > Numerics_Tolerance) return false;
  return true;
}

template <class T>
bool Within(int32_t n, const Array2<T>& lim, std::span<const T> x) {
  if (n <= 0) return true;
  // The length of x is capped before the cast, so a very long span cannot overflow int32_t.
  const int32_t cnt = std::min(
      {n, lim.cols, static_cast<int32_t>(std::min<std::size_t>(x.size(), INT32_MAX))});
  if (lim.rows < 2) return false;
  for (int32_t i = 0; i < cnt; ++i) {
    const T xi = x[static_cast<std::size_t>(i)];
    // Negating the accepted range rejects NaN; testing for x below or above the bounds would let
    // it through.
    if (!(lim(0, i) <= xi && xi <= lim(1, i))) return false;
  }
  return true;
}

int64_t Largest_Magnitude(std::span<const int32_t> v) {
  int64_t m = 0;
  // Widening comes first because the magnitude of the int32_t minimum, 2147483648, does not fit in
  // 32 bits.
  for (int32_t x : v) m = std::max<int64_t>(m, std::llabs(static_cast<int64_t>(x)));
  return m;
}

bool Divides_All(int32_t p, std::span<const int32_t> v) {
  // Zeros are divisible by every p and an empty list passes too, so callers deal with a largest
  // magnitude of 0 before they get here.
  for (int32_t x : v)
    if (x % p != 0) return false;
  return true;
}

}  // namespace

bool Same_Vector_I(std::span<const int32_t> a, std::span<const int32_t> b, int32_t n) {
  const std::size_t cnt = Count(n, a.size(), b.size());
  for (std::size_t i = 0; i < cnt; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool Same_Vector_R(std::span<const float> a, std::span<const float> b, int32_t n) {
  const std::size_t cnt = Count(n, a.size(), b.size());
  for (std::size_t i = 0; i < cnt; ++i)
    if (std::fabs(a[i] - b[i]) > Numerics_Tolerance) return false;
  return true;
}

bool Same_Matrix_I(const Array2_I& a, const Array2_I& b, int32_t n) {
  const int32_t cnt = std::min(Square_Count(n, a.rows, a.cols), Square_Count(n, b.rows, b.cols));
  for (int32_t j = 0; j < cnt; ++j)
    for (int32_t i = 0; i < cnt; ++i)
      if (a(i, j) != b(i, j)) return false;
  return true;
}

bool Same_Matrix_R(const Array2_R& a, const Array2_R& b, int32_t n) {
  const int32_t cnt = std::min(Square_Count(n, a.rows, a.cols), Square_Count(n, b.rows, b.cols));
  for (int32_t j = 0; j < cnt; ++j)
    for (int32_t i = 0; i < cnt; ++i)
      if (std::fabs(a(i, j) - b(i, j)) > Numerics_Tolerance) return false;
  return true;
}

bool Are_Proportional_I(std::span<const int32_t> u, std::span<const int32_t> v, int32_t n) {
  return Proportional(u, v, n,
                      [](int32_t a, int32_t b) { return static_cast<float>(a) / static_cast<float>(b); });
}

bool Are_Proportional_R(std::span<const float> u, std::span<const float> v, int32_t n) {
  return Proportional(u, v, n, [](float a, float b) { return a / b; });
}

bool Are_Proportional_C(std::span<const std::complex<float>> u, std::span<const std::complex<float>> v,
                        int32_t n) {
  return Proportional(u, v, n, Ratio);
}

bool Within_Limits_I(int32_t n, const Array2_I& lim, std::span<const int32_t> x) { return Within(n, lim, x); }
bool Within_Limits_R(int32_t n, const Array2_R& lim, std::span<const float> x) { return Within(n, lim, x); }
bool Within_Limits_dp(int32_t n, const Array2_D& lim, std::span<const double> x) { return Within(n, lim, x); }

bool Are_Coprime(std::span<const int32_t> v, std::optional<int32_t> limit) {
  const int64_t m = Largest_Magnitude(v);
  if (m == 1) return true;
  if (m == 0) return false;
  // A common factor cannot exceed the largest magnitude, so m bounds the search when no limit is
  // given.
  const int64_t lim = limit ? static_cast<int64_t>(*limit) : m;
  int32_t k = Prime_Count;
  if (lim <= 2) {
    k = 1;
  } else if (lim <= Prime_Table.back()) {
    // The index of the first prime not below lim, plus one, is a count: lim = 6 finds 7 at index
    // 3, so 2, 3, 5 and 7 are tried.
    k = static_cast<int32_t>(std::lower_bound(Prime_Table.begin(), Prime_Table.end(), lim) -
                             Prime_Table.begin()) +
        1;
  }
  for (int32_t i = 0; i < k; ++i)
    if (Divides_All(Prime_Table[static_cast<std::size_t>(i)], v)) return false;
  return true;
}

void Remove_Common_Factor(std::span<const int32_t> v, std::span<int32_t> w, int32_t* factor) {
  // Working on a copy leaves v unchanged and lets w refer to the same storage.
  std::vector<int32_t> work(v.begin(), v.end());
  int32_t product = 1;
  const int64_t m = Largest_Magnitude(work);
  // At least 2 means some entry is nonzero, without which the division loop below would not end.
  // Staying below the last prime keeps upper_bound off the end, so last + 1 is still a valid
  // iterator.
  if (m >= 2 && m < Prime_Table.back()) {
    // Primes up to the first one above m.
    const auto last = std::upper_bound(Prime_Table.begin(), Prime_Table.end(), m);
    for (auto it = Prime_Table.begin(); it != last + 1; ++it) {
      const int32_t p = *it;
      // Each prime is divided out as often as it fits: {4, 8, 12} is halved twice and leaves {1,
      // 2, 3} with product 4. The product divides the nonzero entries, so it cannot overflow.
      while (Divides_All(p, work)) {
        product *= p;
        for (int32_t& x : work) x /= p;
      }
    }
  }
  // A shorter w receives the leading values, and the tail of a longer one is left as it was.
  const std::size_t cnt = std::min(work.size(), w.size());
  std::copy_n(work.begin(), cnt, w.begin());
  if (factor) *factor = product;
}

}  // namespace vdl::numerics
