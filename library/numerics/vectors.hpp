#pragma once
// Small vector and matrix utilities of the numerics module: an overflow-safe
// Euclidean norm, the position of the largest or smallest component, the
// bisection search of an ascending table, reduction of coordinates modulo 1,
// lengths and scalar products under a metric matrix, triangles and traces of
// matrices, the polar angle of a point, the median of a list, exchanges of
// values, vectors and matrices, and evenly spaced points on a segment.
//
// Positions that these routines return (Index_Of_*, Bisect_Index_*) count
// from 1, as the library's callers use them. None of the routines reads
// Numerics_Tolerance or touches the module error state. Matrices are Array2
// (stored by columns, library/numerics/lu.hpp).
#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "vdl/numerics/lu.hpp"  // Array2

namespace vdl::numerics {

// A logical matrix (nonzero is true), the mask of Swap_Masked_Matrix_R.
using Logical_Matrix = Array2<uint8_t>;

// Euclidean norm of x(1..n) without overflow or underflow of the squares;
// n <= 0 gives 0. A count beyond the extent of x is cut to it.
float Norm2_Scaled(int32_t n, std::span<const float> x);

// The same norm over either real type (the scheme of Norm2_Scaled), for
// the kernels written once for float and double.
template <class T>
T Norm2_Scaled_Of(int32_t n, const T* x) {
  if (n <= 0) return T(0);
  const T rdwarf = T(3.834e-20), rgiant = T(1.304e19);
  const T agiant = rgiant / static_cast<T>(n);
  T s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
  for (int32_t i = 0; i < n; ++i) {
    const T xabs = std::fabs(x[i]);
    if (xabs > rdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs > rdwarf) {
      if (xabs > x1max) {
        const T r = x1max / xabs;
        s1 = T(1) + s1 * (r * r);
        x1max = xabs;
      } else {
        const T r = xabs / x1max;
        s1 += r * r;
      }
    } else if (xabs > x3max) {
      const T r = x3max / xabs;
      s3 = T(1) + s3 * (r * r);
      x3max = xabs;
    } else if (xabs != T(0)) {
      const T r = xabs / x3max;
      s3 += r * r;
    }
  }
  if (s1 != T(0)) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != T(0)) {
    if (s2 >= x3max) return std::sqrt(s2 * (T(1) + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * (s2 / x3max + x3max * s3));
  }
  return x3max * std::sqrt(s3);
}

// Position (from 1) of the first largest / smallest component; 1 for an
// empty vector. A NaN component is never selected.
int32_t Index_Of_Max_I(std::span<const int32_t> v);
int32_t Index_Of_Max_R(std::span<const float> v);
int32_t Index_Of_Min_I(std::span<const int32_t> v);
int32_t Index_Of_Min_R(std::span<const float> v);

// Bisection in the ascending table a(1..n): 1 when x <= a(1), n when
// x >= a(n), otherwise the j (from 1) with a(j) < x <= a(j+1). So a value
// equal to an inner entry a(k) gives k-1. The _Full members use the whole
// table. A count beyond the extent of a is cut to it; an empty table, and a
// NaN x, give 0.
int32_t Bisect_Index_I(std::span<const int32_t> a, int32_t n, int32_t x);
int32_t Bisect_Index_R(std::span<const float> a, int32_t n, float x);
int32_t Bisect_Index_I_Full(std::span<const int32_t> a, int32_t x);
int32_t Bisect_Index_R_Full(std::span<const float> a, float x);

// y(i) = (x(i) + 10) - trunc(x(i) + 10), in [0, 1) for x(i) >= -10.
std::vector<float> Reduce_Mod1(std::span<const float> x);

// Length sqrt(h.(G h)) and scalar product h1.(G h2) in real. The vectors
// must have the same length n and G must be n by n; otherwise the result is
// 1.1754944e-38 (the smallest positive normal real).
float Metric_Norm_I(std::span<const int32_t> h, const Array2_R& g);
float Metric_Norm_R(std::span<const float> x, const Array2_R& g);
float Metric_Scalar_I(std::span<const int32_t> h1, std::span<const int32_t> h2, const Array2_R& g);
float Metric_Scalar_R(std::span<const float> x, std::span<const float> y, const Array2_R& g);

// n by n matrix, zero except t(i,j) = a(i,j) for i <= j (upper) or i >= j
// (lower) over i, j up to min(n, rows, columns). n < 0 gives an empty matrix.
Array2_I Upper_Triangle_I(const Array2_I& a, int32_t n);
Array2_R Upper_Triangle_R(const Array2_R& a, int32_t n);
Array2_I Lower_Triangle_I(const Array2_I& a, int32_t n);
Array2_R Lower_Triangle_R(const Array2_R& a, int32_t n);

// Sum of the diagonal over min(rows, columns); 0 for an empty matrix. The
// integer trace saturates at the 32-bit limits.
float Trace_R(const Array2_R& a);
int32_t Trace_I(const Array2_I& a);
std::complex<float> Trace_C(const Array2_C& a);

// Polar angle of the point (x, y), ordinate first, in radians in (-pi, pi],
// or in degrees when in_degrees is true. Both |x| and |y| below 1e-5 give 0.
void Polar_Angle_dp(double y, double x, double& angle, bool in_degrees = false);
void Polar_Angle_sp(float y, float x, float& angle, bool in_degrees = false);

// Median of a(1..n) by selection; a(1..n) is reordered in place. n <= 0
// gives 0. A count beyond the extent of a is cut to it.
void Median_Value(std::span<float> a, int32_t n, float& median);

// Exchanges. Vectors and matrices must have equal extents (a mismatch
// exchanges nothing). The masked members exchange where the mask is true
// and take their extents from the mask (a and b at least as large; the
// parts beyond a's or b's extents are left alone).
void Swap_C(std::complex<float>& a, std::complex<float>& b);
void Swap_Vector_C(std::span<std::complex<float>> a, std::span<std::complex<float>> b);
void Swap_Matrix_C(Array2_C& a, Array2_C& b);
void Swap_I(int32_t& a, int32_t& b);
void Swap_Vector_I(std::span<int32_t> a, std::span<int32_t> b);
void Swap_Matrix_I(Array2_I& a, Array2_I& b);
void Swap_R(float& a, float& b);
void Swap_Vector_R(std::span<float> a, std::span<float> b);
void Swap_Matrix_R(Array2_R& a, Array2_R& b);
void Swap_Masked_R(float& a, float& b, bool mask);
void Swap_Masked_Vector_R(std::span<float> a, std::span<float> b, std::span<const bool> mask);
void Swap_Masked_Matrix_R(Array2_R& a, Array2_R& b, const Logical_Matrix& mask);

// A point of the plane.
struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
};

// Clears all of pts (2 rows), then sets its first n columns to n points
// evenly spaced from p1 to p2, both included. n <= 1 or end points closer
// than 1e-4 leave pts all zero; n is cut to the columns of pts.
void Points_On_Line2D(Point2 p1, Point2 p2, int32_t n, Array2_R& pts);

}  // namespace vdl::numerics
