#pragma once
// Rotation matrices from angles and angles read back from matrices: Euler
// angles (z-y-z), single-axis rotations, angle and axis of a rotation, the
// frame of three points, the rotation of one vector onto another and the
// goniometer angles omega, chi, phi.
//
// Matrices act on column vectors (v' = M . v); m[i][j] is row i, column j.
// Angles are radians unless the unit letter is "D" or "d" (degrees); any
// other letter, or none, means radians. The failures go to Err_Geometry,
// which no routine here clears.
#include <optional>
#include <string_view>

#include "vdl/geometry/distances.hpp"

namespace vdl::geometry {

using Units = std::optional<std::string_view>;

inline constexpr std::string_view PhiTheChi_Message =
    " Error in Get_PhiTheChi ... the input matrix is not orthogonal!";
inline constexpr std::string_view OmegaChiPhi_Message =
    " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!";
inline constexpr std::string_view Angle_Axis_Message =
    " Error in Get_Angle_Axis ... the input matrix is not a rotation!";
inline constexpr std::string_view Orientation_Message =
    " Error in Get_Orientation_Angles ... the three points do not define a plane!";

// Rz(phi) . Ry(theta) . Rz(chi).
Mat3R Get_Euler_Matrix(float phi, float theta, float chi, Units units = std::nullopt);
Mat3R Get_Rotation_X(float angle, Units units = std::nullopt);
Mat3R Get_Rotation_Y(float angle, Units units = std::nullopt);
Mat3R Get_Rotation_Z(float angle, Units units = std::nullopt);

// Rx(a1) . Ry(a2) . Rz(a3) of three angles in degrees: the rotation about
// z first, then y, then x.
Mat3R Get_Rotation_XYZ(const Vec3R& angles);

// The angle (degrees) and an axis, not normalised, of the rotation m. Mind
// the sign: the axis is (m23 - m32, m31 - m13, m12 - m21), so a right-handed
// rotation by w about the unit vector n gives -2 sin(w) n. At 180 degrees
// the axis is built from the diagonal and has length sqrt(2). A matrix that
// is no rotation there (a diagonal element below -1) sets the error and
// leaves axis and angle as they were.
void Get_Angle_Axis(const Mat3R& m, Vec3R& axis, float& angle);

// The frame of three points: local z along xo -> xa, local x in the plane
// on the side of xb, local y normal to it (frame columns e2, e3, e1), and
// its Euler angles. t turns coordinate differences into Cartesian ones.
// Coincident or collinear points set the error and write nothing.
void Get_Orientation_Angles(const Vec3R& xa, const Vec3R& xb, const Vec3R& xo, const Mat3R& t, float& phi,
                            float& theta, float& chi, Mat3R* frame = nullptr, Units units = std::nullopt);

// The Euler angles of an orthogonal matrix (improper ones accepted); with
// theta 0 or pi the whole rotation about z goes into chi, whose sign is then
// lost. A matrix that is not orthogonal sets the error, angles untouched.
void Get_PhiTheChi(const Mat3R& m, float& phi, float& theta, float& chi, Units units = std::nullopt);

// The matrix that turns v onto the direction of u, with its axis (v x u,
// not normalised) and angle (degrees). Parallel vectors give the identity,
// antiparallel ones minus the identity: an inversion, not a rotation, which
// callers that need a proper rotation must handle. Axis and angle stay 0
// for both.
void Get_Rotation_V_To_U(const Vec3R& v, const Vec3R& u, Mat3R& r, Vec3R* axis = nullptr,
                         float* angle = nullptr);

// The angles of m = Om(omega) . Ry(chi) . Om(phi), Om(w) the rotation about
// z by -w; chi in [0, pi]. A matrix that is not orthogonal sets the error.
void Get_OmegaChiPhi(const Mat3R& m, float& omega, float& chi, float& phi, Units units = std::nullopt);

}  // namespace vdl::geometry
