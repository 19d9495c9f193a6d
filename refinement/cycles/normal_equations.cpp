#include "qd/cycles/normal_equations.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::cycles {

namespace {

constexpr int Listing_Unit = 7;

// A vanishing pivot: the listing line, the screen line and the box that
// ends the program.
Solve_Status Report_Singular() {
  (void)records::Write_Formatted(Listing_Unit, "(a)", {" ==> Singular matrix!!, fix some parameters!"});
  console::Print_Message_Con(" Singular matrix!!, fix some parameters!");
  console::Warning_Message_Con(" Singular Matrix!! ", 1);
  return Solve_Status::Singular_Diagonal;
}

}  // namespace

Solve_Status Invert_Normal_Matrix_Blocked(Run_Array<float>& a, Run_Array<float>& b_out, int32_t n,
                                          float& cond, int32_t block) {
  if (n < 1) {
    cond = 0.0f;
    return Solve_Status::Solved;
  }
  if (n == 1) {
    if (std::fabs(a(1, 1)) < 1.0e-37f) return Report_Singular();
    cond = 1.0f;
    a(1, 1) = 1.0f / a(1, 1);
    b_out(1) = b_out(1) * a(1, 1);
  } else {
    // Double copies, row by row: D(i, j) at d[(j - 1) + n (i - 1)], so that
    // the elimination runs along contiguous rows.
    const std::size_t un = static_cast<std::size_t>(n);
    std::vector<double> d(un * un), b(un), s(un);
    std::vector<int32_t> perm(un);
    auto D = [&](int32_t i, int32_t j) -> double& {
      return d[static_cast<std::size_t>(j - 1) + un * static_cast<std::size_t>(i - 1)];
    };
    float norm_a = 0.0f;
    for (int32_t i = 1; i <= n; ++i) {
      double big = 0.0, row = 0.0;
      for (int32_t j = 1; j <= n; ++j) {
        D(i, j) = a(i, j);
        big = std::max(big, std::fabs(D(i, j)));
        row += std::fabs(D(i, j));
      }
      norm_a = std::max(norm_a, static_cast<float>(row));
      if (big == 0.0) return Report_Singular();  // a zero row has no scale
      const std::size_t ui = static_cast<std::size_t>(i - 1);
      s[ui] = big;
      b[ui] = static_cast<double>(b_out(i)) / big;
      for (int32_t j = 1; j <= n; ++j) D(i, j) /= big;
      perm[ui] = i;
    }
    auto P = [&](int32_t r) -> int32_t& { return perm[static_cast<std::size_t>(r - 1)]; };
    auto B = [&](int32_t r) -> double& { return b[static_cast<std::size_t>(r - 1)]; };
    // Gauss-Jordan elimination over panels of Block pivots. Within a panel
    // the pivots are taken one after the other on the panel's columns, the
    // right-hand sides and the pivot rows, which are first brought up to date;
    // the multipliers of every row and the pivot rows as each pivot used them
    // are kept, and the rest of every row then takes the panel's updates in
    // pivot order (on the threads for a large matrix, in fixed chunks of
    // rows). Every element sees the same operations in the same order as
    // with one pivot at a time.
    const int32_t nb = std::min(std::max(block, 1), n);
    const std::size_t unb = static_cast<std::size_t>(nb);
    std::vector<double> pivot_rows(unb * un), multipliers(un * unb);
    std::vector<int32_t> pivot_of(un, -1);  // a row's pivot in the panel, -1 for none
    auto U = [&](int32_t g) { return pivot_rows.data() + static_cast<std::size_t>(g) * un; };
    auto C = [&](int32_t k, int32_t g) -> double& {
      return multipliers[static_cast<std::size_t>(k - 1) * unb + static_cast<std::size_t>(g)];
    };
    for (int32_t f0 = 1; f0 <= n; f0 += nb) {
      const int32_t f1 = std::min(f0 + nb, n + 1);  // the panel's columns f0..f1-1
      const int32_t panel = f1 - f0;
      // Columns outside the panel: [0, f0 - 1) and [f1 - 1, n) at 0-based j.
      const auto outside = [&](double* row, const double* u, double c) {
        for (int32_t j = 0; j < f0 - 1; ++j) row[j] -= u[j] * c;
        for (int32_t j = f1 - 1; j < n; ++j) row[j] -= u[j] * c;
      };
      for (int32_t f = f0; f < f1; ++f) {
        const int32_t g = f - f0;
        int32_t best = f;
        float best_mag = static_cast<float>(std::fabs(D(P(f), f)));
        for (int32_t r = f + 1; r <= n; ++r) {
          const float mag = static_cast<float>(std::fabs(D(P(r), f)));
          if (mag > best_mag) {
            best = r;
            best_mag = mag;
          }
        }
        std::swap(P(f), P(best));
        const int32_t q = P(f);
        const double pivot = D(q, f);
        if (std::fabs(pivot) < 1.0e-37) {
          return Report_Singular();
        }
        double* const rq = &D(q, 1);
        // The pivot row takes the panel's earlier pivots outside the panel,
        // then is divided by the pivot.
        for (int32_t e = 0; e < g; ++e) outside(rq, U(e), C(q, e));
        rq[f - 1] = 1.0 / pivot;
        B(q) /= pivot;
        for (int32_t j = 1; j <= n; ++j)
          if (j != f) rq[j - 1] /= pivot;
        std::copy_n(rq, un, U(g));
        pivot_of[static_cast<std::size_t>(q - 1)] = g;
        // Every other row: its multiplier, its panel columns, its right-hand side.
        for (int32_t r = 1; r <= n; ++r) {
          if (r == f) continue;
          const int32_t k = P(r);
          double* const rk = &D(k, 1);
          const double c = rk[f - 1];
          C(k, g) = c;
          rk[f - 1] = -(rq[f - 1] * c);
          for (int32_t j = f0; j < f1; ++j)
            if (j != f) rk[j - 1] -= rq[j - 1] * c;
        }
        for (int32_t r = 1; r <= n; ++r)
          if (r != f) B(P(r)) -= B(q) * C(P(r), g);
      }
      // The rest of every row: the panel's pivots after its own (a pivot row
      // took the ones before it above, and is not eliminated by itself).
      const auto rest = [&](int32_t k0, int32_t k1) {
        for (int32_t k = k0; k < k1; ++k) {
          double* const rk = &D(k, 1);
          for (int32_t e = pivot_of[static_cast<std::size_t>(k - 1)] + 1; e < panel; ++e)
            outside(rk, U(e), C(k, e));
        }
      };
      if (n < 128) {
        rest(1, n + 1);
      } else {
        constexpr int32_t Rows = 16;
        vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Rows), [&](int32_t chunk) {
          const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(chunk, n, Rows);
          rest(range.first + 1, range.last + 1);
        });
      }
      for (int32_t f = f0; f < f1; ++f) pivot_of[static_cast<std::size_t>(P(f) - 1)] = -1;
    }
    for (int32_t i = 1; i <= n; ++i) {
      b_out(i) = static_cast<float>(B(P(i)));
      for (int32_t j = 1; j <= n; ++j)
        a(i, P(j)) = static_cast<float>(D(P(i), j) / s[static_cast<std::size_t>(P(j) - 1)]);
    }
    float norm_inv = 0.0f;
    for (int32_t i = 1; i <= n; ++i) {
      float row = 0.0f;
      for (int32_t j = 1; j <= n; ++j) row += std::fabs(a(i, j));
      norm_inv = std::max(norm_inv, row);
    }
    cond = norm_a * norm_inv;
  }
  return Solve_Status::Solved;
}

Solve_Status Invert_Normal_Matrix(Run_Array<float>& a, Run_Array<float>& b, int32_t n, float& cond) {
  return Invert_Normal_Matrix_Blocked(a, b, n, cond, 32);
}

Solve_Status Solve_Normal_Equations(int32_t npar, float chi2, std::span<float> prev_shift) {
  const int32_t n = npar;
  Run_Array<float>& a = Arr.RJAC;
  Run_Array<float>& vx = Arr.VX;
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = j + 1; i <= n; ++i) a(i, j) = a(j, i);
  for (int32_t i = 1; i <= n; ++i) {
    if (a(i, i) < 1.0e-30f) {
      const std::string name = vdl::Trimmed(Arr.NAMPAR(i), vdl::Trim::Trailing);
      (void)records::Write_Formatted(Listing_Unit, "(a,i5,a,a)",
                                     {" ==> Singular matrix!!, problem with parameter no.:", i, " ->", name});
      console::Print_Message_Number_Con(" ==> Singular matrix!!, problem with " + name + " no.:", i, 0.0f, 1);
      console::Warning_Message_Con(" Singular Matrix!! ", 0);
      return Solve_Status::Singular_Diagonal;
    }
  }
  if (Invert_Normal_Matrix(a, vx, n, Lsq.COND_LSQ) != Solve_Status::Solved)
    return Solve_Status::Singular_Diagonal;
  const float scale = std::max(1.0f, chi2);
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) a(i, j) *= scale;
  for (int32_t i = 1; i <= n; ++i) {
    float& prev = prev_shift[static_cast<std::size_t>(i - 1)];
    const bool same_sign = (vx(i) < 0.0f) == (prev < 0.0f);
    if (same_sign || std::fabs(vx(i)) < 0.75f * std::fabs(prev)) {
      prev = vx(i);
    } else {
      vx(i) = 0.5f * vx(i);
    }
  }
  return Solve_Status::Solved;
}

}  // namespace qd::cycles
