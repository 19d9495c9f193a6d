/*
 * Converts moments and positions between spherical, Cartesian, crystal and local axes for output,
 * and spells out how an operator acts on a moment. The functions are independent of each other and
 * hand back results by value or through the last vector they are given to fill.
 */
#include "vdl/magnetic/moment_helpers.hpp"

#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::magnetic {

using numerics::Cosd_sp;
using numerics::Sind_sp;

void Calc_Moment_Components(float m, float phi, float theta, float gamma, math3d::Vec3<float>& out) {
  const float u = m * Sind_sp(theta);
  const float cg = Cosd_sp(gamma), sg = Sind_sp(gamma);
  // The second axis is (cos gamma, sin gamma) in the plane, so its component is y / sin gamma and
  // the first is x less the part of x that it covers. Gamma must not be 0 or 180 degrees; at 90
  // the result is plain x and y.
  out[0] = u * Cosd_sp(phi) - (cg / sg) * u * Sind_sp(phi);
  out[1] = u * Sind_sp(phi) / sg;
  out[2] = m * Cosd_sp(theta);
}

void Sph_Moment_To_Vector(float m, float phi, float theta, const math3d::Mat3<float>& a,
                          const math3d::Vec3<float>& s, math3d::Vec3<float>& out) {
  const float st = Sind_sp(theta);
  const math3d::Vec3<float> w{m * st * Cosd_sp(phi), m * st * Sind_sp(phi), m * Cosd_sp(theta)};
  for (int i = 0; i < 3; ++i) out[i] = s[i] * (a[i][0] * w[0] + a[i][1] * w[1] + a[i][2] * w[2]);
}

void Apply_Symop_Vector(const math3d::Mat3<float>& r, const math3d::Vec3<float>& v, math3d::Vec3<float>& out,
                        const math3d::Vec3<float>& t, int32_t n) {
  const auto fn = static_cast<float>(n);
  math3d::Vec3<float> res{};
  for (int i = 0; i < 3; ++i) res[i] = fn * t[i] + r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
  out = res;  // v and out may be one vector
}

void Local_Frame_Coords(const math3d::Mat3<float>& f, const math3d::Vec3<float>& o, math3d::Vec3<float>& p) {
  // The difference is kept apart because p is overwritten component by component while q is still
  // being read.
  const math3d::Vec3<float> q{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  for (int i = 0; i < 3; ++i) p[i] = f[0][i] * q[0] + f[1][i] * q[1] + f[2][i] * q[2];
}

std::string Get_Moment_Symop_Text(const symmetry::Sym_Op& op, int32_t s, std::size_t length) {
  // A mirror y to -y with s = 1 has determinant -1, so c = -1 and the text is "-u,v,-w".
  const int32_t c = math3d::Determinant_I3(op.Rotation) < 0 ? -s : s;
  symmetry::Rot3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = c * op.Rotation[i][j];
  std::string text = symmetry::Get_Op_Text(r, {0.0f, 0.0f, 0.0f}, length);
  for (char& ch : text) {
    if (ch == 'x')
      ch = 'u';
    else if (ch == 'y')
      ch = 'v';
    else if (ch == 'z')
      ch = 'w';
  }
  return text;
}

}  // namespace vdl::magnetic
