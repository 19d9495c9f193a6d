#pragma once
// Scalar geometry: distances of fractional, Cartesian or spherical points,
// distances and angles with their standard deviations, angles between
// vectors, torsion angles, and the reduction of angles (radians) and
// fractional coordinates. Angles are returned in degrees, except by the two
// reductions.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vdl/cell/lattice_family.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/geometry/state.hpp"

namespace vdl::geometry {

using Vec3R = vdl::cell::Vec3R;
using Mat3R = vdl::cell::Mat3R;
using Vec3D = math3d::Vec3<double>;
// The derivatives of Cr_Orth_cel with respect to a, b, c, alpha, beta,
// gamma (angles in radians), as Get_Cr_Orth_Derivatives gives them.
using Cr_Orth_Derivatives = vdl::cell::Cr_Orth_Derivatives;

inline constexpr std::string_view Zero_Distance_Message = "Some of the distances between atoms are zero!";

// |Cr_Orth_cel . (x2 - x1)|.
float Calc_Distance(const Vec3R& x1, const Vec3R& x2, const vdl::cell::Cell_Type& cell);
double Calc_Distance_dp(const Vec3D& x1, const Vec3D& x2, const vdl::cell::Cell_Type& cell);

// Distance of two Cartesian points (mode absent, "C" or "c") or of two
// spherical ones (r, theta, phi in degrees; "S" or "s"); 0 for any other
// mode letter.
float Calc_Distance_Coords(const Vec3R& p1, const Vec3R& p2,
                           std::optional<std::string_view> mode = std::nullopt);

// The distance of x0 and x1 with its standard deviation from those of the
// coordinates (s0, s1) and of the cell parameters. For coincident points
// sigma is not a number.
void Calc_Distance_Sigma(const vdl::cell::Cell_Type& cell, const Cr_Orth_Derivatives& deriv, const Vec3R& x0,
                         const Vec3R& x1, const Vec3R& s0, const Vec3R& s1, float& dist, float& sigma);

// The angle x1-x0-x2 at x0 with its standard deviation. Clears the error
// state; a distance of 1.0e-4 or less among the three points gives
// Zero_Distance_Message with angle and sigma 0.
void Calc_Angle_Sigma(const vdl::cell::Cell_Type& cell, const Cr_Orth_Derivatives& deriv, const Vec3R& x1,
                      const Vec3R& x0, const Vec3R& x2, const Vec3R& s1, const Vec3R& s0, const Vec3R& s2,
                      float& angle, float& sigma);

// Angle of u and v (same length n), in the metric g (n x n, rows) when
// given; 0 when either norm is below 1.0e-5.
float Calc_Angle_Vectors(std::span<const float> u, std::span<const float> v,
                         const std::vector<std::vector<float>>* g = nullptr);
float Calc_Angle_Vectors_I(std::span<const int32_t> u, std::span<const int32_t> v,
                           const std::vector<std::vector<float>>* g = nullptr);
// The 3-vector form with a cell metric (GD or GR).
float Calc_Angle_Vectors(const Vec3R& u, const Vec3R& v, const Mat3R* g = nullptr);

// Torsion angle of the chain p1-p2-p3-p4, in (-180, 180]; 0 when three
// consecutive points are collinear. The sign is the opposite of the IUPAC
// convention, as the library has always given it: (1,0,0), (0,0,0),
// (0,0,1), (0,1,1) give -90, not +90. A trans chain gives -180.
float Calc_Torsion_Angle(const Vec3R& p1, const Vec3R& p2, const Vec3R& p3, const Vec3R& p4);
// The same of the bond vectors v1 = p2 - p1, v2 = p3 - p2, v3 = p4 - p3.
float Calc_Torsion_Angle_Vec(const Vec3R& v1, const Vec3R& v2, const Vec3R& v3);

inline constexpr std::string_view Torsion_Sigma_Message =
    "Problem in Torsion and Sigma routine!. Please check!";

// The torsion angle of the chain x1-x2-x3-x4 (fractional) in [-180, 180],
// signed as IUPAC has it (unlike Calc_Torsion_Angle), with its standard
// deviation from those of the coordinates (each atom taken isotropic, the
// mean of its three squared Cartesian sigmas). Clears the error state; a
// bond of 1.0e-4 angstrom or less (Zero_Distance_Message) or a straight
// angle at atom 2 or 3 (Torsion_Sigma_Message) sets it, angle and sigma 0.
void Calc_Torsion_Angle_Sigma(const vdl::cell::Cell_Type& cell, const Vec3R& x1, const Vec3R& x2,
                              const Vec3R& x3, const Vec3R& x4, const Vec3R& s1, const Vec3R& s2,
                              const Vec3R& s3, const Vec3R& s4, float& angle, float& sigma);

// An angle in radians into (-pi, pi] (for angles above -6 pi).
float Reduce_Angle(float a);
std::vector<float> Reduce_Angle_V(std::span<const float> a);
// A fractional coordinate into [0, 1) (for values from -10 up).
float Reduce_Frac(float x);
std::vector<float> Reduce_Frac_V(std::span<const float> x);

}  // namespace vdl::geometry
