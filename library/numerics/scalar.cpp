/*
 * Evaluates scalar functions: trigonometry in degrees, Bessel functions of the first kind, the
 * error function, factorial, gcd and lcm, and tests for negligible or whole numbers. Bessel_Jn
 * starts its upward recurrence from Bessel_J0 and Bessel_J1, which share one asymptotic form from
 * |x| = 8 on, and the whole-number tests all rest on Integer_Deviation. Arguments outside a
 * function's domain or range give a limiting value, such as 180 degrees or the largest int32_t,
 * and the module error state is not set. The tolerance tests depend on Numerics_Tolerance.
 */
#include "vdl/numerics/scalar.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "vdl/numerics/state.hpp"

namespace vdl::numerics {

namespace {

constexpr int64_t Int32_Max = std::numeric_limits<int32_t>::max();

// Clamps a 64-bit result to int32_t. Gcd needs it for Gcd(-2147483648, 0), whose value 2147483648
// is one too large.
int32_t Saturated(int64_t v) {
  if (v > Int32_Max) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Deviation of x from its nearest integer (halves away from zero), in real;
// infinity when x lies outside the 32-bit range. NaN stays NaN.
float Integer_Deviation(float x) {
  if (std::isnan(x)) return x;
  // The bounds are exact powers of two in real, and the upper one is excluded because 2147483648
  // does not fit int32_t. The test comes before the cast, which would be undefined outside the
  // range. Inside it, 2.75 rounds to 3 and deviates by 0.25.
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return std::numeric_limits<float>::infinity();
  const float n = static_cast<float>(static_cast<int32_t>(std::lround(x)));
  return std::fabs(n - x);
}

// The deviation fails only when it is greater than the tolerance.
bool Within_Tolerance(float deviation) { return !(deviation > Numerics_Tolerance); }

// Asymptotic form of J0 and J1 for ax >= 8: sqrt(2/(pi ax)) (c P1 - z s Q1)
// with the phase shift, the square root and z s in real, the rest in double.
double Bessel_Asymptotic(float ax, float shift, const double (&p)[5], const double (&q)[5]) {
  // For ax >= 8, z is at most 1, so both polynomials in y = z * z stay within their fitted range.
  // The factor 0.63661975 below is 2/pi.
  const float z = 8.0f / ax;
  const double y = static_cast<double>(z * z);
  const float xx = ax - shift;
  const float s = std::sin(xx);
  const float c = std::cos(xx);
  const double p1 = p[0] + y * (p[1] + y * (p[2] + y * (p[3] + y * p[4])));
  const double q1 = q[0] + y * (q[1] + y * (q[2] + y * (q[3] + y * q[4])));
  const float amp = std::sqrt(0.63661975f / ax);
  return static_cast<double>(amp) * (static_cast<double>(c) * p1 - static_cast<double>(z * s) * q1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Degree trigonometry

float Acosd_sp(float x) {
  // Rounding can push a cosine just past 1, so such values are clamped to the end of the range
  // instead of giving NaN. A NaN argument fails this comparison and passes through std::acos.
  if (std::fabs(x) > 1.0f) return x > 0.0f ? 0.0f : 180.0f;
  return static_cast<float>(static_cast<double>(std::acos(x)) * Rad_To_Deg);
}
double Acosd_dp(double x) {
  if (std::fabs(x) > 1.0) return x > 0.0 ? 0.0 : 180.0;
  return std::acos(x) * Rad_To_Deg;
}
float Asind_sp(float x) {
  if (std::fabs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;
  return static_cast<float>(static_cast<double>(std::asin(x)) * Rad_To_Deg);
}
double Asind_dp(double x) {
  if (std::fabs(x) > 1.0) return x > 0.0 ? 90.0 : -90.0;
  return std::asin(x) * Rad_To_Deg;
}
float Atand_sp(float x) { return static_cast<float>(static_cast<double>(std::atan(x)) * Rad_To_Deg); }
double Atand_dp(double x) { return std::atan(x) * Rad_To_Deg; }
float Atan2d_sp(float y, float x) {
  return static_cast<float>(static_cast<double>(std::atan2(y, x)) * Rad_To_Deg);
}
double Atan2d_dp(double y, double x) { return std::atan2(y, x) * Rad_To_Deg; }

// The single-precision forms convert the angle and take the function in double, rounding once at
// the end. The factor is inexact, so Cosd_sp(90) is a tiny residue, not 0.
float Cosd_sp(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle) * Deg_To_Rad)); }
double Cosd_dp(double angle) { return std::cos(angle * Deg_To_Rad); }
float Sind_sp(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle) * Deg_To_Rad)); }
double Sind_dp(double angle) { return std::sin(angle * Deg_To_Rad); }
float Tand_sp(float angle) { return static_cast<float>(std::tan(static_cast<double>(angle) * Deg_To_Rad)); }
double Tand_dp(double angle) { return std::tan(angle * Deg_To_Rad); }

// ---------------------------------------------------------------------------
// Bessel functions

float Bessel_J0(float x) {
  const float ax = std::fabs(x);
  // Below this limit J0 differs from 1 by at most x * x / 4 = 2.5e-11, which real cannot show.
  if (ax < 1.0e-5f) return 1.0f;
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    const double p = 57568490574.0 +
                     y * (-13362590354.0 +
                          y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
    const double q = 57568490411.0 +
                     y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y * 1.0))));
    return static_cast<float>(p / q);
  }
  static constexpr double p1[5] = {1.0, -0.001098628627, 2.734510407e-5, -2.073370639e-6, 2.093887211e-7};
  static constexpr double q1[5] = {-0.01562499995, 1.430488765e-4, -6.911147651e-6, 7.621095161e-7,
                                   -9.34945152e-8};
  return static_cast<float>(Bessel_Asymptotic(ax, 0.7853982f, p1, q1));
}

float Bessel_J1(float x) {
  const float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 0.0f;
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    const double p = 72362614232.0 +
                     y * (-7895059235.0 +
                          y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606)))));
    const double q = 144725228442.0 +
                     y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y * 1.0))));
    // p / q is even in x and close to 0.5 at 0, so the factor x gives both the odd sign and the
    // slope J1(x) = x/2 near 0. The asymptotic branch works on |x| and restores the sign itself.
    return static_cast<float>(static_cast<double>(x) * (p / q));
  }
  static constexpr double p1[5] = {1.0, 0.00183105, -3.516396496e-5, 2.457520174e-6, -2.40337019e-7};
  static constexpr double q1[5] = {0.04687499995, -2.002690873e-4, 8.449199096e-6, -8.8228987e-7,
                                   1.05787412e-7};
  const double r = Bessel_Asymptotic(ax, 2.3561945f, p1, q1);
  return static_cast<float>(x < 0.0f ? -r : r);
}

float Bessel_Jn(int32_t n, float x) {
  if (n == 0) return Bessel_J0(x);
  if (n == 1) return Bessel_J1(x);
  const float ax = std::fabs(x);
  if (ax == 0.0f) return 0.0f;
  const float tox = 2.0f / ax;
  float value;
  // A negative order always takes the upward branch, also for a NaN argument
  // (the downward start needs sqrt(40 n) of a positive n).
  if (n < 0 || ax > static_cast<float>(n)) {
    float bjm = Bessel_J0(ax);
    float bj = Bessel_J1(ax);
    // Each step forms J(j+1) = (2j/ax) J(j) - J(j-1). For n = 3, j = 1 gives J2 and j = 2 gives
    // J3. Going upward is stable only while the order stays below ax, hence the other branch.
    for (int32_t j = 1; j <= n - 1; ++j) {
      const float bjp = (tox * bj) * static_cast<float>(j) - bjm;
      bjm = bj;
      bj = bjp;
    }
    value = bj;
  } else {
    const float root = std::sqrt(40.0f * static_cast<float>(n));
    // The downward recurrence starts from arbitrary values at an even order m well above n, since
    // their error dies out on the way down. For n = 5 the root is 14 and m = 18. An even m is what
    // makes jsum pick the even orders.
    const int64_t m = 2 * ((static_cast<int64_t>(n) + static_cast<int64_t>(root)) / 2);
    float bjp = 0.0f, ans = 0.0f, sum = 0.0f, bj = 1.0f;
    bool jsum = false;
    for (int64_t j = m; j >= 1; --j) {
      const float bjm = (tox * bj) * static_cast<float>(j) - bjp;
      bjp = bj;
      bj = bjm;
      // All four values are scaled together, so ans / sum is unchanged while overflow is avoided.
      if (std::fabs(bj) > 1.0e10f) {
        bj *= 1.0e-10f;
        bjp *= 1.0e-10f;
        ans *= 1.0e-10f;
        sum *= 1.0e-10f;
      }
      if (jsum) sum += bj;
      jsum = !jsum;
      // After the shift bj holds order j - 1 and bjp order j, so the wanted order is in bjp.
      if (j == n) ans = bjp;
    }
    // The sum holds J0 + J2 + J4 + ... and bj ends as J0. Since J0 + 2 (J2 + J4 + ...) = 1, this
    // is the common factor by which the unnormalised values are too large.
    sum = 2.0f * sum - bj;
    value = ans / sum;
  }
  if (x < 0.0f && n % 2 == 1) value = -value;
  return value;
}

// ---------------------------------------------------------------------------
// Error function

float Error_Function(float x) {
  // Without this exit a NaN would fail every range test and come out as -1.
  if (std::isnan(x)) return x;
  const float ax = std::fabs(x);
  const float t = x * x;
  // Small arguments get erf directly, as 1 - h would lose digits by cancellation. The branches
  // after it compute h = erfc(ax), and the last line turns it into erf with the sign of x.
  if (ax <= 0.5f) {
    const double td = t;
    const float p = static_cast<float>(
        1.128379167095513 +
        td * (0.0479137145607681 +
              td * (0.0323076579225834 + td * (-0.00133733772997339 + td * 7.7105849500132e-5))));
    const float q = static_cast<float>(
        1.0 + td * (0.375795757275549 + td * (0.0538971687740286 + td * 0.00301048631703895)));
    return x * (p / q);
  }
  float h;
  if (ax <= 4.0f) {
    static constexpr double p8[8] = {300.459261020162,  451.918953711873,    339.320816734344,
                                     152.98928504694,   43.1622272220567,    7.21175825088309,
                                     0.564195517478974, -1.36864857382717e-7};
    static constexpr double q8[8] = {300.459260956983, 790.950925327898, 931.35409485061,  638.980264465631,
                                     277.585444743988, 77.0001529352295, 12.7827273196294, 1.0};
    const double a = ax;
    double p = p8[7], q = q8[7];
    // Coefficients are stored from the constant term up, so Horner's scheme starts at index 7.
    for (int k = 6; k >= 0; --k) {
      p = p * a + p8[k];
      q = q * a + q8[k];
    }
    h = std::exp(-t) * static_cast<float>(p) / static_cast<float>(q);
  } else if (ax < 5.8f) {
    const double u = static_cast<double>(1.0f / t);
    const float r = static_cast<float>(
        0.282094791773523 +
        u * (4.6580782871847 + u * (21.3688200555087 + u * (26.2370141675169 + u * 2.10144126479064))));
    const float s = static_cast<float>(
        1.0 + u * (18.0124575948747 + u * (99.0191814623914 + u * (187.11481179959 + u * 94.153775055546))));
    h = std::exp(-t) * ((0.5641896f - r / (t * s)) / ax);
  } else {
    // Here erfc is far below the spacing of real numbers next to 1; infinities end here too.
    return x >= 0.0f ? 1.0f : -1.0f;
  }
  return x >= 0.0f ? 1.0f - h : -(1.0f - h);
}

// ---------------------------------------------------------------------------
// Integer functions

int32_t Factorial(int32_t n) {
  // The sign is dropped, so Factorial(-4) is 24. 12! = 479001600 is the last that fits int32_t;
  // beyond it the largest int32_t stands for overflow.
  const int64_t m = std::llabs(static_cast<int64_t>(n));
  if (m > 12) return std::numeric_limits<int32_t>::max();
  int64_t f = 1;
  for (int64_t k = 2; k <= m; ++k) f *= k;
  return static_cast<int32_t>(f);
}

int32_t Gcd(int32_t a, int32_t b) {
  int64_t u = std::llabs(static_cast<int64_t>(a));
  int64_t v = std::llabs(static_cast<int64_t>(b));
  if (u < v) std::swap(u, v);
  // Euclid's algorithm: 18 and 12 become 12 and 6, then 6 and 0, giving 6. With both arguments 0
  // the result is 0.
  while (v != 0) {
    const int64_t r = u % v;
    u = v;
    v = r;
  }
  return Saturated(u);
}

int32_t Lcm(int32_t a, int32_t b) {
  const int32_t larger = a > b ? a : b;
  const int32_t smaller = a > b ? b : a;
  // This also keeps a zero gcd out of the division: Lcm(0, 5) returns 5.
  if (smaller < 2) return larger;
  const int64_t g = Gcd(larger, smaller);
  // Dividing first is exact, as g divides larger: 6 and 4 give 6 / 2 * 4 = 12. A multiple too
  // large for int32_t is clamped.
  return Saturated(static_cast<int64_t>(larger) / g * static_cast<int64_t>(smaller));
}

// ---------------------------------------------------------------------------
// Tolerance tests

bool Is_Negligible_R(float x) { return Within_Tolerance(std::fabs(x)); }

bool Is_Negligible_C(std::complex<float> z) {
  const double re = z.real();
  const double im = z.imag();
  // The squares are taken in double, where no finite real overflows. The negated comparison lets
  // NaN count as negligible, as in Within_Tolerance.
  return !(std::sqrt(re * re + im * im) > static_cast<double>(Numerics_Tolerance));
}

bool Is_Integer(float x) { return Within_Tolerance(Integer_Deviation(x)); }

bool Is_Integer_Vector(std::span<const float> v) {
  for (float x : v)
    if (!Is_Integer(x)) return false;
  return true;
}

// Tests the whole storage, not a leading block; an empty matrix passes.
bool Is_Integer_Matrix(const Array2_R& a) { return Is_Integer_Vector(a.data); }

}  // namespace vdl::numerics
