#pragma once
// Interpolating cubic splines through tabulated curves, the first-derivative
// curve of a spline and repeated moving-average smoothing. All values are
// single precision; the routines keep nothing between calls.
//
// A spline is given by strictly increasing abscissae x, ordinates y and the
// second derivatives y2 at the knots (from Spline_D2 or Spline_D2_Flat).
// Counts larger than an array's extent are cut to it. Equal neighbouring
// abscissae do not divide by zero: a zero-width interval contributes a zero
// chord slope to the second derivatives, Spline_Value on such an interval
// (only reached by extrapolation) takes y(lo) below it and y(hi) from it
// on, and First_Derivative gives 0 where the step is zero.
#include <cstdint>
#include <span>

namespace vdl::numerics {

// End slopes strictly greater than this select a natural end (second
// derivative zero); callers pass 9.9e32.
inline constexpr float Natural_End_Slope = 1.0e30f;

// Second derivatives y2(1..n) of the spline through (x, y) with the first
// derivative slope_first at x(1) and slope_last at x(n), or natural ends.
// n < 2 gives zero second derivatives.
void Spline_D2(std::span<const float> x, std::span<const float> y, int32_t n, float slope_first,
               float slope_last, std::span<float> y2);

// As Spline_D2 with the end slopes taken from the first and the last chord.
void Spline_D2_Flat(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> y2);

// Value at xp of the spline (x, y, y2); outside [x(1), x(n)] the end cubic
// is extrapolated. n = 1 gives y(1), n < 1 gives 0.
void Spline_Value(std::span<const float> x, std::span<const float> y, std::span<const float> y2, int32_t n,
                  float xp, float& yp);

// The power of two the ordinates of a spline are multiplied by before its
// second derivatives are found (and its values divided by after), so that
// ordinates near the top of single precision over small steps give finite
// second derivatives: 1 while the largest magnitude of y(1..n) is below
// Spline_Scale_Top, so that ordinary curves keep every digit; a power of
// two changes no digit of the others.
inline constexpr float Spline_Scale_Top = 18446744073709551616.0f;  // 2^64
float Spline_Scale(std::span<const float> y, int32_t n);

// d1(i) = (S(x(i) + h/2) - S(x(i) - h/2)) / h with h = x(i+1) - x(i) (the
// last interval's step at i = n): a central difference of spline values.
void First_Derivative(std::span<const float> x, std::span<const float> y, int32_t n,
                      std::span<const float> y2, std::span<float> d1);

// passes of neighbour-weighted smoothing of y(1..n) in place (weights 10,
// 5, 1 at distances 1, 2, 3; the point itself has weight 0), so passes
// compound. passes < 1 writes nothing; n < 6 leaves y as it is.
void Smooth_Data(std::span<float> y, int32_t n, int32_t passes);

// The same into ys with y left unchanged: every pass smooths the same y, so
// ys holds one pass whatever passes (>= 1) is. passes < 1 writes nothing;
// for n < 6, ys receives a copy of y.
void Smooth_Data(std::span<const float> y, int32_t n, int32_t passes, std::span<float> ys);

}  // namespace vdl::numerics
