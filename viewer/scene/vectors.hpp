#pragma once
// Single-precision 3-vectors and the view quaternions (w, x, y, z, scalar
// first; angles in degrees).
#include <array>

namespace viewer::scene {

using V3 = std::array<float, 3>;
using Quat = std::array<float, 4>;
using Mat4 = std::array<float, 16>;  // column by column, as OpenGL takes it

float Vector_Norm(const V3& v);
float Dot_Product(const V3& a, const V3& b);
V3 Cross_Product(const V3& a, const V3& b);
// v over its length; the zero vector stays zero.
V3 Unit_Vector(const V3& v);
// (length, azimuth, elevation): azimuth atan2(y, x), 0 on the z axis;
// elevation 90 - acos(z / r), 90 for the zero vector.
V3 Vector_To_Angles(const V3& v);

Quat Quaternion_Product(const Quat& p, const Quat& q);
// The identity for an axis shorter than 1e-8.
Quat Axis_Angle_Quaternion(float angle, const V3& axis);
// angle = 2 acos w; axis = v / sin(angle / 2), or v when that sine vanishes.
void Quaternion_Axis_Angle(const Quat& q, float& angle, V3& axis);
Mat4 Quaternion_To_Matrix(const Quat& q);
V3 Rotate_By_Quaternion(const Quat& q, const V3& u);

// The trackball: the pointer (pixels, y downwards) over an area w x h as a
// unit vector, and the rotation between two such vectors (112.5 degrees
// per unit of their distance).
V3 Map_To_Trackball(int x, int y, int w, int h);
Quat Trackball_Rotation(const V3& p1, const V3& p2);

}  // namespace viewer::scene
