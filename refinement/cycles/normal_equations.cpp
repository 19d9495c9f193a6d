#include "qd/cycles/normal_equations.hpp"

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

Solve_Status Invert_Normal_Matrix(Run_Array<float>& a, Run_Array<float>& b_out, int32_t n, float& cond) {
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
    std::vector<double> d(un * un), b(un), s(un), multiple(un);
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
    for (int32_t f = 1; f <= n; ++f) {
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
      D(q, f) = 1.0 / pivot;
      B(q) /= pivot;
      for (int32_t j = 1; j <= n; ++j)
        if (j != f) D(q, j) /= pivot;
      // Every other row takes the pivot row's multiple: row by row, the
      // rows cut into fixed chunks for the threads on a large matrix. The
      // right-hand sides follow on this thread, from the multiples kept in
      // row order (their entries lie in permuted order, each chunk's among
      // the others').
      const auto eliminate = [&](int32_t r0, int32_t r1) {
        for (int32_t r = r0; r < r1; ++r) {
          if (r == f) continue;
          const int32_t k = P(r);
          const double c = D(k, f);
          multiple[static_cast<std::size_t>(r - 1)] = c;
          D(k, f) = -(D(q, f) * c);
          double* const rk = &D(k, 1);
          const double* const rq = &D(q, 1);
          for (int32_t j = 0; j < f - 1; ++j) rk[j] -= rq[j] * c;
          for (int32_t j = f; j < n; ++j) rk[j] -= rq[j] * c;
        }
      };
      if (n < 128) {
        eliminate(1, n + 1);
      } else {
        constexpr int32_t Rows = 32;
        vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Rows), [&](int32_t chunk) {
          const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(chunk, n, Rows);
          eliminate(range.first + 1, range.last + 1);
        });
      }
      for (int32_t r = 1; r <= n; ++r)
        if (r != f) B(P(r)) -= B(q) * multiple[static_cast<std::size_t>(r - 1)];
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
