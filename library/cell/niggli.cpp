/*
 * Reduces a lattice by repeatedly replacing basis vectors with shorter combinations, working on
 * squared lengths and doubled dot products instead of the vectors themselves. Entries that take
 * other forms of input turn it into a Niggli matrix, run the one shared loop and copy the cell out
 * only if that succeeds. The loop does not track the basis change, so a separate search recovers
 * it afterwards. Failures are reported through the shared Err_Cell state.
 */
#include "vdl/cell/niggli.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vdl/cell/internal.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::cell {

namespace {

constexpr int Max_Passes = 100;
constexpr float Match_Sum = 0.3f;

Niggli_Matrix Matrix_Of_Metric(const Mat3R& gd) {
  return {Vec3R{gd[0][0], gd[1][1], gd[2][2]}, Vec3R{gd[1][2], gd[0][2], gd[0][1]}};
}

// Lengths and angles of the lattice of the matrix (D, E, F given as
// xi/2, eta/2, zeta/2).
void Parameters_Of(float a2, float b2, float c2, float xi, float eta, float zeta, Vec3R& len, Vec3R& ang) {
  // xi is 2 b c cos(alpha), hence the divisor below: b2 = c2 = 25 and xi = 25 give 25 / 50 = 0.5,
  // so alpha = 60.
  len = {std::sqrt(a2), std::sqrt(b2), std::sqrt(c2)};
  ang = {numerics::Acosd_sp(xi / (2.0f * len[1] * len[2])),
         numerics::Acosd_sp(eta / (2.0f * len[0] * len[2])),
         numerics::Acosd_sp(zeta / (2.0f * len[0] * len[1]))};
}

void Copy_Reduced(const Cell_Type& reduced, Cell_Parameters& params) {
  for (int i = 0; i < 3; ++i) {
    params[static_cast<std::size_t>(i)] = reduced.Cell_Lengths[i];
    params[static_cast<std::size_t>(i + 3)] = reduced.Cell_Angles[i];
  }
}

// The reduction; true when the matrix was reduced and, when cell is given,
// the reduced cell built (a failed search of trans is reported but does not
// undo the reduction).
bool Reduce(Niggli_Matrix& mat, Niggli_Point* point, Cell_Type* cell, Mat3R* trans) {
  float a = mat[0][0], b = mat[0][1], c = mat[0][2];
  float xi = 2.0f * mat[1][0], eta = 2.0f * mat[1][1], zeta = 2.0f * mat[1][2];
  // a, b and c are squared lengths, so the sixth root of their product is a mean length: three
  // values of 25 give 5 and a tolerance of 0.0005.
  const float eps = 1.0e-4f * std::pow(a * b * c, 0.16666667f);
  Cell_Type given;
  const bool want_trans = trans && cell;
  // The starting cell is built now because the loop overwrites the six numbers that describe it.
  if (want_trans) {
    Vec3R len{}, ang{};
    Parameters_Of(a, b, c, xi, eta, zeta, len, ang);
    Set_Crystal_Cell(len, ang, given);
  }
  auto sign = [eps](float x) { return x < -eps ? -1.0f : 1.0f; };
  bool reduced = false;
  for (int pass = 0; pass < Max_Passes && !reduced; ++pass) {
    // The shorter vector goes first; on a tie, the smaller |xi|. Swapping a and b also exchanges
    // their products with c, which are eta and xi.
    if (a > b + eps || (std::fabs(a - b) <= eps && std::fabs(xi) > std::fabs(eta) + eps)) {
      std::swap(a, b);
      std::swap(xi, eta);
    }
    if (b > c + eps || (std::fabs(b - c) <= eps && std::fabs(eta) > std::fabs(zeta) + eps)) {
      std::swap(b, c);
      std::swap(eta, zeta);
      continue;
    }
    // Reversing a basis vector flips two of the three terms, so the sign of their product is
    // fixed: -2, -3, 4 becomes 2, 3, 4, while 2, 3, -4 becomes -2, -3, -4. A term within eps of
    // zero forces the second form.
    if (std::fabs(xi) >= eps && std::fabs(eta) >= eps && std::fabs(zeta) >= eps && xi * eta * zeta > 0.0f) {
      xi = std::fabs(xi);
      eta = std::fabs(eta);
      zeta = std::fabs(zeta);
    } else {
      xi = -std::fabs(xi);
      eta = -std::fabs(eta);
      zeta = -std::fabs(zeta);
    }
    if (std::fabs(xi) > b + eps || (std::fabs(xi - b) <= eps && 2.0f * eta < zeta - eps) ||
        (std::fabs(xi + b) <= eps && zeta < -eps)) {
      // Replaces vector c by c - s b. The squared length must be updated first, as it needs the
      // old xi: b = 4, c = 9, xi = 6 gives c = 7, then xi = -2.
      const float s = sign(xi);
      c = c + b - xi * s;
      eta = eta - zeta * s;
      xi = xi - 2.0f * b * s;
      continue;
    }
    if (std::fabs(eta) > a + eps || (std::fabs(eta - a) <= eps && 2.0f * xi < zeta - eps) ||
        (std::fabs(eta + a) <= eps && zeta < -eps)) {
      const float s = sign(eta);
      c = c + a - eta * s;
      xi = xi - zeta * s;
      eta = eta - 2.0f * a * s;
      continue;
    }
    if (std::fabs(zeta) > a + eps || (std::fabs(zeta - a) <= eps && 2.0f * xi < eta - eps) ||
        (std::fabs(zeta + a) <= eps && eta < -eps)) {
      const float s = sign(zeta);
      b = b + a - zeta * s;
      xi = xi - eta * s;
      zeta = zeta - 2.0f * a * s;
      continue;
    }
    // The squared length of the vector a + b + c minus that of c; when negative, the diagonal is
    // shorter and replaces c. With a = b = 4, c = 5 and all three products -3, sum is -1 and c
    // becomes 4.
    const float sum = xi + eta + zeta + a + b;
    if (sum < -eps || (std::fabs(sum) < eps && 2.0f * (a + eta) + zeta > eps)) {
      c = a + b + c + xi + eta + zeta;
      xi = 2.0f * b + xi + zeta;
      eta = 2.0f * a + eta + zeta;
      continue;
    }
    reduced = true;
  }
  mat = {Vec3R{a, b, c}, Vec3R{xi / 2.0f, eta / 2.0f, zeta / 2.0f}};
  if (!reduced) {
    Set_Err_Cell(Niggli_Iterations_Message);
    return false;
  }
  if (point) *point = {a / c, b / c, xi / c, eta / c, zeta / c};
  if (!cell) return true;
  Vec3R len{}, ang{};
  Parameters_Of(a, b, c, xi, eta, zeta, len, ang);
  // No sigmas or frame are passed, so the reduced cell has zero sigmas and frame 'C'. The call
  // clears the error state first, so the test below concerns this cell alone.
  Set_Crystal_Cell(len, ang, *cell);
  if (Err_Cell) return false;
  if (want_trans &&
      !detail::Search_Unimodular(given.GD, cell->Cell_Lengths, cell->Cell_Angles, Match_Sum, *trans)) {
    *trans = Mat3R{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    Set_Err_Cell(Niggli_Transformation_Message);
  }
  return true;
}

}  // namespace

void Niggli_Cell_NiggliMat(Niggli_Matrix& mat, Niggli_Point* point, Cell_Type* cell, Mat3R* trans) {
  Reduce(mat, point, cell, trans);
}

void Niggli_Cell_Params(Cell_Parameters& params, Niggli_Point* point, Cell_Type* cell, Mat3R* trans) {
  const float a = params[0], b = params[1], c = params[2];
  Niggli_Matrix mat = {Vec3R{a * a, b * b, c * c},
                       Vec3R{b * c * numerics::Cosd_sp(params[3]), c * a * numerics::Cosd_sp(params[4]),
                             a * b * numerics::Cosd_sp(params[5])}};
  // A local cell is always passed on, so trans is searched even when the caller wants no cell.
  Cell_Type reduced;
  if (!Reduce(mat, point, &reduced, trans)) return;
  if (cell) *cell = reduced;
  Copy_Reduced(reduced, params);
}

void Niggli_Cell_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                         Niggli_Point* point, Cell_Type* cell, Mat3R* trans) {
  Init_Err_Cell();
  // The margin of one degree turns away nearly flat cells: 60, 60, 119.5 fails because 120.5
  // exceeds 120.
  if (gamma + 1.0f > alpha + beta || beta + 1.0f > alpha + gamma || alpha + 1.0f > beta + gamma) {
    Set_Err_Cell(Niggli_Angles_Message);
    return;
  }
  Cell_Type given;
  Set_Crystal_Cell({a, b, c}, {alpha, beta, gamma}, given);
  if (Err_Cell) return;
  Niggli_Matrix mat = Matrix_Of_Metric(given.GD);
  Cell_Type reduced;
  if (!Reduce(mat, point, &reduced, trans)) return;
  if (cell) {
    *cell = reduced;
    return;
  }
  a = reduced.Cell_Lengths[0];
  b = reduced.Cell_Lengths[1];
  c = reduced.Cell_Lengths[2];
  alpha = reduced.Cell_Angles[0];
  beta = reduced.Cell_Angles[1];
  gamma = reduced.Cell_Angles[2];
}

void Niggli_Cell_Type(Cell_Type& cell, Niggli_Point* point, Cell_Type* new_cell, Mat3R* trans) {
  Init_Err_Cell();
  // Working on a copy leaves cell untouched when the reduction fails.
  Cell_Type work = cell;
  Niggli_Matrix mat = Matrix_Of_Metric(work.GD);
  if (!Reduce(mat, point, &work, trans)) return;
  (new_cell ? *new_cell : cell) = work;
}

void Niggli_Cell_Vectors(const Vec3R& v1, const Vec3R& v2, const Vec3R& v3, Niggli_Point* point,
                         Cell_Type* cell, Mat3R* trans) {
  auto dot = [](const Vec3R& x, const Vec3R& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  // The absolute triple product is the volume spanned by the vectors.
  if (std::fabs(math3d::Triple_Product_R(v1, v2, v3)) < 1.0e-4f) {
    Set_Err_Cell(Niggli_Vectors_Message);
    return;
  }
  Niggli_Matrix mat = {Vec3R{dot(v1, v1), dot(v2, v2), dot(v3, v3)},
                       Vec3R{dot(v2, v3), dot(v1, v3), dot(v1, v2)}};
  Cell_Type reduced;
  if (Reduce(mat, point, &reduced, trans) && cell) *cell = reduced;
}

}  // namespace vdl::cell
