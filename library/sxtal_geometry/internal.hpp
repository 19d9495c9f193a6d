#pragma once
// Small vector helpers of the geometry module, in single precision.
#include <cmath>

#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace vdl::sxtal_geometry::detail {

inline float Dot(const Vec3R& a, const Vec3R& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Norm(const Vec3R& a) { return std::sqrt(Dot(a, a)); }
inline Vec3R Mul(const Mat3R& m, const Vec3R& v) { return math3d::Mat_Vec(m, v); }
inline Mat3R Mul(const Mat3R& a, const Mat3R& b) { return math3d::Mat_Mul(a, b); }
inline Mat3R T(const Mat3R& m) { return math3d::Transpose(m); }
inline float Sgn(float t) { return t >= 0.0f ? 1.0f : -1.0f; }
// t folded into -180..180 (180 gives -180, -180 gives 180).
inline float Fold(float t) { return t - 360.0f * std::trunc((t + 180.0f * Sgn(t)) / 360.0f); }

using numerics::Acosd_sp;
using numerics::Asind_sp;
using numerics::Atan2d_sp;
using numerics::Cosd_sp;
using numerics::Sind_sp;
using numerics::Tand_sp;

// The rotation A = Omega(omega) X(chi) Phi(phi) read back into its angles;
// when chi is 0 or 180, omega comes from where the starting angles put v.
void Angles_From_Rotation(const Mat3R& a, const Vec3R& v, float& omega, float& chi, float& phi);

}  // namespace vdl::sxtal_geometry::detail
