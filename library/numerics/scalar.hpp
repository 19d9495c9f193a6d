#pragma once
// Scalar functions of the numerics module: trigonometry with angles in
// degrees (single and double precision), the Bessel functions J0, J1 and Jn
// of the first kind, the error function, factorial, greatest common divisor
// and least common multiple, and the tests whether a value is negligible or
// integral under Numerics_Tolerance (library/numerics/state.hpp).
//
// None of these routines fails or touches the module error state.
#include <complex>
#include <cstdint>
#include <span>

#include "vdl/numerics/lu.hpp"  // Array2

namespace vdl::numerics {

inline constexpr double Deg_To_Rad = 0.017453292519943295;
inline constexpr double Rad_To_Deg = 57.29577951308232;

// Arc functions in degrees. Outside [-1, 1] the arc cosine gives 0 for
// x > 0 and 180 for x < 0, the arc sine 90 and -90. The _sp members evaluate
// the single-precision arc function and convert its result in double.
float Acosd_sp(float x);
double Acosd_dp(double x);
float Asind_sp(float x);
double Asind_dp(double x);
float Atand_sp(float x);
double Atand_dp(double x);
// Ordinate first; the result lies in [-180, 180].
float Atan2d_sp(float y, float x);
double Atan2d_dp(double y, double x);

// Direct functions of an angle in degrees. The _sp members convert the
// angle and evaluate the function in double, rounding once to real.
float Cosd_sp(float angle);
double Cosd_dp(double angle);
float Sind_sp(float angle);
double Sind_dp(double angle);
float Tand_sp(float angle);
double Tand_dp(double angle);

// Bessel functions of the first kind by polynomial and asymptotic
// approximations (about 1e-7 relative accuracy in the polynomial range).
float Bessel_J0(float x);
float Bessel_J1(float x);
// Order n >= 0 by upward (|x| > n) or downward (Miller) recurrence; 0 at
// x = 0 for n >= 2. A negative order takes the upward branch without any
// recurrence step and gives J1(|x|).
float Bessel_Jn(int32_t n, float x);

// erf(x) by rational approximations; +-1 from |x| = 5.8 on.
float Error_Function(float x);

// The factorial of |n| (1 for n = 0). Exact for |n| <= 12; larger
// magnitudes do not fit 32 bits and give 2147483647.
int32_t Factorial(int32_t n);

// Greatest common divisor by Euclid's algorithm. Signs are ignored: the
// result is the divisor of |a| and |b|, Gcd(a, 0) = |a|, Gcd(0, 0) = 0; a
// result of 2^31 (only from -2^31 with 0 or itself) gives 2147483647.
int32_t Gcd(int32_t a, int32_t b);

// Least common multiple; when the smaller argument is below 2 the larger
// one is returned. A multiple beyond 32 bits gives 2147483647.
int32_t Lcm(int32_t a, int32_t b);

// Tests under Numerics_Tolerance: false exactly when the deviation is
// greater than the tolerance (equal passes, and so does a NaN deviation).
bool Is_Negligible_R(float x);
bool Is_Negligible_C(std::complex<float> z);
// |N(x) - x| within the tolerance, N(x) the nearest integer with halves
// away from zero. A value outside the 32-bit integer range is not integral.
bool Is_Integer(float x);
// Every component (element) passes Is_Integer; empty gives true.
bool Is_Integer_Vector(std::span<const float> v);
bool Is_Integer_Matrix(const Array2_R& a);

}  // namespace vdl::numerics
