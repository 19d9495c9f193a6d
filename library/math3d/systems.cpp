/*
 * Solves systems of one to three integer equations, singular ones included, by reducing larger
 * systems to smaller ones. Solve_System3 uses Cramer's rule for a nonzero determinant; otherwise
 * it leaves out zero and repeated rows and passes one or two equations on. Two equations are
 * reduced in turn, down to a single one or to Solve_Line. Singularity and zero coefficients are
 * tested on exact integers, and the tolerance applies just to right-hand sides of systems whose
 * coefficients are all zero. The solvers share the global error state, cleared on each entry, so
 * the last one called decides the outcome.
 */
#include "vdl/math3d/systems.hpp"

#include <cmath>
#include <cstdlib>

#include "vdl/math3d/internal.hpp"

namespace vdl::math3d {

namespace {

// Runs first in every solver. A delegated call runs it again on the same arrays, so results stored
// in them before delegating would be lost.
template <std::size_t N>
void Reset(std::array<float, N>& x0, std::array<float, N>& t, std::array<int32_t, N>& free) {
  Init_Err_Math3D();
  x0.fill(0.0f);
  t.fill(1.0f);
  free.fill(0);
}

// Unknown k (0-based) becomes a parameter of the solution.
template <std::size_t N>
void Make_Free(std::size_t k, std::array<float, N>& x0, std::array<float, N>& t,
               std::array<int32_t, N>& free) {
  x0[k] = 0.0f;
  t[k] = 1.0f;
  free[k] = static_cast<int32_t>(k + 1);
}

// Unknown k (0-based) takes a fixed value.
template <std::size_t N>
void Make_Fixed(std::size_t k, float value, std::array<float, N>& x0, std::array<float, N>& t,
                std::array<int32_t, N>& free) {
  x0[k] = value;
  t[k] = 0.0f;
  free[k] = 0;
}

template <std::size_t N>
bool All_Zero(const std::array<int32_t, N>& row) {
  for (int32_t v : row)
    if (v != 0) return false;
  return true;
}

template <std::size_t N>
int Count_Zeros(const std::array<int32_t, N>& row) {
  int n = 0;
  for (int32_t v : row) n += v == 0;
  return n;
}

float R(int32_t v) { return static_cast<float>(v); }

// Two independent equations p, q in three unknowns whose solution set is a
// line. The direction of the line is p x q, formed exactly in wide
// integers; its lowest-numbered unknown that moves along the line is the
// parameter, and the point of the line where that unknown is zero gives x0.
// Every ratio is formed in double from exact integers and rounded once, so
// the line satisfies both equations also when the coefficients are not
// multiples of one another.
void Solve_Line(const Vec3<int32_t>& p, float bp, const Vec3<int32_t>& q, float bq, Vec3<float>& x0,
                Vec3<float>& t, Vec3<int32_t>& free) {
  using W = __int128;
  // d is perpendicular to both coefficient rows, so a step along it changes neither equation. For
  // p = (0, 2, 3) and q = (5, 7, 11) it is (1, 15, -10).
  const Vec3<W> d = {W(p[1]) * q[2] - W(p[2]) * q[1], W(p[2]) * q[0] - W(p[0]) * q[2],
                     W(p[0]) * q[1] - W(p[1]) * q[0]};
  // The loop stops at 2 without testing d[2]: it relies on p and q being independent, since
  // otherwise det below would be zero.
  std::size_t m = 0;
  while (m < 2 && d[m] == 0) ++m;
  const std::size_t n1 = m == 0 ? 1 : 0;
  const std::size_t n2 = m == 2 ? 1 : 2;
  const double det = static_cast<double>(W(p[n1]) * q[n2] - W(p[n2]) * q[n1]);  // = +-d[m], nonzero
  const double dbp = bp, dbq = bq;
  // Cramer's rule for the two equations with unknown m set to zero. With right-hand sides 1 and 2
  // in the example above, y1 = (11*1 - 3*2) / 1 = 5 and y2 = (2*2 - 7*1) / 1 = -3.
  const double y1 = (static_cast<double>(q[n2]) * dbp - static_cast<double>(p[n2]) * dbq) / det;
  const double y2 = (static_cast<double>(p[n1]) * dbq - static_cast<double>(q[n1]) * dbp) / det;
  Make_Free(m, x0, t, free);
  const double dm = static_cast<double>(d[m]);
  const std::size_t others[2] = {n1, n2};
  const double values[2] = {y1, y2};
  for (int i = 0; i < 2; ++i) {
    const std::size_t k = others[i];
    // A zero component means that this unknown does not move along the line, so it names no
    // parameter.
    if (d[k] == 0) {
      Make_Fixed(k, static_cast<float>(values[i]), x0, t, free);
    } else {
      x0[k] = static_cast<float>(values[i]);
      // Change of unknown k per unit of the parameter; swapping p and q flips both signs and
      // leaves the ratio as it is.
      t[k] = static_cast<float>(static_cast<double>(d[k]) / dm);
      free[k] = static_cast<int32_t>(m + 1);
    }
  }
}

}  // namespace

void Solve_System_1x2(const std::array<int32_t, 2>& a, float c, std::array<float, 2>& x0,
                      std::array<float, 2>& t, std::array<int32_t, 2>& free) {
  Reset(x0, t, free);
  const float tol = Math3D_Tolerance;
  if (a[0] == 0 && a[1] == 0) {
    if (std::abs(c) < tol) {
      Make_Free(0, x0, t, free);
      Make_Free(1, x0, t, free);
    } else {
      Set_Err_Math3D("Inconsistent solution (1x2)");
    }
  } else if (a[0] == 0) {
    Make_Free(0, x0, t, free);
    Make_Fixed(1, c / R(a[1]), x0, t, free);
  } else if (a[1] == 0) {
    Make_Fixed(0, c / R(a[0]), x0, t, free);
    Make_Free(1, x0, t, free);
  } else {
    // Both coefficients are nonzero, so x(2) is expressed through x(1): 2.x(1) + 3.x(2) = 1 gives
    // x0 = (0, 1/3), t = (1, -2/3), free = (1, 1).
    Make_Free(0, x0, t, free);
    x0[1] = c / R(a[1]);
    t[1] = -(R(a[0]) / R(a[1]));
    free[1] = 1;
  }
}

void Solve_System_1x3(const Vec3<int32_t>& a, float d, Vec3<float>& x0, Vec3<float>& t, Vec3<int32_t>& free) {
  Reset(x0, t, free);
  const float tol = Math3D_Tolerance;
  switch (Count_Zeros(a)) {
    case 3:
      if (std::abs(d) < tol) {
        for (std::size_t k = 0; k < 3; ++k) Make_Free(k, x0, t, free);
      } else {
        Set_Err_Math3D("Inconsistent solution (1 x 3)");
      }
      break;
    case 2:
      for (std::size_t k = 0; k < 3; ++k) {
        if (a[k] != 0)
          Make_Fixed(k, d / R(a[k]), x0, t, free);
        else
          Make_Free(k, x0, t, free);
      }
      break;
    case 1: {
      // k has the zero coefficient and i < j are the other two; k and i stay free and j follows i.
      // For a = (1, 2, 0) and d = 1, k = 2, i = 0, j = 1 and x(2) = 0.5 - 0.5.p(1).
      const std::size_t k = a[0] == 0 ? 0 : (a[1] == 0 ? 1 : 2);
      const std::size_t i = k == 0 ? 1 : 0;
      const std::size_t j = k == 2 ? 1 : 2;
      Make_Free(k, x0, t, free);
      Make_Free(i, x0, t, free);
      x0[j] = d / R(a[j]);
      t[j] = -(R(a[i]) / R(a[j]));
      free[j] = static_cast<int32_t>(i + 1);
      break;
    }
    // With three nonzero coefficients one unknown would depend on two parameters, while t and free
    // hold a single one per unknown.
    default: Set_Err_Math3D("Inconsistent case ax+by+cz=t (1x3)"); break;
  }
}

void Solve_System_2x2(const std::array<std::array<int32_t, 2>, 2>& a, const std::array<float, 2>& b,
                      std::array<float, 2>& x0, std::array<float, 2>& t, std::array<int32_t, 2>& free) {
  Reset(x0, t, free);
  const float tol = Math3D_Tolerance;
  // The difference of two products of 32-bit values fits int64_t, so the test for a singular
  // matrix is exact.
  const int64_t det = int64_t{a[0][0]} * a[1][1] - int64_t{a[0][1]} * a[1][0];
  if (det != 0) {
    const float rdet = static_cast<float>(det);
    Make_Fixed(0, (R(a[1][1]) * b[0] - R(a[0][1]) * b[1]) / rdet, x0, t, free);
    Make_Fixed(1, (R(a[0][0]) * b[1] - R(a[1][0]) * b[0]) / rdet, x0, t, free);
    return;
  }
  const bool zero1 = All_Zero(a[0]), zero2 = All_Zero(a[1]);
  if (zero1 && zero2) {
    if (std::abs(b[0]) <= tol && std::abs(b[1]) <= tol) {
      Make_Free(0, x0, t, free);
      Make_Free(1, x0, t, free);
    } else {
      Set_Err_Math3D("Inconsistent solution (2x2)");
    }
    return;
  }
  if (zero1) return Solve_System_1x2(a[1], b[1], x0, t, free);
  if (zero2) return Solve_System_1x2(a[0], b[0], x0, t, free);
  // A column of zeros leaves its unknown free and the first equation fixes the other one; the
  // second right-hand side is not compared. Rows (0, 2) and (0, 4) with b = (1, 9) give x(2) =
  // 0.5.
  for (std::size_t k = 0; k < 2; ++k) {
    if (a[0][k] == 0 && a[1][k] == 0) {
      const std::size_t u = 1 - k;
      Make_Fixed(u, a[0][u] != 0 ? b[0] / R(a[0][u]) : b[1] / R(a[1][u]), x0, t, free);
      Make_Free(k, x0, t, free);
      return;
    }
  }
  // All four coefficients are nonzero here and the rows are proportional, so the first equation
  // stands for both and b[1] is not read.
  Solve_System_1x2(a[0], b[0], x0, t, free);
}

void Solve_System_2x3(const std::array<Vec3<int32_t>, 2>& a, const std::array<float, 2>& b, Vec3<float>& x0,
                      Vec3<float>& t, Vec3<int32_t>& free) {
  Reset(x0, t, free);
  const float tol = Math3D_Tolerance;
  std::array<bool, 3> zero_column{};
  int zero_columns = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    zero_column[j] = a[0][j] == 0 && a[1][j] == 0;
    zero_columns += zero_column[j];
  }
  switch (zero_columns) {
    case 3:
      if (std::abs(b[0]) <= tol && std::abs(b[1]) <= tol) {
        for (std::size_t k = 0; k < 3; ++k) Make_Free(k, x0, t, free);
      } else {
        Set_Err_Math3D("Inconsistent solution in (2x3)");
      }
      return;
    case 2:
      for (std::size_t j = 0; j < 3; ++j) {
        if (zero_column[j])
          Make_Free(j, x0, t, free);
        else
          Make_Fixed(j, a[0][j] != 0 ? b[0] / R(a[0][j]) : b[1] / R(a[1][j]), x0, t, free);
      }
      return;
    case 1: {
      const std::size_t k = zero_column[0] ? 0 : (zero_column[1] ? 1 : 2);
      const std::size_t idx[2] = {k == 0 ? 1u : 0u, k == 2 ? 1u : 2u};
      const std::array<std::array<int32_t, 2>, 2> a2 = {
          {{a[0][idx[0]], a[0][idx[1]]}, {a[1][idx[0]], a[1][idx[1]]}}};
      std::array<float, 2> y0{}, yt{};
      std::array<int32_t, 2> yf{};
      Solve_System_2x2(a2, b, y0, yt, yf);
      if (Err_Math3D) return;
      for (std::size_t i = 0; i < 2; ++i) {
        x0[idx[i]] = y0[i];
        t[idx[i]] = yt[i];
        // yf numbers the unknowns of the 2x2 system from 1, so it is mapped back through idx. With
        // column 1 zero, idx = {1, 2} and yf = (1, 1) becomes free = 2 for x(2) and x(3).
        free[idx[i]] = yf[i] == 0 ? 0 : static_cast<int32_t>(idx[yf[i] - 1] + 1);
      }
      Make_Free(k, x0, t, free);
      return;
    }
    default: break;
  }
  // No zero column. An all-zero equation leaves the other with three
  // nonzero coefficients, which the one-equation solver refuses.
  if (All_Zero(a[0])) return Solve_System_1x3(a[1], b[1], x0, t, free);
  if (All_Zero(a[1])) return Solve_System_1x3(a[0], b[0], x0, t, free);
  const std::size_t p = Count_Zeros(a[1]) > Count_Zeros(a[0]) ? 1 : 0;
  const std::size_t q = 1 - p;
  // One zero coefficient is enough for Solve_Line: no column is all zero, so the other equation is
  // nonzero in that place and the two cannot be proportional. With no zero in either, this call
  // just sets the error.
  if (Count_Zeros(a[p]) == 0) return Solve_System_1x3(a[p], b[p], x0, t, free);
  Solve_Line(a[p], b[p], a[q], b[q], x0, t, free);
}

void Solve_System3(const Mat3<int32_t>& a, const Vec3<float>& b, Vec3<float>& x0, Vec3<float>& t,
                   Vec3<int32_t>& free) {
  Reset(x0, t, free);
  const float tol = Math3D_Tolerance;
  const __int128 det = Determinant_I3_Exact(a);
  if (det != 0) {
    // Cramer's rule on the real matrices.
    const float rdet = static_cast<float>(det);
    // Column k is replaced by b. For the diagonal 1, 2, 4 and b = (1, 1, 1), k = 1 gives 4 / 8 =
    // 0.5.
    for (std::size_t k = 0; k < 3; ++k) {
      Mat3<float> m{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) m[i][j] = j == k ? b[i] : R(a[i][j]);
      Make_Fixed(k, Determinant_R3(m) / rdet, x0, t, free);
    }
    return;
  }

  // Right-hand sides of zero rows are tested only when all three rows are zero; with one or two
  // zero rows they are left out unread.
  int zero_rows = 0;
  for (const auto& row : a) zero_rows += All_Zero(row);
  if (zero_rows == 3) {
    if (std::abs(b[0]) < tol && std::abs(b[1]) < tol && std::abs(b[2]) < tol) {
      for (std::size_t k = 0; k < 3; ++k) Make_Free(k, x0, t, free);
    } else {
      Set_Err_Math3D("Inconsistent system (3 x 3)");
    }
    return;
  }
  if (zero_rows == 2) {
    for (std::size_t i = 0; i < 3; ++i)
      if (!All_Zero(a[i])) return Solve_System_1x3(a[i], b[i], x0, t, free);
  }
  if (zero_rows == 1) {
    const std::size_t z = All_Zero(a[0]) ? 0 : (All_Zero(a[1]) ? 1 : 2);
    const std::size_t r1 = z == 0 ? 1 : 0, r2 = z == 2 ? 1 : 2;
    return Solve_System_2x3({a[r1], a[r2]}, {b[r1], b[r2]}, x0, t, free);
  }

  // No zero row: a row that is an integer multiple of another is replaced by
  // it, pair by pair, each pair on the rows as the earlier pairs left them.
  Mat3<int32_t> w = a;
  Vec3<float> c = b;
  auto is_multiple = [&](std::size_t r, std::size_t s, int64_t f) {
    for (std::size_t k = 0; k < 3; ++k)
      if (int64_t{w[r][k]} != f * w[s][k]) return false;
    return true;
  };
  constexpr std::size_t pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pr : pairs) {
    const std::size_t r = pr[0], s = pr[1];
    // The row with the smaller entry survives and hands over its right-hand side too: (1, 1, 0)
    // replaces (2, 2, 0) through the quotient 2. Entries of equal size take the second branch, so
    // (1, -1, 0) after (-1, 1, 0) is replaced with the factor -1.
    for (std::size_t k = 0; k < 3; ++k) {
      const int64_t e = w[r][k], g = w[s][k];
      if (std::llabs(e) > std::llabs(g)) {
        // Integer division truncates, so the quotient is just a candidate that is_multiple must
        // confirm on all three coefficients. The test of g comes first to avoid dividing by zero.
        if (g != 0 && e / g != 0 && is_multiple(r, s, e / g)) {
          w[r] = w[s];
          c[r] = c[s];
          break;
        }
      } else if (e != 0 && g / e != 0 && is_multiple(s, r, g / e)) {
        w[s] = w[r];
        c[s] = c[r];
        break;
      }
    }
  }
  if (w[0] == w[1] && w[1] == w[2]) return Solve_System_1x3(w[0], c[0], x0, t, free);
  if (w[0] == w[1]) return Solve_System_2x3({w[1], w[2]}, {c[1], c[2]}, x0, t, free);
  Solve_System_2x3({w[0], w[1]}, {c[0], c[1]}, x0, t, free);
}

}  // namespace vdl::math3d
