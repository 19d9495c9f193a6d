/*
 * Implements the products, determinants, inverses and coordinate conversions as templates in an
 * unnamed namespace, with thin public functions that fix the element type. The integer functions
 * first widen their input to 128 bits, run the same templates there and saturate the finished
 * result to 32 bits. Conversions to cylindrical and spherical coordinates read the shared
 * Math3D_Tolerance when called, so their azimuth depends on the last value set. Angles are handled
 * in radians inside; degrees are converted on entry or on exit.
 */
#include "vdl/math3d/vectors3d.hpp"

#include "vdl/math3d/internal.hpp"

#include <cmath>
#include <limits>

namespace vdl::math3d {

namespace {

// Kept in double for the float functions too, so that Scaled and the comparison with pi do not
// start from a rounded constant.
constexpr double Deg_To_Rad = 0.017453292519943295;
constexpr double Rad_To_Deg = 57.29577951308232;
constexpr double Pi = 3.141592653589793;

// A wide integer result brought back into 32 bits, saturated at the ends.
int32_t Saturate(__int128 v) {
  // The bounds have the wide type so that the comparison happens before any narrowing; after
  // clamping the cast cannot change the value. 2^32 becomes 2147483647.
  constexpr __int128 lo = std::numeric_limits<int32_t>::min();
  constexpr __int128 hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// The empty test must come first: mode[0] on an empty view is undefined, and an omitted mode
// arrives as one.
bool In_Degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }

// T must be able to hold a difference of two products. For 32-bit input that reaches about 2^63,
// hence the widened call in Cross_Product_I.
template <typename T>
Vec3<T> Cross(const Vec3<T>& u, const Vec3<T>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

template <typename T>
Mat3<T> Cross_Matrix(const Vec3<T>& v) {
  // A zero of type T lets the same braces serve real, complex and 128-bit elements.
  const T zero{};
  return {{{zero, v[2], -v[1]}, {-v[2], zero, v[0]}, {v[1], -v[0], zero}}};
}

// Row i is v scaled by u[i], so exchanging the arguments transposes the result.
template <typename T>
Mat3<T> Tensor(const Vec3<T>& u, const Vec3<T>& v) {
  Mat3<T> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = u[i] * v[j];
  return t;
}

// The minor in the second term is written with its sign already reversed, which is why all three
// terms are added. Reordering its factors would flip that term.
template <typename T>
T Determinant(const Mat3<T>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) +
         m[1][0] * (m[2][1] * m[0][2] - m[0][1] * m[2][2]) +
         m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
}

// Forms the components of b x c and dots them with a, which equals the determinant of the matrix
// with rows a, b, c.
template <typename T>
T Triple(const Vec3<T>& a, const Vec3<T>& b, const Vec3<T>& c) {
  return (b[1] * c[2] - c[1] * b[2]) * a[0] + (b[2] * c[0] - c[2] * b[0]) * a[1] +
         (b[0] * c[1] - c[0] * b[1]) * a[2];
}

// Must be applied before multiplying; widening a finished 32-bit product would come after the
// overflow. It also serves for matrix rows, which have the same array type.
template <typename T>
Vec3<__int128> Widen(const Vec3<T>& v) {
  return {v[0], v[1], v[2]};
}

template <typename T>
Mat3<T> Inverse(const Mat3<T>& m) {
  T det{};
  // Cofactors also delivers the determinant through det, so this call has to precede the test
  // below.
  const Mat3<T> c = Cofactors(m, det);
  Mat3<T> inv{};
  // min() is the smallest positive normal number here, not the most negative value. A NaN
  // determinant fails the comparison, so it goes on to the division and yields NaN elements
  // instead of zeros.
  if (std::abs(det) <= std::numeric_limits<T>::min()) return inv;
  // The indices of c are exchanged because the adjugate is the transposed cofactor matrix; without
  // that a non-symmetric matrix would get the transpose of its inverse.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inv[i][j] = c[j][i] / det;
  return inv;
}

// An angle converted by factor: in double for the real members, rounded once.
template <typename T>
T Scaled(T angle, double factor) {
  return static_cast<T>(static_cast<double>(angle) * factor);
}

template <typename T>
void To_Cylindrical(const Vec3<T>& xo, T& r, T& phi, T& z, std::string_view mode) {
  const T tol = static_cast<T>(Math3D_Tolerance);
  z = xo[2];
  // The tolerance is a length here and is applied to x and y separately, not to r: with 1e-5, the
  // point (0.9e-5, 0.9e-5) gets phi = 0 although r is about 1.27e-5.
  if (std::abs(xo[1]) > tol || std::abs(xo[0]) > tol)
    phi = std::atan2(xo[1], xo[0]);
  else
    phi = 0;
  // r is not forced to 0 near the axis, so converting such a point back places it at distance r
  // along +x.
  r = std::sqrt(xo[0] * xo[0] + xo[1] * xo[1]);
  if (In_Degrees(mode)) phi = Scaled(phi, Rad_To_Deg);
}

template <typename T>
void From_Cylindrical(T r, T phi, T z, Vec3<T>& xo, std::string_view mode) {
  // phi is a by-value copy, so converting it in place leaves the caller's angle alone.
  if (In_Degrees(mode)) phi = Scaled(phi, Deg_To_Rad);
  xo = {r * std::cos(phi), r * std::sin(phi), z};
}

template <typename T>
void From_Spherical(T r, T theta, T phi, Vec3<T>& xo, std::string_view mode) {
  if (In_Degrees(mode)) {
    theta = Scaled(theta, Deg_To_Rad);
    phi = Scaled(phi, Deg_To_Rad);
  }
  // theta is measured from +z: r = 2 with both angles at 90 degrees gives (0, 2, 0) up to
  // rounding.
  xo = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

template <typename T>
void To_Spherical(const Vec3<T>& xo, T& r, T& theta, T& phi, std::string_view mode) {
  const T tol = static_cast<T>(Math3D_Tolerance);
  r = std::sqrt(xo[0] * xo[0] + xo[1] * xo[1] + xo[2] * xo[2]);
  // Written as a negation so that a NaN r also lands here; the angles are then 0 while r stays
  // NaN.
  if (!(r > 0)) {
    theta = 0;
    phi = 0;
  } else {
    T c = xo[2] / r;
    // Rounding can push the quotient slightly past 1 in magnitude, where acos would return NaN.
    if (std::abs(c) > 1) c = c >= 0 ? T(1) : T(-1);
    // acos returns 0 to pi, so the two poles are the ends of that range. The tolerance is compared
    // with theta as an angle in radians, unlike the length used in To_Cylindrical.
    theta = std::acos(c);
    // The difference with pi is taken in double for both members.
    if (std::abs(theta) < tol || std::abs(static_cast<double>(theta) - Pi) < static_cast<double>(tol))
      phi = 0;
    else
      phi = std::atan2(xo[1], xo[0]);
  }
  // Comes last because the pole tests above need theta in radians; the cutoff is thus the same in
  // either mode.
  if (In_Degrees(mode)) {
    theta = Scaled(theta, Rad_To_Deg);
    phi = Scaled(phi, Rad_To_Deg);
  }
}

}  // namespace

// The new value applies from the next conversion on, for float and double alike, and stays until
// it is changed again.
void Set_Math3D_Tolerance(float tol) { Math3D_Tolerance = tol; }
void Reset_Math3D_Tolerance() { Math3D_Tolerance = 1.0e-5f; }

// --- cross products --------------------------------------------------------
Vec3<Complex_dp> Cross_Product_Cdp(const Vec3<Complex_dp>& u, const Vec3<Complex_dp>& v) {
  return Cross(u, v);
}
Vec3<Complex_sp> Cross_Product_C(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v) { return Cross(u, v); }
Vec3<double> Cross_Product_dp(const Vec3<double>& u, const Vec3<double>& v) { return Cross(u, v); }
Vec3<float> Cross_Product_sp(const Vec3<float>& u, const Vec3<float>& v) { return Cross(u, v); }
Vec3<int32_t> Cross_Product_I(const Vec3<int32_t>& u, const Vec3<int32_t>& v) {
  // Saturation waits until the subtraction is done, so two large products that cancel still give
  // the exact small difference.
  const Vec3<__int128> w = Cross(Widen(u), Widen(v));
  return {Saturate(w[0]), Saturate(w[1]), Saturate(w[2])};
}

// --- matrices of the cross product ----------------------------------------
Mat3<Complex_dp> Cross_Product_Matrix_Cdp(const Vec3<Complex_dp>& v) { return Cross_Matrix(v); }
Mat3<Complex_sp> Cross_Product_Matrix_C(const Vec3<Complex_sp>& v) { return Cross_Matrix(v); }
Mat3<double> Cross_Product_Matrix_dp(const Vec3<double>& v) { return Cross_Matrix(v); }
Mat3<float> Cross_Product_Matrix_sp(const Vec3<float>& v) { return Cross_Matrix(v); }
Mat3<int32_t> Cross_Product_Matrix_I(const Vec3<int32_t>& v) {
  // The one overflow possible here is the negation of INT32_MIN, which the wide type can hold.
  const Mat3<__int128> w = Cross_Matrix(Widen(v));
  Mat3<int32_t> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = Saturate(w[i][j]);
  return m;
}

// --- tensor products -------------------------------------------------------
Mat3<Complex_dp> Tensor_Product_Cdp(const Vec3<Complex_dp>& u, const Vec3<Complex_dp>& v) {
  return Tensor(u, v);
}
Mat3<Complex_sp> Tensor_Product_C(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v) {
  return Tensor(u, v);
}
Mat3<double> Tensor_Product_dp(const Vec3<double>& u, const Vec3<double>& v) { return Tensor(u, v); }
Mat3<float> Tensor_Product_sp(const Vec3<float>& u, const Vec3<float>& v) { return Tensor(u, v); }
Mat3<int32_t> Tensor_Product_I(const Vec3<int32_t>& u, const Vec3<int32_t>& v) {
  // An element is a single product of at most 2^62 in magnitude: -70000 * 70000 = -4900000000 is
  // held exactly, then clamped to INT32_MIN.
  const Mat3<__int128> w = Tensor(Widen(u), Widen(v));
  Mat3<int32_t> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = Saturate(w[i][j]);
  return m;
}

// --- determinants and triple products --------------------------------------
__int128 Determinant_I3_Exact(const Mat3<int32_t>& m) {
  Mat3<__int128> w{};
  for (int i = 0; i < 3; ++i) w[i] = Widen(m[i]);
  return Determinant(w);  // |terms| < 2^95: no overflow in 128 bits
}
// Saturation keeps the sign and never turns a nonzero determinant into 0, so tests for singularity
// or handedness remain valid; the magnitude may not.
int32_t Determinant_I3(const Mat3<int32_t>& m) { return Saturate(Determinant_I3_Exact(m)); }
float Determinant_R3(const Mat3<float>& m) { return Determinant(m); }
int32_t Triple_Product_I(const Vec3<int32_t>& a, const Vec3<int32_t>& b, const Vec3<int32_t>& c) {
  return Saturate(Triple(Widen(a), Widen(b), Widen(c)));
}
float Triple_Product_R(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c) {
  return Triple(a, b, c);
}

// --- inverses --------------------------------------------------------------
Mat3<double> Inverse_3x3_dp(const Mat3<double>& m) { return Inverse(m); }
// The cutoff follows the precision: a diagonal of 1e-13 has determinant 1e-39, below the float
// limit of about 1.2e-38, so this returns zeros where the double function inverts.
Mat3<float> Inverse_3x3_sp(const Mat3<float>& m) { return Inverse(m); }

// m is applied first because fractional components refer to axes that need not be orthogonal or of
// unit length; the root of the summed squares holds only in the Cartesian frame.
float Cartesian_Length(const Mat3<float>& m, const Vec3<float>& v) {
  const Vec3<float> w = Mat_Vec(m, v);
  return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

// --- coordinate conversions -------------------------------------------------
void Cylindrical_To_Cartesian_dp(double r, double phi, double z, Vec3<double>& xo, std::string_view mode) {
  From_Cylindrical(r, phi, z, xo, mode);
}
void Cylindrical_To_Cartesian_sp(float r, float phi, float z, Vec3<float>& xo, std::string_view mode) {
  From_Cylindrical(r, phi, z, xo, mode);
}
void Cartesian_To_Cylindrical_dp(const Vec3<double>& xo, double& r, double& phi, double& z,
                                 std::string_view mode) {
  To_Cylindrical(xo, r, phi, z, mode);
}
void Cartesian_To_Cylindrical_sp(const Vec3<float>& xo, float& r, float& phi, float& z,
                                 std::string_view mode) {
  To_Cylindrical(xo, r, phi, z, mode);
}
// theta, the polar angle, comes before phi. Both have the same type, so exchanging them compiles
// and gives another point.
void Spherical_To_Cartesian_dp(double r, double theta, double phi, Vec3<double>& xo, std::string_view mode) {
  From_Spherical(r, theta, phi, xo, mode);
}
void Spherical_To_Cartesian_sp(float r, float theta, float phi, Vec3<float>& xo, std::string_view mode) {
  From_Spherical(r, theta, phi, xo, mode);
}
void Cartesian_To_Spherical_dp(const Vec3<double>& xo, double& r, double& theta, double& phi,
                               std::string_view mode) {
  To_Spherical(xo, r, theta, phi, mode);
}
void Cartesian_To_Spherical_sp(const Vec3<float>& xo, float& r, float& theta, float& phi,
                               std::string_view mode) {
  To_Spherical(xo, r, theta, phi, mode);
}

}  // namespace vdl::math3d
