/*
 * Finds the second derivatives of a cubic spline at its knots, evaluates the spline,
 * differentiates it by differences and smooths tabulated curves. The second derivatives must be
 * computed first, because evaluation and differentiation read them with the same x, y and count.
 * Public entry points that take several arrays cut the count to the shortest one, then hand over
 * to the file-local helpers, which index without further checks. Scratch vectors live only for one
 * call.
 */
#include "vdl/numerics/splines.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vdl::numerics {
namespace {

std::size_t Cut(int32_t n, std::initializer_list<std::size_t> extents) {
  // Tested before the cast, since a negative n would become a huge unsigned count. With n = 10 and
  // extents 8 and 12 the result is 8.
  if (n <= 0) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(n), std::min(extents));
}

// a/b, or 0 where b is zero (equal abscissae).
float Quot(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Chord means an end slope equal to the first or last chord, which makes the end's right-hand side
// zero, so no slope value is needed.
enum class End { Natural, Slope, Chord };

// Solves the tridiagonal continuity equations in one forward and one backward sweep. y2 holds the
// elimination factors in between, so it must not overlap x or y, which are still being read.
void Second_Derivatives(std::span<const float> x, std::span<const float> y, std::size_t n, End first,
                        float s_first, End last, float s_last, std::span<float> y2) {
  if (n < 2) {
    std::fill_n(y2.begin(), n, 0.0f);
    return;
  }
  std::vector<float> u(n);
  if (first == End::Natural) {
    y2[0] = 0.0f;
    u[0] = 0.0f;
  } else {
    y2[0] = -0.5f;
    u[0] = first == End::Slope ? Quot(3.0f, x[1] - x[0]) * (Quot(y[1] - y[0], x[1] - x[0]) - s_first) : 0.0f;
  }
  // For x = 0, 1, 2 and y = 0, 1, 0 with natural ends: sig = 0.5, p = 2, y2[1] = -0.25, u[1] = -3,
  // and the backward sweep turns y2 into 0, -3, 0.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const float sig = Quot(x[i] - x[i - 1], x[i + 1] - x[i - 1]);
    const float p = sig * y2[i - 1] + 2.0f;
    y2[i] = Quot(sig - 1.0f, p);
    float t = 6.0f * (Quot(y[i + 1] - y[i], x[i + 1] - x[i]) - Quot(y[i] - y[i - 1], x[i] - x[i - 1]));
    t = Quot(t, x[i + 1] - x[i - 1]) - sig * u[i - 1];
    u[i] = Quot(t, p);
  }
  float q = 0.0f, w = 0.0f;
  if (last != End::Natural) {
    q = 0.5f;
    if (last == End::Slope)
      w = Quot(3.0f, x[n - 1] - x[n - 2]) * (s_last - Quot(y[n - 1] - y[n - 2], x[n - 1] - x[n - 2]));
  }
  y2[n - 1] = Quot(w - q * u[n - 2], q * y2[n - 2] + 1.0f);
  for (std::size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
}

float Evaluate(std::span<const float> x, std::span<const float> y, std::span<const float> y2, std::size_t n,
               float xp) {
  if (n == 0) return 0.0f;
  if (n == 1) return y[0];
  // The end knots are never compared, so an xp outside the table keeps the first or last interval.
  // An xp equal to an inner knot takes the interval to its right.
  std::size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t k = (hi + lo) / 2;
    if (x[k] > xp)
      hi = k;
    else
      lo = k;
  }
  const float h = x[hi] - x[lo];
  if (h == 0.0f) return xp < x[lo] ? y[lo] : y[hi];
  // a + b = 1, and at a knot the cubic terms vanish, leaving the tabulated y. The 0, 1, 0 curve
  // above gives 0.5 + 0.1875 = 0.6875 at xp = 0.5.
  const float a = (x[hi] - xp) / h;
  const float b = (xp - x[lo]) / h;
  return a * y[lo] + b * y[hi] + h * h * ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) / 6.0f;
}

// One pass of the neighbour-weighted mean of y into w (n >= 6).
void Smooth_Pass(std::span<const float> y, std::size_t n, std::vector<float>& w) {
  // Near the ends the missing neighbours are dropped and the divisor is the sum of the weights
  // left: 16, 26 and 31, against 32 inside. A constant curve therefore stays constant up to
  // rounding.
  w[0] = (10.0f * y[1] + 5.0f * y[2] + y[3]) * 0.0625f;
  w[1] = (10.0f * (y[0] + y[2]) + 5.0f * y[3] + y[4]) / 26.0f;
  w[2] = (10.0f * (y[1] + y[3]) + 5.0f * (y[0] + y[4]) + y[5]) / 31.0f;
  for (std::size_t j = 3; j + 3 < n; ++j)
    w[j] = ((y[j - 3] + y[j + 3]) + 5.0f * (y[j - 2] + y[j + 2]) + 10.0f * (y[j - 1] + y[j + 1])) * 0.03125f;
  const std::size_t l = n - 1;
  w[l - 2] = (10.0f * (y[l - 1] + y[l - 3]) + 5.0f * (y[l] + y[l - 4]) + y[l - 5]) / 31.0f;
  w[l - 1] = (10.0f * (y[l] + y[l - 2]) + 5.0f * y[l - 3] + y[l - 4]) / 26.0f;
  w[l] = (10.0f * y[l - 1] + 5.0f * y[l - 2] + y[l - 3]) * 0.0625f;
}

}  // namespace

void Spline_D2(std::span<const float> x, std::span<const float> y, int32_t n, float slope_first,
               float slope_last, std::span<float> y2) {
  Second_Derivatives(x, y, Cut(n, {x.size(), y.size(), y2.size()}),
                     slope_first > Natural_End_Slope ? End::Natural : End::Slope, slope_first,
                     slope_last > Natural_End_Slope ? End::Natural : End::Slope, slope_last, y2);
}

void Spline_D2_Flat(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> y2) {
  Second_Derivatives(x, y, Cut(n, {x.size(), y.size(), y2.size()}), End::Chord, 0.0f, End::Chord, 0.0f, y2);
}

float Spline_Scale(std::span<const float> y, int32_t n) {
  float top = 0.0f;
  // Infinities and NaNs are skipped so that they cannot decide the scale.
  for (std::size_t i = 0; i < std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), y.size()); ++i)
    if (std::isfinite(y[i])) top = std::max(top, std::fabs(y[i]));
  if (top < Spline_Scale_Top) return 1.0f;
  int exponent = 0;
  // top lies in [2^(exponent-1), 2^exponent), so the scaled maximum lands in [2^63, 2^64). For top
  // = 2^100 the exponent is 101 and the factor 2^-37.
  std::frexp(top, &exponent);
  return std::ldexp(1.0f, 64 - exponent);
}

void Spline_Value(std::span<const float> x, std::span<const float> y, std::span<const float> y2, int32_t n,
                  float xp, float& yp) {
  yp = Evaluate(x, y, y2, Cut(n, {x.size(), y.size(), y2.size()}), xp);
}

void First_Derivative(std::span<const float> x, std::span<const float> y, int32_t n,
                      std::span<const float> y2, std::span<float> d1) {
  const std::size_t cnt = Cut(n, {x.size(), y.size(), y2.size(), d1.size()});
  float h = 0.0f;
  for (std::size_t i = 0; i < cnt; ++i) {
    // At the last point h keeps the previous step. A single point leaves it 0 and gets derivative
    // 0.
    if (i + 1 < cnt) h = x[i + 1] - x[i];
    if (h == 0.0f) {
      d1[i] = 0.0f;
      continue;
    }
    const float left = Evaluate(x, y, y2, cnt, x[i] - h / 2.0f);
    const float right = Evaluate(x, y, y2, cnt, x[i] + h / 2.0f);
    d1[i] = (right - left) / h;
  }
}

void Smooth_Data(std::span<float> y, int32_t n, int32_t passes) {
  const std::size_t cnt = Cut(n, {y.size()});
  if (passes < 1 || cnt < 6) return;
  std::vector<float> w(cnt);
  for (int32_t p = 0; p < passes; ++p) {
    // Goes through w because each mean needs neighbours that are not yet smoothed.
    Smooth_Pass(y, cnt, w);
    std::copy(w.begin(), w.end(), y.begin());
  }
}

void Smooth_Data(std::span<const float> y, int32_t n, int32_t passes, std::span<float> ys) {
  const std::size_t cnt = Cut(n, {y.size(), ys.size()});
  if (passes < 1) return;
  if (cnt < 6) {
    std::copy_n(y.begin(), cnt, ys.begin());
    return;
  }
  // Each pass reads the unchanged y, so one pass gives the result of all.
  std::vector<float> w(cnt);
  Smooth_Pass(y, cnt, w);
  std::copy(w.begin(), w.end(), ys.begin());
}

}  // namespace vdl::numerics
