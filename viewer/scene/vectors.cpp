/*
 * Does the float arithmetic for vectors and for the quaternions that turn the view, keeping no
 * state between calls. Two results of Map_To_Trackball feed Trackball_Rotation, and the quaternion
 * it gives can be combined by Quaternion_Product and made into a matrix by Quaternion_To_Matrix.
 * The functions that apply a rotation take the quaternion as already of unit length and do not
 * normalise it.
 */
#include "viewer/scene/vectors.hpp"

#include <algorithm>
#include <cmath>

namespace viewer::scene {

namespace {
constexpr float To_Degrees = 57.29578f;
constexpr float To_Radians = 0.017453292f;
}  // namespace

float Vector_Norm(const V3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float Dot_Product(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

V3 Cross_Product(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

V3 Unit_Vector(const V3& v) {
  const float n = Vector_Norm(v);
  if (n == 0.0f) return {0, 0, 0};
  return {v[0] / n, v[1] / n, v[2] / n};
}

V3 Vector_To_Angles(const V3& v) {
  const float r = Vector_Norm(v);
  const float azimuth = (v[0] == 0.0f && v[1] == 0.0f) ? 0.0f : std::atan2(v[1], v[0]) * To_Degrees;
  // Rounding can carry z / r just past 1, where acos would give NaN; hence the clamp.
  const float elevation = r == 0.0f ? 90.0f
                                    : 90.0f - std::acos(std::clamp(v[2] / r, -1.0f, 1.0f)) * To_Degrees;
  return {r, azimuth, elevation};
}

// As a rotation the product applies q first, then p.
Quat Quaternion_Product(const Quat& p, const Quat& q) {
  const V3 pv{p[1], p[2], p[3]}, qv{q[1], q[2], q[3]};
  const V3 c = Cross_Product(pv, qv);
  const float w = p[0] * q[0] - Dot_Product(pv, qv);
  return {w, p[0] * qv[0] + q[0] * pv[0] + c[0], p[0] * qv[1] + q[0] * pv[1] + c[1],
          p[0] * qv[2] + q[0] * pv[2] + c[2]};
}

Quat Axis_Angle_Quaternion(float angle, const V3& axis) {
  const float l = Vector_Norm(axis);
  if (l < 1e-8f) return {1, 0, 0, 0};
  const float h = angle * 0.5f * To_Radians;
  // Dividing by the length here normalises the axis, so callers may pass one of another length.
  const float s = std::sin(h) / l;
  return {std::cos(h), s * axis[0], s * axis[1], s * axis[2]};
}

void Quaternion_Axis_Angle(const Quat& q, float& angle, V3& axis) {
  angle = 2.0f * std::acos(std::clamp(q[0], -1.0f, 1.0f)) * To_Degrees;
  const float s = std::sin(angle * 0.5f * To_Radians);
  if (std::fabs(s) <= 1e-10f)
    axis = {q[1], q[2], q[3]};
  else
    axis = {q[1] / s, q[2] / s, q[3] / s};
}

Mat4 Quaternion_To_Matrix(const Quat& q) {
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z),
          2 * (x * y + w * z),
          2 * (x * z - w * y),
          0,
          2 * (x * y - w * z),
          1 - 2 * (x * x + z * z),
          2 * (y * z + w * x),
          0,
          2 * (x * z + w * y),
          2 * (y * z - w * x),
          1 - 2 * (x * x + y * y),
          0,
          0,
          0,
          0,
          1};
}

V3 Rotate_By_Quaternion(const Quat& q, const V3& u) {
  // The conjugate on the right equals the inverse only for a unit q.
  const Quat r = Quaternion_Product(Quaternion_Product(q, {0, u[0], u[1], u[2]}),
                                    {q[0], -q[1], -q[2], -q[3]});
  return {r[1], r[2], r[3]};
}

V3 Map_To_Trackball(int x, int y, int w, int h) {
  // In an area of 200 x 100 the pointer (150, 25) gives u = v = 0.5 and z = sqrt(0.5) = 0.707.
  const float u = x < 0 ? -1.0f : x > w ? 1.0f : static_cast<float>(2 * x - w) / static_cast<float>(w);
  const float v = y < 0 ? 1.0f : y > h ? -1.0f : static_cast<float>(h - 2 * y) / static_cast<float>(h);
  const float r = std::sqrt(u * u + v * v);
  // Beyond the unit circle, as in the corners, the point is pulled back to the rim.
  if (r > 1.0f) return {u / r, v / r, 0};
  return {u, v, std::sqrt(1.0f - r * r)};
}

Quat Trackball_Rotation(const V3& p1, const V3& p2) {
  const float d = Vector_Norm({p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]});
  if (d <= 1.0e-8f) return {1, 0, 0, 0};
  const V3 axis = Unit_Vector(Cross_Product(p1, p2));
  // Half of 112.5 * d degrees, in radians: d = 1 turns by 112.5 degrees.
  const double half = 112.5 * d * (3.14159265358979 / 360.0);
  const float s = static_cast<float>(std::sin(half));
  return {static_cast<float>(std::cos(half)), s * axis[0], s * axis[1], s * axis[2]};
}

}  // namespace viewer::scene
