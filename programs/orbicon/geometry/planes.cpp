// Lattice vectors inside one lattice plane.
#include "orbicon/geometry/planes.hpp"

#include <array>
#include <cmath>

#include "orbicon/geometry/internal.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/tolerance.hpp"

namespace orbicon::geometry {

using detail::Mat3R;
using detail::Vec3R;

namespace {

// Lists the primitive lattice vectors of one plane up to a length limit, with their coordinates in
// a Cartesian frame tied to that plane. Plane_Lattice_Vectors chooses the direct or reciprocal
// metric, takes the frame once from Plane_Cartesian_Frame, then walks the integer combinations of
// a1 and a2. The frame needs a third vector outside the plane, and the directions below are tried
// in order until one is found. Angle_From_Norms then needs only Cartesian vectors and lengths,
// such as the list holds.
constexpr std::array<std::array<float, 3>, 16> Auxiliary_Directions = {{{1, 0, 0},
                                                                        {0, 1, 0},
                                                                        {0, 0, 1},
                                                                        {1, 1, 0},
                                                                        {1, 0, 1},
                                                                        {0, 1, 1},
                                                                        {-1, 1, 0},
                                                                        {-1, 0, 1},
                                                                        {0, -1, 1},
                                                                        {1, 1, 1},
                                                                        {-1, 1, 1},
                                                                        {1, -1, 1},
                                                                        {1, 1, -1},
                                                                        {-1, -1, 1},
                                                                        {-1, 1, -1},
                                                                        {1, -1, -1}}};

// Both vectors are in crystal components; g carries the cell lengths and angles, so no conversion
// to Cartesian axes is needed.
float Scalar(const Vec3R& x, const Vec3R& y, const Mat3R& g) { return detail::Dot(x, detail::Times(g, y)); }
float Norm(const Vec3R& x, const Mat3R& g) { return std::sqrt(Scalar(x, x, g)); }
Vec3R Real(const Vec3I& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace

// a1 and a2 must be non-zero and not parallel, since l1, l2 and the sine s of their angle are all
// divisors below.
Mat3R Plane_Cartesian_Frame(const Vec3R& a1, const Vec3R& a2, const vdl::cell::Cell_Type& cell,
                            Lattice lattice) {
  const Mat3R& g = lattice == Lattice::Direct ? cell.GD : cell.GR;
  const float l1 = Norm(a1, g);
  const float l2 = Norm(a2, g);
  const float c = Scalar(a1, a2, g) / (l1 * l2);
  const float s = std::sqrt(1.0F - std::fmin(1.0F, c * c));
  Vec3R a3{Auxiliary_Directions[15][0], Auxiliary_Directions[15][1], Auxiliary_Directions[15][2]};
  float t = vdl::math3d::Triple_Product_R(a1, a2, a3);
  // For a1 = (1,0,0) and a2 = (0,1,0) the first two directions lie in the plane and give 0, and
  // (0,0,1) gives 1 and is taken. With integer vectors the triple product is an integer, so 0.1
  // only separates zero from the rest.
  for (const auto& d : Auxiliary_Directions) {
    const Vec3R dv{d[0], d[1], d[2]};
    const float td = vdl::math3d::Triple_Product_R(a1, a2, dv);
    if (td > 0.1F) {
      a3 = dv;
      t = td;
      break;
    }
    // Negating the direction makes a1, a2, a3 right-handed: with a1 = (0,1,0) and a2 = (1,0,0),
    // (0,0,1) gives -1, so a3 becomes (0,0,-1).
    if (-td > 0.1F) {
      a3 = {-d[0], -d[1], -d[2]};
      t = -td;
      break;
    }
  }
  const float l3 = Norm(a3, g);
  const float c13 = Scalar(a1, a3, g) / (l1 * l3);
  // The height of a3 above the plane as a fraction of its length: the cell volume spanned by the
  // three vectors, divided by the base area s * l1 * l2 and by l3.
  const float h = std::fabs(t) * std::sqrt(vdl::math3d::Determinant_R3(g)) / (s * l1 * l2 * l3);
  const std::array<Vec3R, 3> a = {
      Vec3R{l1, 0.0F, 0.0F}, Vec3R{l2 * c, l2 * s, 0.0F},
      Vec3R{l3 * c13, l3 * std::sqrt(std::fmax(0.0F, 1.0F - c13 * c13 - h * h)), l3 * h}};
  Mat3R cm{};
  Mat3R am{};
  const std::array<Vec3R, 3> cols = {a1, a2, a3};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      cm[i][j] = cols[j][i];
      am[i][j] = a[j][i];
    }
  // The inverse turns crystal components into multiples of a1, a2 and a3. A vector i1 a1 + i2 a2
  // becomes (i1, i2, 0), so its image has no z component.
  const Mat3R ci = vdl::math3d::Inverse_3x3_sp(cm);
  Mat3R tm{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      tm[i][j] = am[i][0] * ci[0][j] + am[i][1] * ci[1][j] + am[i][2] * ci[2][j];
  return tm;
}

bool Plane_Lattice_Vectors(const Vec3I& a1, const Vec3I& a2, float limit, const vdl::cell::Cell_Type& cell,
                           Plane_Vector_List& list, Lattice lattice) {
  list = Plane_Vector_List{};
  const Mat3R& g = lattice == Lattice::Direct ? cell.GD : cell.GR;
  // A minimum d-spacing is a maximum reciprocal length: 0.5 gives 2. A limit of 0 gives infinity
  // here, which the finite test below refuses.
  const float lim = lattice == Lattice::Direct ? limit : 1.0F / limit;
  const Mat3R t = Plane_Cartesian_Frame(Real(a1), Real(a2), cell, lattice);
  const double q1 = static_cast<double>(lim) / Norm(Real(a1), g);
  const double q2 = static_cast<double>(lim) / Norm(Real(a2), g);
  // The box holds about 4 q1 q2 candidates, of which about pi q1 q2 / s
  // pass: a box far beyond the bound is refused before it is searched.
  if (!std::isfinite(q1) || !std::isfinite(q2) ||
      (2.0 * q1 + 3.0) * (2.0 * q2 + 3.0) > 64.0 * Max_Plane_Vectors)
    return false;
  // The refusal above keeps the box to 25600 candidates, so these conversions cannot overflow.
  // With lim 10 and a basis length of 5, q1 is 2 and i1 runs from -3 to 3.
  const auto m1 = static_cast<int32_t>(std::lround(q1)) + 1;
  const auto m2 = static_cast<int32_t>(std::lround(q2)) + 1;
  for (int32_t i1 = -m1; i1 <= m1; ++i1)
    for (int32_t i2 = -m2; i2 <= m2; ++i2) {
      if (i1 == 0 && i2 == 0) continue;
      const Vec3I v{i1 * a1[0] + i2 * a2[0], i1 * a1[1] + i2 * a2[1], i1 * a1[2] + i2 * a2[2]};
      if (!vdl::numerics::Are_Coprime(v)) continue;
      if (Norm(Real(v), g) > lim) continue;
      // Tested before storing, so exactly 400 vectors are accepted; one more empties the list, and
      // the caller never gets a partial one.
      if (list.Count == Max_Plane_Vectors) {
        list = Plane_Vector_List{};
        return false;
      }
      const Vec3R c = detail::Times(t, Real(v));
      // The three lists and Count grow together: one position describes one vector in all of them.
      list.Indices.push_back(v);
      list.Cartesian.push_back(c);
      list.Lengths.push_back(detail::Length(c));
      ++list.Count;
    }
  return true;
}

// x and y must be Cartesian, as no metric is applied, and lx and ly non-zero.
float Angle_From_Norms(const Vec3R& x, float lx, const Vec3R& y, float ly) {
  return detail::Angle_Of_Cosine(detail::Dot(x, y) / lx / ly);
}

}  // namespace orbicon::geometry
