#include "vdl/math3d/vectors3d.hpp"

#include "vdl/numerics/scalar.hpp"

namespace vdl::math3d {

// R.v with the cosine and sine of the angle in degrees from the degree
// trigonometry; the component along the axis is copied unchanged.
Vec3<float> Rotate_About_X(const Vec3<float>& v, float angle) {
  const float c = vdl::numerics::Cosd_sp(angle), s = vdl::numerics::Sind_sp(angle);
  return {v[0], c * v[1] - s * v[2], s * v[1] + c * v[2]};
}
Vec3<float> Rotate_About_Y(const Vec3<float>& v, float angle) {
  const float c = vdl::numerics::Cosd_sp(angle), s = vdl::numerics::Sind_sp(angle);
  return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
}
Vec3<float> Rotate_About_Z(const Vec3<float>& v, float angle) {
  const float c = vdl::numerics::Cosd_sp(angle), s = vdl::numerics::Sind_sp(angle);
  return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

}  // namespace vdl::math3d
