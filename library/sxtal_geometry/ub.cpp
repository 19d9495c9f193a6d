// Goniometer rotations, the Busing-Levy B matrix, orthonormal triads and
// the UB matrix from reflections, with its listing.
#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/numerics/tolerance.hpp"
#include "vdl/sxtal_geometry/internal.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace vdl::sxtal_geometry {

using namespace detail;

// Turns a vector by -a about z: with a = 90, x goes to -y. The transpose, used by In_Plane, turns
// the other way.
Mat3R Phi_Matrix(float a) {
  const float c = Cosd_sp(a), s = Sind_sp(a);
  return Mat3R{{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

// Turns about y: with a = 90, z goes to x and x to -z.
Mat3R Chi_Matrix(float a) {
  const float c = Cosd_sp(a), s = Sind_sp(a);
  return Mat3R{{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

// Turns about x: with a = 90, y goes to z.
Mat3R Psi_Matrix(float a) {
  const float c = Cosd_sp(a), s = Sind_sp(a);
  return Mat3R{{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

// The columns are the reciprocal axes in a Cartesian frame with a* along x and b* in the xy plane,
// so B^T B is the reciprocal metric. The last element is 1/c because c is perpendicular to a* and
// b* and so lies along z. A cubic cell of edge 5 gives 0.2 on the diagonal.
Mat3R B_Matrix_From_Cell(const cell::Cell_Type& cell) {
  const float as = cell.Rec_Lengths[0], bs = cell.Rec_Lengths[1], cs = cell.Rec_Lengths[2];
  const float beta_s = cell.Rec_Angles[1], gamma_s = cell.Rec_Angles[2];
  const float alpha = cell.Cell_Angles[0], c = cell.Cell_Lengths[2];
  return Mat3R{{{as, bs * Cosd_sp(gamma_s), cs * Cosd_sp(beta_s)},
                {0.0f, bs * Sind_sp(gamma_s), -cs * Sind_sp(beta_s) * Cosd_sp(alpha)},
                {0.0f, 0.0f, 1.0f / c}}};
}

void Normalize_Vector(Vec3R& w, std::int32_t& code) {
  const float n2 = Dot(w, w);
  // Written as a negated comparison so that a NaN is refused as well as a null vector; w is then
  // left unchanged.
  if (!(n2 > 0.0f)) {
    code = -1;
    return;
  }
  const float n = std::sqrt(n2);
  for (float& x : w) x /= n;
  code = 0;
}

// Builds a right-handed set: p normalized, c along p x q, and q replaced by the part of it
// perpendicular to p. The three become the columns of t. For p = (2,0,0) and q = (1,1,0) this
// gives the identity. p and q are overwritten, also when the call fails, so callers pass copies.
void Orthonormal_Triad(Vec3R& p, Vec3R& q, Mat3R& t, std::int32_t& code) {
  Normalize_Vector(p, code);
  // The codes of this and the previous step need no test of their own: a null p or c makes the
  // final q null, which is caught below.
  Vec3R c = math3d::Cross_Product_sp(p, q);
  Normalize_Vector(c, code);
  q = math3d::Cross_Product_sp(c, p);
  // A null p, or p parallel to q, leaves q null: T is not written.
  if (!(Dot(q, q) > 0.0f)) {
    code = -1;
    return;
  }
  Normalize_Vector(q, code);
  for (std::size_t i = 0; i < 3; ++i) t[i] = {p[i], q[i], c[i]};
}

// r1 is the reference reflection 001 taken through m, or 010 when h is parallel to 001, so that h
// and the reference are not co-linear; r2 is the laboratory z axis. For a null h neither is
// written.
void Reference_Vectors(const Vec3R& h, const Mat3R& m, Vec3R& r1, Vec3R& r2, std::int32_t& code) {
  if (std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2]) < 1.0e-4f) {
    code = -1;
    return;
  }
  code = 0;
  const Vec3R c = math3d::Cross_Product_sp(h, Vec3R{0.0f, 0.0f, 1.0f});
  const Vec3R v = std::abs(c[0]) + std::abs(c[1]) + std::abs(c[2]) > 1.0e-4f ? Vec3R{0.0f, 0.0f, 1.0f}
                                                                             : Vec3R{0.0f, 1.0f, 0.0f};
  r1 = Mul(m, v);
  r2 = {0.0f, 0.0f, 1.0f};
}

// Finds the rotation U that carries the triad of the two reflections onto the triad of the two
// laboratory vectors, then returns U B. The direction of h1 is matched exactly, while h2 and u2
// only fix the plane, so errors in the angle between them fall on the second pair. A degenerate
// pair gives a zero UB.
void UB_From_Vectors(const Mat3R& b, const Vec3R& h1, const Vec3R& h2, const Vec3R& u1, const Vec3R& u2,
                     Mat3R& ub, std::int32_t& code) {
  // hc1 and hc2 are the reflections in the Cartesian crystal frame; they are local because the
  // triad overwrites them.
  Vec3R hc1 = Mul(b, h1), hc2 = Mul(b, h2);
  Mat3R tc{}, tp{};
  Orthonormal_Triad(hc1, hc2, tc, code);
  if (code != 0) {
    ub = Mat3R{};
    return;
  }
  Vec3R p = u1, q = u2;
  Orthonormal_Triad(p, q, tp, code);
  if (code != 0) {
    ub = Mat3R{};
    return;
  }
  // tp T(tc) first expresses a vector in the crystal triad and then rebuilds it on the laboratory
  // triad.
  ub = Mul(Mul(tp, T(tc)), b);
}

namespace {

float Metric(const Mat3R& g, const Vec3R& a, const Vec3R& b) { return Dot(a, Mul(g, b)); }

// The reciprocal lengths, Bragg angles and angle between two reflections.
struct Pair_Angles {
  float s1, s2, theta1, theta2, delta;
};

// Lengths are 1/d and theta follows from sin theta = wave s / 2. For a cubic cell of edge 5 and
// wave 1, (1,0,0) has s = 0.2 and theta = 5.74, and delta to (0,1,0) is 90. Neither reflection may
// be null, since delta divides by both lengths.
Pair_Angles Pair_Of(float wave, const cell::Cell_Type& cell, const Vec3R& h1, const Vec3R& h2) {
  Pair_Angles p{};
  p.s1 = std::sqrt(Metric(cell.GR, h1, h1));
  p.s2 = std::sqrt(Metric(cell.GR, h2, h2));
  p.theta1 = Asind_sp(wave * p.s1 / 2.0f);
  p.theta2 = Asind_sp(wave * p.s2 / 2.0f);
  p.delta = Acosd_sp(Metric(cell.GR, h1, h2) / (p.s1 * p.s2));
  return p;
}

// Phi^T(a) (s cos t, -s sin t, 0).
Vec3R In_Plane(float a, float s, float t) {
  // The result points along azimuth a - t: a = 30 and t = 10 give 20. Turned by omega = a, it
  // meets the Bragg condition in the horizontal plane.
  return Mul(T(Phi_Matrix(a)), Vec3R{s * Cosd_sp(t), -s * Sind_sp(t), 0.0f});
}

constexpr const char* UB_Failure = "Error in the calculation of UB-matrix ";

}  // namespace

void UB_From_Two_Reflections(float wave, const cell::Cell_Type& cell, const Vec3R& h1, const Vec3R& h2,
                             float omega, Mat3R& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  if (numerics::Are_Proportional_R(h1, h2, 3)) {
    ok = false;
    message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  const Pair_Angles p = Pair_Of(wave, cell, h1, h2);
  // omega belongs to the second reflection here, so u2 lies at omega - theta2.
  const Vec3R u2 = In_Plane(omega, p.s2, p.theta2);
  // The thetas cancel inside In_Plane and u1 ends at omega - theta2 + delta, which is delta ahead
  // of u2.
  const Vec3R u1 = In_Plane(omega + p.theta1 - p.theta2 + p.delta, p.s1, p.theta1);
  std::int32_t code = 0;
  UB_From_Vectors(cell.BL_M, h1, h2, u1, u2, ub, code);
  if (code != 0) {
    ok = false;
    message = UB_Failure;
  }
}

void UB_From_Zone_Axis(float wave, const cell::Cell_Type& cell, Mat3I& zone, const Vec3R& h1, float omega,
                       Mat3R& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  const Vec3R uvw{static_cast<float>(zone[0][0]), static_cast<float>(zone[1][0]),
                  static_cast<float>(zone[2][0])};
  // A reflection of the zone has hu + kv + lw = 0; the margin admits slightly non-integral
  // indices.
  if (std::abs(Dot(uvw, h1)) > 0.01f) {
    ok = false;
    const auto lines = records::Write_Formatted("(a,3f8.3,a,3f8.3)",
                                                {"The given reflection: ", h1[0], h1[1], h1[2],
                                                 " is not perpendicular to: ", uvw[0], uvw[1], uvw[2]});
    message = lines.empty() ? std::string() : lines.front();
    return;
  }
  // A copy of the axis, because zone itself is handed over to receive the basis.
  const cell::Vec3I axis{zone[0][0], zone[1][0], zone[2][0]};
  cell::Get_Basis_From_Uvw(1.0f, axis, cell, zone, ok);
  if (!ok) {
    message = "Error in the calculation of reflection plane ";
    return;
  }
  auto column = [&](int j) {
    return Vec3R{static_cast<float>(zone[0][static_cast<std::size_t>(j)]),
                 static_cast<float>(zone[1][static_cast<std::size_t>(j)]),
                 static_cast<float>(zone[2][static_cast<std::size_t>(j)])};
  };
  // Columns 1 and 2 now hold two reflections that span the plane; at most one can be parallel to
  // h1, so the other serves as h2.
  Vec3R h2 = column(1);
  if (numerics::Are_Proportional_R(h1, h2, 3)) h2 = column(2);
  const Pair_Angles p = Pair_Of(wave, cell, h1, h2);
  const Vec3R u1 = In_Plane(omega, p.s1, p.theta1);
  // Unlike the two-reflection case, omega belongs to h1. u2 lies delta ahead of u1: omega 10,
  // theta1 5, theta2 8 and delta 90 put u1 at 5 and u2 at 95.
  const Vec3R u2 = In_Plane(omega - p.theta1 + p.theta2 + p.delta, p.s2, p.theta2);
  std::int32_t code = 0;
  UB_From_Vectors(cell.BL_M, h1, h2, u1, u2, ub, code);
  if (code != 0) {
    ok = false;
    message = UB_Failure;
  }
}

namespace {

// Lengths and angles of the cell whose metric is g.
std::array<float, 6> Cell_Of_Metric(const Mat3R& g) {
  // Serves both metrics: the diagonal gives squared lengths, and each angle comes from the product
  // of the two other axes.
  const float a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  return {a, b, c, Acosd_sp(g[1][2] / (b * c)), Acosd_sp(g[2][0] / (c * a)), Acosd_sp(g[0][1] / (a * b))};
}

}  // namespace

void Write_UB_Parameters(const Mat3R& ub, std::optional<std::int32_t> unit, std::array<float, 6>* dcell,
                         std::array<float, 6>* rcell) {
  // The rotation cancels in (UB)^T UB, so the cell does not depend on how the crystal is mounted.
  const Mat3R gs = Mul(T(ub), ub);
  const std::array<float, 6> rec = Cell_Of_Metric(gs);
  const std::array<float, 6> dir = Cell_Of_Metric(math3d::Inverse_3x3_sp(gs));
  if (dcell) *dcell = dir;
  if (rcell) *rcell = rec;
  // The cells are handed back before this point, so a caller can have the numbers without a
  // listing.
  if (!unit) return;
  const int u = *unit;
  records::Write_Formatted(u, "(/,a)", {" => Parameters deduced from the UB matrix "});
  records::Write_Formatted(
      u, "(a,3f12.5,4x,3f9.4)",
      {" => Direct     cell dimensions: ", dir[0], dir[1], dir[2], dir[3], dir[4], dir[5]});
  records::Write_Formatted(
      u, "(a,3f12.8,4x,3f9.4)",
      {" => Reciprocal cell dimensions: ", rec[0], rec[1], rec[2], rec[3], rec[4], rec[5]});
  records::Write_Formatted(u, "(/,a,/)", {" =>  Inverse of UB-Matrix "});
  records::Write_Formatted(u, "(a)", {"             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)"});
  // The inverse takes laboratory vectors to indices: its columns are the hkl along X, Y and Z.
  const Mat3R inv = math3d::Inverse_3x3_sp(ub);
  const char* const rows[] = {"          H", "          K", "          L"};
  for (int i = 0; i < 3; ++i) {
    const auto& r = inv[static_cast<std::size_t>(i)];
    records::Write_Formatted(u, "(a,3f14.8)", {rows[i], r[0], r[1], r[2]});
  }
  // Angles between the reciprocal axes (columns) and the laboratory axes
  // (rows); a direction cosine above 1 is reported and its angle left 0.
  std::array<std::array<float, 3>, 3> angle{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      // Column j is a reciprocal axis in the laboratory; divided by its length it gives the
      // direction cosines. Rounding can push one just above 1, where the arc cosine is undefined.
      const float x = ub[i][j] / rec[j];
      if (x > 1.0f) {
        records::Write_Formatted(u, "(a,3e12.4)",
                                 {" Error x >1.0! Values of x,ub,acal: ", x, ub[i][j], dir[i]});
      } else {
        angle[i][j] = Acosd_sp(x);
      }
    }
  }
  records::Write_Formatted(u, "(/,a)",
                           {"    With all diffractometer angles set to 0, the angles between the "});
  records::Write_Formatted(u, "(a)", {"    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ..."});
  const char* const labels[] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (",
                                "    (A*-Z  B*-Z  C*-Z)  ("};
  for (std::size_t i = 0; i < 3; ++i)
    records::Write_Formatted(u, "(a,3f12.4,a)", {labels[i], angle[i][0], angle[i][1], angle[i][2], ")"});
}

}  // namespace vdl::sxtal_geometry
