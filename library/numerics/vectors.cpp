/*
 * Implements the numerics helpers as thin typed wrappers over templates in an unnamed namespace,
 * so the integer, real and complex versions of a search or exchange share one algorithm. Counts
 * given by the caller pass through Count_In before they bound an index in the norm, the bisection
 * and the median. Vectors and matrices use 0-based subscripts inside, while returned positions are
 * shifted to count from 1. The functions share no state and set no error: arguments that do not
 * fit give a fixed value or leave the data alone. The median reorders its input, and the points
 * routine clears its output before it checks anything.
 */
#include "vdl/numerics/vectors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vdl::numerics {

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Half_Pi = 1.5707963267948966;
constexpr double Rad_To_Deg = 57.29577951308232;

// The smallest positive normal real: the result of a metric routine whose
// arguments do not fit together.
constexpr float Metric_Mismatch = std::numeric_limits<float>::min();

// A count cut to [0, extent].
std::size_t Count_In(int32_t n, std::size_t extent) {
  // The sign is tested before the cast: -1 as an unsigned size would be huge and would be cut to
  // the full extent instead of 0.
  if (n <= 0) return 0;
  return std::min(static_cast<std::size_t>(n), extent);
}

template <class T>
int32_t Index_Of_Extreme(std::span<const T> v, bool largest) {
  // The size of v serves as the mark for "nothing selected yet", since no valid index equals it.
  std::size_t best = v.size();
  for (std::size_t i = 0; i < v.size(); ++i) {
    if constexpr (std::is_floating_point_v<T>)
      if (std::isnan(v[i])) continue;
    // The strict comparison keeps the first of equal extremes: {NaN, 2, 5, 5} gives position 3 for
    // the largest. The first component that is not NaN is taken without a comparison.
    if (best == v.size() || (largest ? v[i] > v[best] : v[i] < v[best])) best = i;
  }
  // A vector with nothing but NaN components ends here with the mark still set and gives 1, like
  // an empty one.
  return best == v.size() ? 1 : static_cast<int32_t>(best + 1);
}

// Halves the bracket (lo, hi) of 1-based positions while keeping a(lo) < x <= a(hi). In {1, 3, 5,
// 7} with x = 5 the bracket goes from (0, 5) to (2, 5) and (2, 3), and the result is 2.
template <class T>
int32_t Bisect(std::span<const T> a, int32_t n, T x) {
  const std::size_t count = Count_In(n, a.size());
  if (count == 0) return 0;
  const auto last = static_cast<int32_t>(count);
  // The two end tests come first, so for an ordinary x the loop meets only values strictly inside
  // the table and lo ends at 1 or more.
  if (x <= a[0]) return 1;
  if (x >= a[count - 1]) return last;
  // 64-bit bounds: hi starts at n + 1, which a full 32-bit count overflows.
  int64_t lo = 0, hi = int64_t{last} + 1;
  while (hi - lo > 1) {
    const int64_t mid = (lo + hi) / 2;
    // For a NaN x this is false at every step, as were both end tests, so hi falls to 1 and lo
    // stays 0.
    if (x > a[static_cast<std::size_t>(mid - 1)])
      lo = mid;
    else
      hi = mid;
  }
  return static_cast<int32_t>(lo);
}

// Whether h1 and h2 have the same length n and G is n by n.
bool Metric_Fits(std::size_t n1, std::size_t n2, const Array2_R& g) {
  return n2 == n1 && static_cast<std::size_t>(g.rows) == n1 && static_cast<std::size_t>(g.cols) == n1;
}

// h1.(G h2) in real, the extents checked by the caller (Metric_Fits).
template <class T>
float Metric_Product(std::span<const T> h1, std::span<const T> h2, const Array2_R& g) {
  // An empty vector with a 0 by 0 matrix passes Metric_Fits and gives 0 here, not the mismatch
  // value.
  const auto n = static_cast<int32_t>(h1.size());
  float s = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    float gh = 0.0f;
    // Row i of G is summed against h2 first and weighted with h1(i) afterwards. G is not assumed
    // symmetric, so exchanging h1 and h2 can change the result.
    for (int32_t j = 0; j < n; ++j) gh += g(i, j) * static_cast<float>(h2[static_cast<std::size_t>(j)]);
    s += static_cast<float>(h1[static_cast<std::size_t>(i)]) * gh;
  }
  return s;
}

template <class T>
Array2<T> Triangle(const Array2<T>& a, int32_t n, bool upper) {
  Array2<T> t(n, n);
  // The bound uses t.rows rather than n, so the copy follows the extent the result really has; the
  // parts of t beyond a stay as constructed.
  const int32_t m = std::min({t.rows, a.rows, a.cols});
  for (int32_t j = 0; j < m; ++j)
    for (int32_t i = 0; i < m; ++i)
      if (upper ? i <= j : i >= j) t(i, j) = a(i, j);
  return t;
}

template <class T>
void Swap_Same_Extent(std::span<T> a, std::span<T> b) {
  if (a.size() != b.size()) return;
  for (std::size_t i = 0; i < a.size(); ++i) std::swap(a[i], b[i]);
}

template <class T>
void Swap_Same_Shape(Array2<T>& a, Array2<T>& b) {
  if (a.rows != b.rows || a.cols != b.cols) return;
  // Rows and columns agree at this point, so exchanging the storage alone exchanges the matrices.
  std::swap(a.data, b.data);
}

}  // namespace

// ---------------------------------------------------------------------------
// Norm and search

float Norm2_Scaled(int32_t n, std::span<const float> x) {
  const std::size_t count = Count_In(n, x.size());
  return Norm2_Scaled_Of<float>(static_cast<int32_t>(count), x.data());
}

int32_t Index_Of_Max_I(std::span<const int32_t> v) { return Index_Of_Extreme(v, true); }
int32_t Index_Of_Max_R(std::span<const float> v) { return Index_Of_Extreme(v, true); }
int32_t Index_Of_Min_I(std::span<const int32_t> v) { return Index_Of_Extreme(v, false); }
int32_t Index_Of_Min_R(std::span<const float> v) { return Index_Of_Extreme(v, false); }

int32_t Bisect_Index_I(std::span<const int32_t> a, int32_t n, int32_t x) { return Bisect(a, n, x); }
int32_t Bisect_Index_R(std::span<const float> a, int32_t n, float x) { return Bisect(a, n, x); }
int32_t Bisect_Index_I_Full(std::span<const int32_t> a, int32_t x) {
  // The size is cut before the cast; a larger one could turn negative as a 32-bit count and make
  // Bisect answer 0.
  return Bisect(a, static_cast<int32_t>(std::min<std::size_t>(a.size(), INT32_MAX)), x);
}
int32_t Bisect_Index_R_Full(std::span<const float> a, float x) {
  return Bisect(a, static_cast<int32_t>(std::min<std::size_t>(a.size(), INT32_MAX)), x);
}

// ---------------------------------------------------------------------------
// Coordinates and metric

std::vector<float> Reduce_Mod1(std::span<const float> x) {
  std::vector<float> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Adding 10 lifts slightly negative coordinates above zero, because trunc rounds toward zero:
    // -0.25 becomes 9.75 and gives 0.75, while 1.25 becomes 11.25 and gives 0.25. Below -10 the
    // sum is negative and so is its remainder.
    const float s = x[i] + 10.0f;
    y[i] = s - std::trunc(s);
  }
  return y;
}

float Metric_Norm_I(std::span<const int32_t> h, const Array2_R& g) {
  // Passing the same length twice leaves only the shape of G to be checked.
  if (!Metric_Fits(h.size(), h.size(), g)) return Metric_Mismatch;
  return std::sqrt(Metric_Product(h, h, g));
}
float Metric_Norm_R(std::span<const float> x, const Array2_R& g) {
  if (!Metric_Fits(x.size(), x.size(), g)) return Metric_Mismatch;
  return std::sqrt(Metric_Product(x, x, g));
}
float Metric_Scalar_I(std::span<const int32_t> h1, std::span<const int32_t> h2, const Array2_R& g) {
  if (!Metric_Fits(h1.size(), h2.size(), g)) return Metric_Mismatch;
  return Metric_Product(h1, h2, g);
}
float Metric_Scalar_R(std::span<const float> x, std::span<const float> y, const Array2_R& g) {
  if (!Metric_Fits(x.size(), y.size(), g)) return Metric_Mismatch;
  return Metric_Product(x, y, g);
}

// ---------------------------------------------------------------------------
// Matrices

Array2_I Upper_Triangle_I(const Array2_I& a, int32_t n) { return Triangle(a, n, true); }
Array2_R Upper_Triangle_R(const Array2_R& a, int32_t n) { return Triangle(a, n, true); }
Array2_I Lower_Triangle_I(const Array2_I& a, int32_t n) { return Triangle(a, n, false); }
Array2_R Lower_Triangle_R(const Array2_R& a, int32_t n) { return Triangle(a, n, false); }

float Trace_R(const Array2_R& a) {
  float t = 0.0f;
  for (int32_t i = 0; i < std::min(a.rows, a.cols); ++i) t += a(i, i);
  return t;
}

int32_t Trace_I(const Array2_I& a) {
  // Fewer than 2^31 terms of 32-bit size cannot overflow a 64-bit sum, so one clamp at the end is
  // enough: 2000000000 twice gives 2147483647. Clamping at each step would lose later terms of the
  // opposite sign.
  int64_t t = 0;
  for (int32_t i = 0; i < std::min(a.rows, a.cols); ++i) t += a(i, i);
  return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

std::complex<float> Trace_C(const Array2_C& a) {
  float re = 0.0f, im = 0.0f;
  for (int32_t i = 0; i < std::min(a.rows, a.cols); ++i) {
    re += a(i, i).real();
    im += a(i, i).imag();
  }
  return {re, im};
}

// ---------------------------------------------------------------------------
// Polar angle and median

void Polar_Angle_dp(double y, double x, double& angle, bool in_degrees) {
  // The single precision constant is widened on purpose of equality: both versions then compare
  // against the same threshold value.
  const double eps = static_cast<double>(1.0e-5f);
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax < eps && ay < eps) {
    angle = 0.0;
    return;
  }
  double f;
  if (ax < eps) {
    f = Half_Pi;
  } else {
    // The smaller magnitude is divided by the larger, so the quotient stays within 1 and g is the
    // angle in the first quadrant. The signs are applied afterwards: x = -1, y = 1 has g = pi/4
    // and f = 3 pi/4, and y = -1 turns that into -3 pi/4.
    const double g = ax > ay ? std::atan(ay / ax) : Half_Pi - std::atan(ax / ay);
    f = x < 0.0 ? Pi - g : g;
  }
  // y = 0 is not below zero, so a point on the negative x axis gets +pi.
  angle = y < 0.0 ? -f : f;
  if (in_degrees) angle *= Rad_To_Deg;
}

void Polar_Angle_sp(float y, float x, float& angle, bool in_degrees) {
  const float eps = 1.0e-5f;
  const float ax = std::fabs(x), ay = std::fabs(y);
  if (ax < eps && ay < eps) {
    angle = 0.0f;
    return;
  }
  float f;
  if (ax < eps) {
    f = static_cast<float>(Half_Pi);
  } else {
    const float g = ax > ay ? std::atan(ay / ax)
                            : static_cast<float>(Half_Pi - static_cast<double>(std::atan(ax / ay)));
    // The subtraction from Pi runs in double and is rounded once, on the conversion back to float.
    f = x < 0.0f ? static_cast<float>(Pi - static_cast<double>(g)) : g;
  }
  angle = y < 0.0f ? -f : f;
  if (in_degrees) angle = static_cast<float>(static_cast<double>(angle) * Rad_To_Deg);
}

void Median_Value(std::span<float> a, int32_t n, float& median) {
  const std::size_t count = Count_In(n, a.size());
  if (count == 0) {
    median = 0.0f;
    return;
  }
  if (count == 1) {
    median = a[0];
    return;
  }
  if (count == 2) {
    median = (a[0] + a[1]) * 0.5f;
    return;
  }
  // Selection of the upper middle position r (0-based k) in the window
  // [l, ir]; the median of three at l, l+1 and ir guards both scans.
  const std::size_t k = count / 2;
  // Each pass partitions the window around one pivot and keeps the side that holds k. For {5, 1,
  // 4, 2, 3} with k = 2 the first pivot is 4 and lands at index 3, so ir becomes 2; the next pivot
  // is 2 at index 1, so l becomes 2 and a[2] = 3 is the median.
  std::size_t l = 0, ir = count - 1;
  for (;;) {
    if (ir <= l + 1) {
      if (ir == l + 1 && a[ir] < a[l]) std::swap(a[l], a[ir]);
      break;
    }
    // The middle element goes to l + 1 as pivot candidate, which avoids poor splits on lists that
    // are already sorted. The three exchanges after it establish a[l] <= a[l + 1] <= a[ir].
    std::swap(a[(l + ir) / 2], a[l + 1]);
    if (a[l] > a[ir]) std::swap(a[l], a[ir]);
    if (a[l + 1] > a[ir]) std::swap(a[l + 1], a[ir]);
    if (a[l] > a[l + 1]) std::swap(a[l], a[l + 1]);
    std::size_t i = l + 1, j = ir;
    const float pivot = a[l + 1];
    for (;;) {
      // Neither scan tests the window's bounds: a[ir] stops the upward one and the pivot at l + 1
      // stops the downward one. Removing the ordering above would let them run out of the window.
      do ++i;
      while (a[i] < pivot);
      do --j;
      while (a[j] > pivot);
      if (j < i) break;
      std::swap(a[i], a[j]);
    }
    // The pivot moves to j, its final sorted position, with no greater value before it in the
    // window and no smaller one after it.
    a[l + 1] = a[j];
    a[j] = pivot;
    // When j equals k both lines apply, the window becomes empty and the next pass ends the loop
    // with a[k] in place.
    if (j >= k) ir = j - 1;
    if (j <= k) l = i;
  }
  if (count % 2 == 1) {
    median = a[k];
    return;
  }
  // Everything left of position k is no greater than a(k): the lower middle
  // value is the largest of them.
  float lower = a[0];
  for (std::size_t i = 1; i < k; ++i)
    if (a[i] > lower) lower = a[i];
  // For {4, 1, 3, 2} the upper middle value is 3 and the lower one 2, which gives 2.5.
  median = (lower + a[k]) * 0.5f;
}

// ---------------------------------------------------------------------------
// Exchanges

void Swap_C(std::complex<float>& a, std::complex<float>& b) { std::swap(a, b); }
void Swap_Vector_C(std::span<std::complex<float>> a, std::span<std::complex<float>> b) {
  Swap_Same_Extent(a, b);
}
void Swap_Matrix_C(Array2_C& a, Array2_C& b) { Swap_Same_Shape(a, b); }
void Swap_I(int32_t& a, int32_t& b) { std::swap(a, b); }
void Swap_Vector_I(std::span<int32_t> a, std::span<int32_t> b) { Swap_Same_Extent(a, b); }
void Swap_Matrix_I(Array2_I& a, Array2_I& b) { Swap_Same_Shape(a, b); }
void Swap_R(float& a, float& b) { std::swap(a, b); }
void Swap_Vector_R(std::span<float> a, std::span<float> b) { Swap_Same_Extent(a, b); }
void Swap_Matrix_R(Array2_R& a, Array2_R& b) { Swap_Same_Shape(a, b); }

void Swap_Masked_R(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}

void Swap_Masked_Vector_R(std::span<float> a, std::span<float> b, std::span<const bool> mask) {
  const std::size_t n = std::min({mask.size(), a.size(), b.size()});
  for (std::size_t i = 0; i < n; ++i)
    if (mask[i]) std::swap(a[i], b[i]);
}

void Swap_Masked_Matrix_R(Array2_R& a, Array2_R& b, const Logical_Matrix& mask) {
  const int32_t rows = std::min({mask.rows, a.rows, b.rows});
  const int32_t cols = std::min({mask.cols, a.cols, b.cols});
  for (int32_t j = 0; j < cols; ++j)
    for (int32_t i = 0; i < rows; ++i)
      if (mask(i, j) != 0) std::swap(a(i, j), b(i, j));
}

// ---------------------------------------------------------------------------
// Points on a segment

void Points_On_Line2D(Point2 p1, Point2 p2, int32_t n, Array2_R& pts) {
  // Clearing comes before the checks, so each early return leaves zeros rather than old points.
  std::fill(pts.data.begin(), pts.data.end(), 0.0f);
  const float tol = 1.0e-4f;
  const float dx = p2.x - p1.x, dy = p2.y - p1.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (pts.rows < 2) return;
  const int32_t count = std::min(n, pts.cols);
  if (count <= 1 || d <= tol) return;
  pts(0, 0) = p1.x;
  pts(1, 0) = p1.y;
  const int32_t last = count - 1;
  if (count > 2) {
    // There is one step fewer than points: 5 points on a length of 8 lie 2 apart.
    const float steps = static_cast<float>(count - 1);
    for (int32_t k = 1; k < last; ++k) {
      float x, y;
      // A level segment is stepped from the column before, so the columns must be filled in
      // ascending order, starting from p1 in column 0. The steep case below does the same with y
      // and avoids a division by a tiny dx.
      if (std::fabs(dy) <= tol) {
        const float step = std::fabs(dx) / steps;
        x = p2.x > p1.x ? pts(0, k - 1) + step : pts(0, k - 1) - step;
        y = p1.y;
      } else if (std::fabs(dx) <= tol) {
        const float step = std::fabs(dy) / steps;
        y = p2.y > p1.y ? pts(1, k - 1) + step : pts(1, k - 1) - step;
        x = p1.x;
      } else {
        // The point of the line y = m x + c at distance t d from p1.
        const float m = dy / dx;
        const float c = p1.y - p1.x * m;
        const float t = static_cast<float>(k) / steps;
        // Putting y = m x + c into the circle of radius dt around p1 gives a2 x^2 + b x + c0 = 0.
        // From (0, 0) to (3, 4) with 3 points, dt = 2.5 and m = 4/3 give x = 1.5 and y = 2.
        const float a2 = 1.0f + m * m;
        const float b = 2.0f * ((c - p1.y) * m - p1.x);
        const float dt = d * t;
        const float c0 = p1.x * p1.x + (c - p1.y) * (c - p1.y) - dt * dt;
        // Rounding can push the discriminant slightly below zero, where the square root would be
        // NaN.
        const float disc = std::max(0.0f, b * b - 4.0f * a2 * c0);
        const float root = (-b + std::sqrt(disc)) / (2.0f * a2);
        // The roots lie on either side of p1. The larger one is right when the segment runs to the
        // right; when p2.x is smaller than p1.x the range test cannot hold and the smaller root is
        // used.
        x = (p1.x <= root && root <= p2.x) ? root : (-b - std::sqrt(disc)) / (2.0f * a2);
        y = m * x + c;
      }
      pts(0, k) = x;
      pts(1, k) = y;
    }
  }
  // The last column is copied from p2, so rounding in the steps does not reach the end point.
  pts(0, last) = p2.x;
  pts(1, last) = p2.y;
}

}  // namespace vdl::numerics
