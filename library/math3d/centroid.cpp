/*
 * Finds the centre of the circle through three vertices, or of the least-squares sphere through
 * more, together with the mean of the vertices. Both cases set up a 3x3 linear system and share
 * one solver. Failures set the Math3D error and return false, after which the entry point hands
 * back two zero vectors.
 */
#include <cmath>

#include "vdl/math3d/polyhedra.hpp"
#include "vdl/numerics/vectors.hpp"

namespace vdl::math3d {

namespace {

constexpr float Smallest = 1.0e-4f;  // normal length, edge length and determinant

float Length(const Vec3<float>& v) { return vdl::numerics::Norm2_Scaled(3, v); }

// Solves m.x = rhs by Cramer's rule; false when |det m| is not above
// the threshold.
bool Cramer(const Mat3<float>& m, const Vec3<float>& rhs, Vec3<float>& x) {
  const float det = Determinant_R3(m);
  // A refused system leaves x untouched.
  if (std::abs(det) <= Smallest) return false;
  for (int k = 0; k < 3; ++k) {
    Mat3<float> mk = m;
    for (int i = 0; i < 3; ++i) mk[i][k] = rhs[i];
    x[k] = Determinant_R3(mk) / det;
  }
  return true;
}

// The centre of the circle through three points: the point of their plane
// on the two perpendicular bisector planes of the edges from p1.
bool Circle_Centre(const Vec3<float>& p1, const Vec3<float>& p2, const Vec3<float>& p3, Vec3<float>& centre) {
  const Vec3<float> e1 = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const Vec3<float> e2 = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  const Vec3<float> nv = Cross_Product_sp(e1, e2);
  const float ln = Length(nv);
  // ln is twice the triangle's area, so collinear or coinciding points stop here; the negated test
  // also stops NaN.
  if (!(ln > Smallest)) {
    Set_Err_Math3D("Imposible to define a Plane with the three given points ");
    return false;
  }
  const float l1 = Length(e1), l2 = Length(e2);
  // A tiny edge can pass the area test beside a long one: at right angles, lengths 5e-5 and 10
  // give ln = 5e-4.
  if (!(l1 > Smallest) || !(l2 > Smallest)) {
    Set_Err_Math3D("Check your points! Seems that two of them are equal");
    return false;
  }
  Mat3<float> m{};
  Vec3<float> rhs{};
  const Vec3<float> mid1 = {(p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2, (p1[2] + p2[2]) / 2};
  const Vec3<float> mid2 = {(p1[0] + p3[0]) / 2, (p1[1] + p3[1]) / 2, (p1[2] + p3[2]) / 2};
  const Vec3<float>* normals[3] = {&nv, &e1, &e2};
  const float lengths[3] = {ln, l1, l2};
  const Vec3<float>* points[3] = {&p2, &mid1, &mid2};
  for (int i = 0; i < 3; ++i) {
    // Unit normals make the determinant the sine of the angle between the two edges, so the
    // threshold in Cramer judges shape and not size. For (0,0,0), (2,0,0), (0,2,0) the rows give z
    // = 0, x = 1, y = 1.
    for (int j = 0; j < 3; ++j) m[i][j] = (*normals[i])[j] / lengths[i];
    rhs[i] = m[i][0] * (*points[i])[0] + m[i][1] * (*points[i])[1] + m[i][2] * (*points[i])[2];
  }
  if (Cramer(m, rhs, centre)) return true;
  Set_Err_Math3D("Determinant is singular to calculate Centroid point");
  return false;
}

// The centre of the algebraic least-squares sphere through n > 3 points,
// from its normal equations; sums accumulated in vertex order.
bool Sphere_Centre(std::span<const Vec3<float>> v, Vec3<float>& centre, Vec3<float>& mean) {
  float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
  float sxxx = 0, syyy = 0, szzz = 0, sxyy = 0, sxzz = 0, sxxy = 0, syzz = 0, sxxz = 0, syyz = 0;
  for (const auto& p : v) {
    const float x = p[0], y = p[1], z = p[2];
    sx += x;
    sy += y;
    sz += z;
    sxx += x * x;
    syy += y * y;
    szz += z * z;
    sxy += x * y;
    sxz += x * z;
    syz += y * z;
    sxxx += x * x * x;
    syyy += y * y * y;
    szzz += z * z * z;
    sxyy += x * (y * y);
    sxzz += x * (z * z);
    sxxy += x * x * y;
    syzz += y * (z * z);
    sxxz += x * x * z;
    syyz += y * y * z;
  }
  const float n = static_cast<float>(v.size());
  const float u = sxx + syy + szz;
  Mat3<float> m{};
  // The entries are sums of products of deviations from the mean. Coplanar vertices make the
  // matrix singular, for example with a zero third row when z is the same throughout, and no
  // single sphere is then determined.
  m[0][0] = sxx - sx * sx / n;
  m[1][1] = syy - sy * sy / n;
  m[2][2] = szz - sz * sz / n;
  m[0][1] = m[1][0] = sxy - sx * sy / n;
  m[0][2] = m[2][0] = sxz - sx * sz / n;
  m[1][2] = m[2][1] = syz - sy * sz / n;
  // Each entry is half the sum of a coordinate's deviation from its mean times the squared
  // distance from the origin.
  const Vec3<float> rhs = {0.5f * (sxxx - sx * u / n + sxyy + sxzz), 0.5f * (syyy - sy * u / n + sxxy + syzz),
                           0.5f * (szzz - sz * u / n + sxxz + syyz)};
  if (!Cramer(m, rhs, centre)) {
    Set_Err_Math3D("Determinant is singular to calculate Centroid point");
    return false;
  }
  mean = {sx / n, sy / n, sz / n};
  return true;
}

}  // namespace

// Uses the first n vertices. Both outputs are zero after a failure, so the error state is what
// tells a failure from a centre at the origin.
void Plane_And_Centroid(int32_t n, std::span<const Vec3<float>> vertices, Vec3<float>& centre,
                        Vec3<float>& mean) {
  Init_Err_Math3D();
  centre = {0, 0, 0};
  mean = {0, 0, 0};
  if (n < 3) {
    Set_Err_Math3D("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  if (static_cast<std::size_t>(n) > vertices.size()) {
    Set_Err_Math3D("The number of vertices exceeds the vertex list");
    return;
  }
  bool ok;
  if (n == 3) {
    ok = Circle_Centre(vertices[0], vertices[1], vertices[2], centre);
    if (ok)
      for (int k = 0; k < 3; ++k) mean[k] = (vertices[0][k] + vertices[1][k] + vertices[2][k]) / 3;
  } else {
    ok = Sphere_Centre(vertices.first(n), centre, mean);
  }
  if (!ok) {
    centre = {0, 0, 0};
    mean = {0, 0, 0};
  }
}

}  // namespace vdl::math3d
