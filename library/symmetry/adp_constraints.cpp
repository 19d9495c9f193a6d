#include "vdl/symmetry/adp_constraints.hpp"

#include <cstdlib>
#include <numeric>

#include "vdl/symmetry/op_texts.hpp"

namespace vdl::symmetry {

namespace {

// Index pairs of the six components.
constexpr int Pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};

// Exact rationals of small integers (entries of products of rotations).
struct Ratio {
  int64_t n = 0, d = 1;
};

Ratio Make(int64_t n, int64_t d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const int64_t g = std::gcd(n < 0 ? -n : n, d);
  if (g > 1) {
    n /= g;
    d /= g;
  }
  return {n, d};
}
Ratio Sub(Ratio a, Ratio b) { return Make(a.n * b.d - b.n * a.d, a.d * b.d); }
Ratio Mul(Ratio a, Ratio b) { return Make(a.n * b.n, a.d * b.d); }
Ratio Div(Ratio a, Ratio b) { return Make(a.n * b.d, a.d * b.n); }

using Matrix6 = std::array<std::array<Ratio, 6>, 6>;

// Equations (R beta R^T - beta) = 0, one row per component.
Matrix6 Equations(const Rot3& r) {
  Matrix6 a{};
  for (int row = 0; row < 6; ++row) {
    const int p = Pair[row][0], q = Pair[row][1];
    for (int col = 0; col < 6; ++col) {
      const int i = Pair[col][0], j = Pair[col][1];
      int64_t c = int64_t{r[p][i]} * r[q][j];
      if (i != j) c += int64_t{r[p][j]} * r[q][i];
      if (row == col) c -= 1;
      a[row][col] = {c, 1};
    }
  }
  return a;
}

// Reduced row echelon form taking the columns in the given order. Returns
// the number of pivots; pivot_col[r] is the column of pivot row r.
int Echelon(Matrix6& a, const std::array<int, 6>& order, std::array<int, 6>& pivot_col) {
  int rank = 0;
  for (int oc = 0; oc < 6 && rank < 6; ++oc) {
    const int c = order[oc];
    int p = -1;
    for (int r = rank; r < 6; ++r)
      if (a[r][c].n != 0) {
        p = r;
        break;
      }
    if (p < 0) continue;
    std::swap(a[p], a[rank]);
    const Ratio piv = a[rank][c];
    for (auto& e : a[rank]) e = Div(e, piv);
    for (int r = 0; r < 6; ++r) {
      if (r == rank || a[r][c].n == 0) continue;
      const Ratio f = a[r][c];
      for (int k = 0; k < 6; ++k) a[r][k] = Sub(a[r][k], Mul(f, a[rank][k]));
    }
    pivot_col[rank++] = c;
  }
  return rank;
}

// The solution written with the components of mask free: false when the
// components outside it are not determined by them, or when one of them
// needs two free components.
bool Write_With_Free(const Matrix6& eq, unsigned mask, std::array<int32_t, 6>& codes,
                     std::array<float, 6>& mult, bool partial) {
  std::array<int, 6> order{};
  int n = 0;
  for (int k = 0; k < 6; ++k)
    if (!(mask & (1u << k))) order[n++] = k;
  for (int k = 0; k < 6; ++k)
    if (mask & (1u << k)) order[n++] = k;
  Matrix6 a = eq;
  std::array<int, 6> pivot_col{};
  const int rank = Echelon(a, order, pivot_col);
  for (int r = 0; r < rank; ++r)
    if (mask & (1u << pivot_col[r])) return false;
  bool ok = true;
  for (int k = 0; k < 6; ++k) {
    if (mask & (1u << k)) {
      codes[k] = k + 1;
      mult[k] = 1.0f;
    }
  }
  for (int r = 0; r < rank; ++r) {
    const int k = pivot_col[r];
    int on = -1, count = 0;
    for (int f = 0; f < 6; ++f)
      if ((mask & (1u << f)) && a[r][f].n != 0) {
        on = f;
        ++count;
      }
    if (count == 0) {
      codes[k] = k + 1;
      mult[k] = 0.0f;
    } else if (count == 1) {
      codes[k] = on + 1;
      mult[k] = static_cast<float>(-static_cast<double>(a[r][on].n) / static_cast<double>(a[r][on].d));
    } else {
      ok = false;
      if (partial) {
        codes[k] = -1;
        mult[k] = 0.0f;
      }
    }
  }
  return ok;
}

}  // namespace

void Get_Beta_Constraints_Rot(const Rot3& rotation, std::array<int32_t, 6>& codes,
                              std::array<float, 6>& multipliers) {
  Init_Err_Symmetry();
  codes.fill(-1);
  multipliers.fill(0.0f);
  const Matrix6 eq = Equations(rotation);
  Matrix6 a = eq;
  std::array<int, 6> pivot_col{};
  const int rank = Echelon(a, {0, 1, 2, 3, 4, 5}, pivot_col);
  const int free = 6 - rank;
  // Free sets of the right size in lexicographic order, so that the
  // lowest-numbered components are tried first.
  unsigned first = 0;
  bool found = false;
  std::array<int, 6> pick{};
  for (int k = 0; k < free; ++k) pick[k] = k;
  while (true) {
    unsigned mask = 0;
    for (int k = 0; k < free; ++k) mask |= 1u << pick[k];
    if (first == 0 && free > 0) first = mask;
    std::array<int32_t, 6> c{};
    std::array<float, 6> m{};
    c.fill(-1);
    if (Write_With_Free(eq, mask, c, m, false)) {
      codes = c;
      multipliers = m;
      found = true;
      break;
    }
    int k = free - 1;
    while (k >= 0 && pick[k] == 6 - free + k) --k;
    if (k < 0) break;
    ++pick[k];
    for (int j = k + 1; j < free; ++j) pick[j] = pick[j - 1] + 1;
  }
  if (!found) {
    // Keep what the first free set settles.
    Write_With_Free(eq, first, codes, multipliers, true);
    Set_Err_Symmetry("Symmetry relations in B Factors are wrong! ");
  }
}

void Get_Beta_Constraints_Str(std::string_view text, std::array<int32_t, 6>& codes,
                              std::array<float, 6>& multipliers) {
  Rot3 rotation{};
  Read_Op_String(text, 1, rotation, nullptr, false);
  Get_Beta_Constraints_Rot(rotation, codes, multipliers);
}

}  // namespace vdl::symmetry
