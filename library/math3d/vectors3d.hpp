#pragma once
// Small fixed-size geometry of the Math3D module: products of 3-vectors,
// 3x3 determinants and inverses, rotations about the Cartesian axes, the
// length of a transformed vector and the conversions between Cartesian,
// cylindrical and spherical coordinates.
//
// A 3-vector is std::array<T, 3>; a 3x3 matrix is an array of rows,
// m[i][j] being row i and column j (0-based inside). Angles are in radians
// unless a routine is told that they are in degrees.
//
// Integer members compute in 32-bit integers; a result outside that range
// is saturated to the nearest 32-bit value instead of overflowing.
#include <array>
#include <complex>
#include <cstdint>
#include <string_view>

#include "vdl/math3d/state.hpp"

namespace vdl::math3d {

template <typename T>
using Vec3 = std::array<T, 3>;
template <typename T>
using Mat3 = std::array<std::array<T, 3>, 3>;

using Complex_sp = std::complex<float>;
using Complex_dp = std::complex<double>;

// Plain products of the fixed-size types, summed left to right in T:
// m·v, a·b and the transpose.
template <typename T>
Vec3<T> Mat_Vec(const Mat3<T>& m, const Vec3<T>& v) {
  Vec3<T> r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
template <typename T>
Mat3<T> Mat_Mul(const Mat3<T>& a, const Mat3<T>& b) {
  Mat3<T> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}
template <typename T>
Mat3<T> Transpose(const Mat3<T>& m) {
  Mat3<T> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// ---------------------------------------------------------------------------
// Module tolerance (Math3D_Tolerance, read by the coordinate conversions and
// the small linear-system solvers).

// Stores tol unchecked.
void Set_Math3D_Tolerance(float tol);
// Stores 1.0e-5.
void Reset_Math3D_Tolerance();

// ---------------------------------------------------------------------------
// Cross products u x v. The complex members use plain complex products,
// neither factor conjugated.
Vec3<Complex_dp> Cross_Product_Cdp(const Vec3<Complex_dp>& u, const Vec3<Complex_dp>& v);
Vec3<Complex_sp> Cross_Product_C(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v);
Vec3<double> Cross_Product_dp(const Vec3<double>& u, const Vec3<double>& v);
Vec3<int32_t> Cross_Product_I(const Vec3<int32_t>& u, const Vec3<int32_t>& v);
Vec3<float> Cross_Product_sp(const Vec3<float>& u, const Vec3<float>& v);

// Matrix M of the cross product with v: rows (0, v3, -v2), (-v3, 0, v1),
// (v2, -v1, 0), so that the row vector w.M = v x w and M.w = w x v.
Mat3<Complex_dp> Cross_Product_Matrix_Cdp(const Vec3<Complex_dp>& v);
Mat3<Complex_sp> Cross_Product_Matrix_C(const Vec3<Complex_sp>& v);
Mat3<double> Cross_Product_Matrix_dp(const Vec3<double>& v);
Mat3<int32_t> Cross_Product_Matrix_I(const Vec3<int32_t>& v);
Mat3<float> Cross_Product_Matrix_sp(const Vec3<float>& v);

// Tensor product T(i, j) = u(i).v(j), without conjugation.
Mat3<Complex_dp> Tensor_Product_Cdp(const Vec3<Complex_dp>& u, const Vec3<Complex_dp>& v);
Mat3<Complex_sp> Tensor_Product_C(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v);
Mat3<double> Tensor_Product_dp(const Vec3<double>& u, const Vec3<double>& v);
Mat3<int32_t> Tensor_Product_I(const Vec3<int32_t>& u, const Vec3<int32_t>& v);
Mat3<float> Tensor_Product_sp(const Vec3<float>& u, const Vec3<float>& v);

// ---------------------------------------------------------------------------
// Determinants (expanded along the first column) and triple products
// a.(b x c).
int32_t Determinant_I3(const Mat3<int32_t>& m);
float Determinant_R3(const Mat3<float>& m);
int32_t Triple_Product_I(const Vec3<int32_t>& a, const Vec3<int32_t>& b, const Vec3<int32_t>& c);
float Triple_Product_R(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c);

// Inverse by the adjugate; the zero matrix when |det| is not above the
// smallest positive normal number of the precision. No error is reported.
Mat3<double> Inverse_3x3_dp(const Mat3<double>& m);
Mat3<float> Inverse_3x3_sp(const Mat3<float>& m);

// ---------------------------------------------------------------------------
// R.v for the rotation of angle (degrees) about the x, y or z axis; a
// positive angle turns counter-clockwise seen from the positive end of the
// axis in a right-handed frame.
Vec3<float> Rotate_About_X(const Vec3<float>& v, float angle);
Vec3<float> Rotate_About_Y(const Vec3<float>& v, float angle);
Vec3<float> Rotate_About_Z(const Vec3<float>& v, float angle);

// |M.v|: with M the fractional-to-Cartesian matrix, the length of the
// vector of fractional components v.
float Cartesian_Length(const Mat3<float>& m, const Vec3<float>& v);

// ---------------------------------------------------------------------------
// Coordinate conversions. Only the first character of mode counts: "D" or
// "d" means degrees, anything else (or no mode) radians. theta is the polar
// angle from +z, phi the azimuth in the x-y plane from +x, in (-pi, pi].
// An azimuth is 0 when the direction is within Math3D_Tolerance of the z
// axis; the zero vector gives r = theta = phi = 0.
void Cylindrical_To_Cartesian_dp(double r, double phi, double z, Vec3<double>& xo,
                                 std::string_view mode = {});
void Cylindrical_To_Cartesian_sp(float r, float phi, float z, Vec3<float>& xo, std::string_view mode = {});
void Cartesian_To_Cylindrical_dp(const Vec3<double>& xo, double& r, double& phi, double& z,
                                 std::string_view mode = {});
void Cartesian_To_Cylindrical_sp(const Vec3<float>& xo, float& r, float& phi, float& z,
                                 std::string_view mode = {});
void Spherical_To_Cartesian_dp(double r, double theta, double phi, Vec3<double>& xo,
                               std::string_view mode = {});
void Spherical_To_Cartesian_sp(float r, float theta, float phi, Vec3<float>& xo, std::string_view mode = {});
void Cartesian_To_Spherical_dp(const Vec3<double>& xo, double& r, double& theta, double& phi,
                               std::string_view mode = {});
void Cartesian_To_Spherical_sp(const Vec3<float>& xo, float& r, float& theta, float& phi,
                               std::string_view mode = {});

}  // namespace vdl::math3d
