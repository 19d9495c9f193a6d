#include "qd/cycles/normal_equations.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/cycles/computed_values.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::cycles {

namespace {

constexpr int Listing_Unit = 7;
// The pivots of a panel of the inversion.
constexpr int32_t Panel_Pivots = 32;

// From this many rows the pivots of a panel eliminate on the threads, in
// chunks of rows of this size; the threads stay with the panel from pivot
// to pivot (each pivot's pass is too short to be handed out alone).
constexpr int32_t Pivot_Rows_On_Threads = 512, Pivot_Chunk = 128;

// body(c) for c = 0..count-1, on the threads or one after the other here.
template <class Body>
void Each_Chunk(int32_t count, bool on_threads, const Body& body) {
  if (on_threads) {
    vdl::threads::For_Chunks(count, body);
  } else {
    for (int32_t c = 0; c < count; ++c) body(c);
  }
}

// body(i0, i1) over rows or columns 1..n in fixed chunks of size, on the
// threads from threads_from rows on.
template <class Body>
void In_Chunks_Of(int32_t n, int32_t size, int32_t threads_from, const Body& body) {
  Each_Chunk(vdl::threads::Chunk_Count(n, size), n >= threads_from, [&](int32_t c) {
    const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(c, n, size);
    body(r.first + 1, r.last + 1);
  });
}

// A large matrix is copied and scaled on the threads, in fixed chunks of
// rows or columns read a few at a time across the other index; the pivot
// rows outside a panel take its pivots in chunks of Panel_Columns columns.
constexpr int32_t Lines = 16, Large = 128, Panel_Columns = 128;

// A vanishing pivot: the listing line, the screen line and the box that
// ends the program.
Solve_Status Report_Singular() {
  (void)records::Write_Formatted(Listing_Unit, "(a)", {" ==> Singular matrix!!, fix some parameters!"});
  console::Print_Message_Con(" Singular matrix!!, fix some parameters!");
  // No row to blame: the notes name what the model as read may hold wrong.
  Warn_Stop(" Singular Matrix!! ", 0, Origin::Named, 1);
  return Solve_Status::Singular_Diagonal;
}

}  // namespace

namespace {

// The work of a blocked inversion of n rows in panels of nb pivots: the
// scaled double copy by rows, D(i, j) at d[(j - 1) + n (i - 1)], so that the
// elimination runs along contiguous rows; the right-hand sides and the row
// scales; the rows in pivot order (perm) and each row's position in it;
// the kept pivot rows of a panel; the multipliers and the rows' pivots of a
// panel and of the next one (taken while the panel's updates are made: set
// is 0 or 1); the panel's columns of every row side by side while its
// pivots are taken (row k at W(k)), so that a pivot's pass over the rows
// stays in a small block of memory, with their pivots and the magnitudes
// the next pivot is chosen by.
struct Blocked_Work {
  int32_t n = 0, nb = 0;
  std::size_t un = 0, unb = 0;
  std::unique_ptr<double[]> d;
  std::vector<double> b, s;
  std::vector<int32_t> perm, position;
  std::vector<double> pivot_rows;
  std::array<std::vector<double>, 2> multipliers;
  std::array<std::vector<int32_t>, 2> pivot_of;
  std::vector<double> panel_cols, pivots;
  std::vector<float> magnitude;    // row k's |W(k)| in the column of the pivot to take
  double resolution = 0.0;         // a pivot below it is one the data do not resolve
  std::vector<Faint_Pivot> faint;  // those pivots: the column and the pivot's magnitude
};

double& D(Blocked_Work& w, int32_t i, int32_t j) {
  return w.d[static_cast<std::size_t>(j - 1) + w.un * static_cast<std::size_t>(i - 1)];
}
int32_t& P(Blocked_Work& w, int32_t r) { return w.perm[static_cast<std::size_t>(r - 1)]; }
double& B(Blocked_Work& w, int32_t r) { return w.b[static_cast<std::size_t>(r - 1)]; }
double* U(Blocked_Work& w, int32_t g) { return w.pivot_rows.data() + static_cast<std::size_t>(g) * w.un; }
double& C(Blocked_Work& w, int32_t set, int32_t k, int32_t g) {
  return w.multipliers[static_cast<std::size_t>(set)]
                      [static_cast<std::size_t>(k - 1) * w.unb + static_cast<std::size_t>(g)];
}
// A row's pivot in the panel of set, -1 for none.
int32_t& Pivot_Of(Blocked_Work& w, int32_t set, int32_t k) {
  return w.pivot_of[static_cast<std::size_t>(set)][static_cast<std::size_t>(k - 1)];
}
double* W(Blocked_Work& w, int32_t k) {
  return w.panel_cols.data() + static_cast<std::size_t>(k - 1) * w.unb;
}

// The work of a rows matrix a scaled: each row's largest magnitude in s and
// the row divided by it (in chunks of rows i0..i1-1 on the threads), the
// right-hand sides b_out scaled alike, the rows in their order. Returns the
// largest sum of magnitudes of a row (in column order), or a negative value
// for a zero row, which has no scale.
double Scaled_Copy(const Run_Array<double>& a, const Run_Array<double>& b_out, Blocked_Work& w) {
  const int32_t n = w.n;
  const std::size_t un = w.un;
  // (The work matrix is left unset until here: the copy writes all of it,
  // on the threads that use its rows.)
  w.d.reset(new double[un * un]);
  w.b.assign(un, 0.0);
  w.s.assign(un, 0.0);
  w.perm.assign(un, 0);
  std::vector<double>& s = w.s;
  std::vector<double> row_sum(un, 0.0);
  In_Chunks_Of(n, Lines, Large, [&](int32_t i0, int32_t i1) {
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = i0; i < i1; ++i) {
        const std::size_t ui = static_cast<std::size_t>(i - 1);
        const double v = a(i, j);
        D(w, i, j) = v;
        s[ui] = std::max(s[ui], std::fabs(v));
        row_sum[ui] += std::fabs(v);
      }
    for (int32_t i = i0; i < i1; ++i) {
      const double big = s[static_cast<std::size_t>(i - 1)];
      if (big != 0.0)
        for (int32_t j = 1; j <= n; ++j) D(w, i, j) /= big;
    }
  });
  double norm_a = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i - 1);
    norm_a = std::max(norm_a, row_sum[ui]);
    const double big = s[ui];
    if (big == 0.0) return -1.0;
    w.b[ui] = b_out(i) / big;
    w.perm[ui] = i;
  }
  w.position = w.perm;  // row k at position[k - 1] of perm
  return norm_a;
}

// The panel's scratch for panels of nb pivots.
void Allocate_Panels(Blocked_Work& w, int32_t nb) {
  w.nb = nb;
  w.unb = static_cast<std::size_t>(nb);
  w.pivot_rows.assign(w.unb * w.un, 0.0);
  for (std::size_t set = 0; set < 2; ++set) {
    w.multipliers[set].assign(w.un * w.unb, 0.0);
    w.pivot_of[set].assign(w.un, -1);
  }
  w.panel_cols.assign(w.un * w.unb, 0.0);
  w.pivots.assign(w.unb, 0.0);
  w.magnitude.assign(w.un, 0.0f);
}

// Rows k0..k1-1 of the panel of width columns from column first gathered,
// with the magnitudes of its first column.
void Gather(Blocked_Work& w, int32_t k0, int32_t k1, int32_t first, int32_t width) {
  for (int32_t k = k0; k < k1; ++k) {
    std::copy_n(&D(w, k, first), width, W(w, k));
    w.magnitude[static_cast<std::size_t>(k - 1)] = static_cast<float>(std::fabs(W(w, k)[0]));
  }
}

// The pivots of the panel from column f0 (its columns gathered) into set:
// false for a vanishing pivot.
bool Take_Panel(Blocked_Work& w, int32_t f0, int32_t set) {
  const int32_t n = w.n, nb = w.nb;
  std::vector<int32_t>& position = w.position;
  std::vector<double>& pivots = w.pivots;
  std::vector<float>& magnitude = w.magnitude;
  const int32_t panel = std::min(f0 + nb, n + 1) - f0;
  // Pivot g of the panel (at position f0 + g) taken from row best:
  // its row divided by it; false for a vanishing pivot.
  int32_t pivot_row = 0;
  double bq = 0.0;
  const auto take_pivot = [&](int32_t g, int32_t best) {
    const int32_t f = f0 + g;
    std::swap(P(w, f), P(w, best));
    position[static_cast<std::size_t>(P(w, f) - 1)] = f;
    position[static_cast<std::size_t>(P(w, best) - 1)] = best;
    const int32_t q = P(w, f);
    pivot_row = q;
    double* const wq = W(w, q);
    const double pivot = wq[g];
    if (std::fabs(pivot) < w.resolution) w.faint.push_back({f, std::fabs(pivot)});
    if (std::fabs(pivot) < 1.0e-37) return false;
    // The pivot row's panel columns are divided by the pivot here, the
    // others below, once every pivot of the panel is known.
    pivots[static_cast<std::size_t>(g)] = pivot;
    wq[g] = 1.0 / pivot;
    B(w, q) /= pivot;
    for (int32_t e = 0; e < panel; ++e)
      if (e != g) wq[e] /= pivot;
    Pivot_Of(w, set, q) = g;
    bq = B(w, q);
    return true;
  };
  // The first pivot by the magnitudes of the panel's first column: the
  // first position of the largest (a position whose magnitude is not a
  // number keeps its row).
  int32_t best = f0;
  float best_mag = magnitude[static_cast<std::size_t>(P(w, f0) - 1)];
  for (int32_t r = f0 + 1; r <= n; ++r) {
    const float mag = magnitude[static_cast<std::size_t>(P(w, r) - 1)];
    if (mag > best_mag) {
      best = r;
      best_mag = mag;
    }
  }
  if (!take_pivot(0, best)) return false;
  // Every other row (in memory order) takes pivot g: its multiplier,
  // its panel columns, its right-hand side and the magnitude the next
  // pivot is chosen by; each chunk of rows keeps the first position of
  // its largest magnitude among the positions still to take a pivot.
  struct Candidate {
    float mag = -1.0f;
    int32_t at = 0;  // 0: none
  };
  // (mag, at) before the candidate so far: the larger magnitude, the
  // first position of equal ones (a magnitude that is not a number is
  // no candidate).
  const auto better = [](float mag, int32_t at, const Candidate& so_far) {
    return so_far.at == 0 || mag > so_far.mag || (mag == so_far.mag && at < so_far.at);
  };
  const int32_t row_chunks = vdl::threads::Chunk_Count(n, Pivot_Chunk);
  std::vector<Candidate> candidate(static_cast<std::size_t>(row_chunks));
  const auto eliminate = [&](int32_t g, int32_t chunk) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(chunk, n, Pivot_Chunk);
    const int32_t q = pivot_row;
    const double* const wq = W(w, q);
    const bool next = g + 1 < panel;
    const int32_t from = f0 + g + 1;  // the positions still to take a pivot
    Candidate here;
    for (int32_t k = range.first + 1; k <= range.last; ++k) {
      if (k == q) continue;
      double* const wk = W(w, k);
      const double c = wk[g];
      C(w, set, k, g) = c;
      // Column f is set after the loop (which runs over it too, so
      // that it has no test).
      for (int32_t e = 0; e < panel; ++e) wk[e] -= wq[e] * c;
      wk[g] = -(wq[g] * c);
      B(w, k) -= bq * c;
      if (!next) continue;
      const float mag = static_cast<float>(std::fabs(wk[g + 1]));
      magnitude[static_cast<std::size_t>(k - 1)] = mag;
      const int32_t at = position[static_cast<std::size_t>(k - 1)];
      if (at >= from && !std::isnan(mag) && better(mag, at, here)) here = {mag, at};
    }
    candidate[static_cast<std::size_t>(chunk)] = here;
  };
  // After pivot g the next one: the chunks' candidates in chunk order
  // give the first position of the largest magnitude, as a search over
  // the positions in turn does (the next position keeps its row when
  // its magnitude is not a number).
  bool singular = false;
  const auto step_end = [&](int32_t g) {
    if (g + 1 >= panel) return true;
    Candidate all;
    for (const Candidate& h : candidate)
      if (h.at != 0 && better(h.mag, h.at, all)) all = h;
    const int32_t f = f0 + g + 1;
    const int32_t next_best = std::isnan(magnitude[static_cast<std::size_t>(P(w, f) - 1)]) || all.at == 0
                                  ? f
                                  : all.at;
    singular = !take_pivot(g + 1, next_best);
    return !singular;
  };
  if (n < Pivot_Rows_On_Threads) {
    for (int32_t g = 0; g < panel; ++g) {
      for (int32_t chunk = 0; chunk < row_chunks; ++chunk) eliminate(g, chunk);
      if (!step_end(g)) break;
    }
  } else {
    vdl::threads::For_Steps(panel, row_chunks, eliminate, step_end);
  }
  return !singular;
}

// The panel of pivots from column f0 (taken into set) applied: the pivot
// rows outside the panel, then the rest of every row, beside the next
// panel's pivots (into the other set). False for a vanishing pivot of the
// next panel.
bool Apply_Panel(Blocked_Work& w, int32_t f0, int32_t set) {
  const int32_t n = w.n, nb = w.nb;
  const std::vector<double>& pivots = w.pivots;
  const int32_t f1 = std::min(f0 + nb, n + 1);  // the panel's columns f0..f1-1
  const int32_t panel = f1 - f0;
  const int32_t next_width = std::min(nb, n + 1 - f1);
  const int32_t f2 = f1 + next_width;  // the next panel's columns f1..f2-1
  // The pivot rows outside the panel, in pivot order: each takes the
  // panel's earlier pivots, is divided by its pivot and is kept.
  const auto pivot_rows_over = [&](int32_t j0, int32_t j1) {
    for (int32_t g = 0; g < panel; ++g) {
      double* const rq = &D(w, P(w, f0 + g), 1);
      const int32_t q = P(w, f0 + g);
      for (int32_t e = 0; e < g; ++e) {
        const double* const u = U(w, e);
        const double c = C(w, set, q, e);
        for (int32_t j = j0; j < j1; ++j) rq[j] -= u[j] * c;
      }
      const double pivot = pivots[static_cast<std::size_t>(g)];
      double* const ug = U(w, g);
      for (int32_t j = j0; j < j1; ++j) {
        rq[j] /= pivot;
        ug[j] = rq[j];
      }
    }
  };
  const auto pivot_rows_in = [&](int32_t j0, int32_t j1) {
    // [j0, j1) less the panel's columns [f0 - 1, f1 - 1).
    pivot_rows_over(j0, std::min(j1, f0 - 1));
    pivot_rows_over(std::max(j0, f1 - 1), j1);
  };
  // Rows ra and rb (two rows that were no pivot of the panel) take the
  // four pivots from e over columns [j0, j1), each element taking them
  // in turn: the pivot rows are read once for both.
  const auto four_pivots = [&](double* __restrict__ ra, double* __restrict__ rb, int32_t ka, int32_t kb,
                               int32_t e, int32_t j0, int32_t j1) {
    const double* __restrict__ const u0 = U(w, e);
    const double* __restrict__ const u1 = U(w, e + 1);
    const double* __restrict__ const u2 = U(w, e + 2);
    const double* __restrict__ const u3 = U(w, e + 3);
    const double a0 = C(w, set, ka, e), a1 = C(w, set, ka, e + 1), a2 = C(w, set, ka, e + 2),
                 a3 = C(w, set, ka, e + 3);
    const double b0 = C(w, set, kb, e), b1 = C(w, set, kb, e + 1), b2 = C(w, set, kb, e + 2),
                 b3 = C(w, set, kb, e + 3);
    for (int32_t j = j0; j < j1; ++j) {
      double x = ra[j] - u0[j] * a0;
      x = x - u1[j] * a1;
      x = x - u2[j] * a2;
      ra[j] = x - u3[j] * a3;
      double y = rb[j] - u0[j] * b0;
      y = y - u1[j] * b1;
      y = y - u2[j] * b2;
      rb[j] = y - u3[j] * b3;
    }
  };
  // Two ranges of columns [a0, a1) and [b0, b1), 0-based.
  struct Columns {
    int32_t a0, a1, b0, b1;
  };
  // Row k takes the panel's pivots from e on over the columns, two at a
  // time.
  const auto one_row = [&](int32_t k, int32_t e, const Columns& cols) {
    double* const rk = &D(w, k, 1);
    for (; e + 1 < panel; e += 2) {
      const double *const u0 = U(w, e), *const u1 = U(w, e + 1);
      const double c0 = C(w, set, k, e), c1 = C(w, set, k, e + 1);
      const auto pair = [&](int32_t j0, int32_t j1) {
        for (int32_t j = j0; j < j1; ++j) {
          const double v = rk[j] - u0[j] * c0;
          rk[j] = v - u1[j] * c1;
        }
      };
      pair(cols.a0, cols.a1);
      pair(cols.b0, cols.b1);
    }
    for (; e < panel; ++e) {
      const double* const u = U(w, e);
      const double c = C(w, set, k, e);
      for (int32_t j = cols.a0; j < cols.a1; ++j) rk[j] -= u[j] * c;
      for (int32_t j = cols.b0; j < cols.b1; ++j) rk[j] -= u[j] * c;
    }
  };
  // Rows k0..k1-1 take the panel's pivots after their own (a pivot row
  // took the ones before it above, and is not eliminated by itself)
  // over the columns. Each element takes the pivots in their order,
  // however many are taken at a time.
  const auto update = [&](int32_t k0, int32_t k1, const Columns& cols) {
    const auto first_pivot = [&](int32_t k) { return Pivot_Of(w, set, k) + 1; };
    for (int32_t k = k0; k < k1;) {
      if (k + 1 < k1 && first_pivot(k) == 0 && first_pivot(k + 1) == 0) {
        // Two rows that take every pivot: four pivots at a time for both.
        double *const ra = &D(w, k, 1), *const rb = &D(w, k + 1, 1);
        int32_t e = 0;
        for (; e + 3 < panel; e += 4) {
          four_pivots(ra, rb, k, k + 1, e, cols.a0, cols.a1);
          four_pivots(ra, rb, k, k + 1, e, cols.b0, cols.b1);
        }
        one_row(k, e, cols);
        one_row(k + 1, e, cols);
        k += 2;
      } else {
        one_row(k, first_pivot(k), cols);
        ++k;
      }
    }
  };
  // Chunks of columns (0-based [j0, j1)).
  In_Chunks_Of(n, Panel_Columns, Large, [&](int32_t j0, int32_t j1) { pivot_rows_in(j0 - 1, j1 - 1); });
  // Every row: its panel columns back in place, its columns of the next
  // panel updated and gathered.
  In_Chunks_Of(n, Lines, Large, [&](int32_t k0, int32_t k1) {
    for (int32_t k = k0; k < k1; ++k) std::copy_n(W(w, k), panel, &D(w, k, f0));
    update(k0, k1, {f1 - 1, f2 - 1, 0, 0});
    if (next_width > 0) Gather(w, k0, k1, f1, next_width);
  });
  // The rest of every row: columns [0, f0 - 1) and [f2 - 1, n) in
  // chunks 1.., beside the next panel's pivots taken on one thread in
  // chunk 0 (into the other set; they touch nothing the rows read).
  const Columns others{0, f0 - 1, f2 - 1, n};
  const int32_t row_chunks = vdl::threads::Chunk_Count(n, Lines);
  bool singular = false;
  Each_Chunk(row_chunks + 1, n >= Large, [&](int32_t c) {
    if (c == 0) {
      singular = next_width > 0 && !Take_Panel(w, f1, 1 - set);
      return;
    }
    const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(c - 1, n, Lines);
    update(r.first + 1, r.last + 1, others);
  });
  if (singular) return false;
  for (int32_t f = f0; f < f1; ++f) Pivot_Of(w, set, P(w, f)) = -1;
  return true;
}

// The refined coefficients of polynomial backgrounds, which move as one
// function each: the parameters of the powers of a pattern's polynomial
// (of several patterns' when a parameter ties them), and the patterns
// whose points the function is taken at.
struct Function_Group {
  std::vector<int32_t> params, patterns;
};

std::vector<Function_Group> Background_Groups(int32_t npar) {
  std::vector<Function_Group> groups;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!profile_cw::Polynomial_Background(p)) continue;
    Function_Group g{{}, {p}};
    for (int32_t n = 0; n <= profile_cw::Max_Background_Power; ++n) {
      const int32_t j = Pattern_Param_No(Pat_Bck1 + n, p);
      if (j >= 1 && j <= npar && std::find(g.params.begin(), g.params.end(), j) == g.params.end())
        g.params.push_back(j);
    }
    // A group that shares a parameter with one before it joins it.
    for (auto it = groups.begin(); it != groups.end();) {
      const bool shared = std::any_of(it->params.begin(), it->params.end(), [&](int32_t j) {
        return std::find(g.params.begin(), g.params.end(), j) != g.params.end();
      });
      if (!shared) {
        ++it;
        continue;
      }
      for (int32_t j : it->params)
        if (std::find(g.params.begin(), g.params.end(), j) == g.params.end()) g.params.push_back(j);
      g.patterns.insert(g.patterns.end(), it->patterns.begin(), it->patterns.end());
      it = groups.erase(it);
    }
    groups.push_back(std::move(g));
  }
  // One parameter alone keeps the rule of a single shift.
  std::erase_if(groups, [](const Function_Group& g) { return g.params.size() < 2; });
  return groups;
}

// Whether the shift of the group's function turns back against the last
// accepted one with at least 0.75 of its size, over the points of its
// patterns: the shift sum_j shift_j sum_n c_n v^n (the code's multiplier
// c_n of each power n the parameter j refines) against the same of the
// accepted shifts (their sum of products below zero; with none accepted
// yet, a zero shift counted as a rise of the background, as a zero shift
// of one parameter counts as positive).
bool Group_Turns_Back(const Function_Group& g, const Run_Array<double>& vx, std::span<const float> prev) {
  std::vector<double> now(static_cast<std::size_t>(profile_cw::Max_Background_Power) + 1), before(now.size());
  double product = 0.0, rise = 0.0, size_now = 0.0, size_before = 0.0;
  for (int32_t p : g.patterns) {
    for (int32_t n = 0; n <= profile_cw::Max_Background_Power; ++n) {
      const int32_t j = Pattern_Param_No(Pat_Bck1 + n, p);
      const bool in = std::find(g.params.begin(), g.params.end(), j) != g.params.end();
      const double c = in ? Pattern_Code(Pat_Bck1 + n, p) : 0.0;
      now[static_cast<std::size_t>(n)] = in ? c * vx(j) : 0.0;
      before[static_cast<std::size_t>(n)] = in ? c * prev[static_cast<std::size_t>(j - 1)] : 0.0;
    }
    for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(p - 1)]; ++i) {
      const double v = profile_cw::Background_Power_Base(p, Arr.TXV(i, p));
      double f = 0.0, h = 0.0, vn = 1.0;
      for (std::size_t n = 0; n < now.size(); ++n, vn *= v) {
        f += now[n] * vn;
        h += before[n] * vn;
      }
      product += f * h;
      rise += f;
      size_now += f * f;
      size_before += h * h;
    }
  }
  const bool back = size_before > 0.0 ? product < 0.0 : rise < 0.0;
  return back && size_now >= 0.75 * 0.75 * size_before;
}

// A pivot of the equilibrated rows below this is one the data do not
// resolve: its column's parameter is not told from those before it (the
// derivatives are floats, whose rounding, 6e-8, squared is some 4e-15; a
// polynomial background of six terms about one end of its range takes
// pivots of 1e-10 to 1e-11).
constexpr double Pivot_Resolution = 1.0e-12;

// The equations of the undetermined parameters made those of no shift:
// their rows and columns cleared but for their diagonals, their entries of
// b 0.
void Hold_Undetermined(Run_Array<double>& a, Run_Array<double>& b, int32_t n,
                       const std::vector<Faint_Pivot>& held) {
  for (const Faint_Pivot& u : held) {
    for (int32_t j = 1; j <= n; ++j)
      if (j != u.k) a(u.k, j) = a(j, u.k) = 0.0;
    b(u.k) = 0.0;
  }
}

// The listing's and the screen's line of an undetermined parameter.
void Say_Undetermined(const Faint_Pivot& u) {
  const std::string name = vdl::Trimmed(Arr.NAMPAR(u.k), vdl::Trim::Trailing);
  const std::string text = " => Parameter no. " + std::to_string(u.k) + " (" + name +
                           ") is not determined by the data beside the parameters before it: it keeps its "
                           "value at this cycle";
  (void)records::Write_Formatted(Listing_Unit, "(a)", {text});
  console::Print_Message_Con(text);
}

}  // namespace

Solve_Status Invert_Normal_Matrix_Blocked(Run_Array<double>& a, Run_Array<double>& b_out, int32_t n,
                                          float& cond, int32_t block, double resolution,
                                          std::vector<Faint_Pivot>* faint) {
  if (n < 1) {
    cond = 0.0f;
    return Solve_Status::Solved;
  }
  if (n == 1) {
    if (std::fabs(a(1, 1)) < 1.0e-37) return Report_Singular();
    cond = 1.0f;
    a(1, 1) = 1.0 / a(1, 1);
    b_out(1) = b_out(1) * a(1, 1);
    return Solve_Status::Solved;
  }
  Blocked_Work w;
  w.n = n;
  w.un = static_cast<std::size_t>(n);
  w.resolution = resolution;
  const double norm_a = Scaled_Copy(a, b_out, w);
  if (norm_a < 0.0) return Report_Singular();  // a zero row has no scale
  // Gauss-Jordan elimination over panels of Block pivots. Within a panel
  // the pivots are taken one after the other on the panel's columns and
  // the right-hand sides, keeping the multipliers of every row; the pivot
  // rows then take, outside the panel and in pivot order, the panel's
  // earlier pivots and their own division, and are kept; the rest of
  // every row then takes the panel's updates in pivot order: first the
  // next panel's columns, whose pivots are then taken while the other
  // columns take the panel's updates (on the threads for a large matrix,
  // in fixed chunks of columns and of rows). Every element sees the same
  // operations in the same order as with one pivot at a time.
  const int32_t nb = std::min(std::max(block, 1), n);
  Allocate_Panels(w, nb);
  Gather(w, 1, n + 1, 1, nb);
  if (!Take_Panel(w, 1, 0)) return Report_Singular();
  for (int32_t f0 = 1, set = 0; f0 <= n; f0 += nb, set = 1 - set)
    if (!Apply_Panel(w, f0, set)) return Report_Singular();
  if (!w.faint.empty()) {
    if (faint) *faint = w.faint;
    return Solve_Status::Unresolved;
  }
  for (int32_t i = 1; i <= n; ++i) b_out(i) = B(w, P(w, i));
  // Columns j0..j1-1 of the work go to columns P(j) of the inverse.
  const std::vector<double>& s = w.s;
  In_Chunks_Of(n, Lines, Large, [&](int32_t j0, int32_t j1) {
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = j0; j < j1; ++j)
        a(i, P(w, j)) = D(w, P(w, i), j) / s[static_cast<std::size_t>(P(w, j) - 1)];
  });
  // The sums of magnitudes of rows i0..i1-1 of the inverse, in column order.
  std::vector<double> inverse_sum(w.un, 0.0);
  In_Chunks_Of(n, Lines, Large, [&](int32_t i0, int32_t i1) {
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = i0; i < i1; ++i) inverse_sum[static_cast<std::size_t>(i - 1)] += std::fabs(a(i, j));
  });
  double norm_inv = 0.0;
  for (double row : inverse_sum) norm_inv = std::max(norm_inv, row);
  // A condition figure past the reals' range leaves the shifts no
  // significant digit: the matrix is singular for them.
  const double figure = norm_a * norm_inv;
  if (!(figure <= std::numeric_limits<float>::max())) {
    const std::string value = std::isfinite(figure)
                                  ? ", " + records::Formatted_Text("(1p,e10.3)", {figure}) + ","
                                  : "";
    const std::string text = " ==> The condition figure of the normal matrix" + value +
                             " passes the range of the reals: no shift is determined";
    (void)records::Write_Formatted(Listing_Unit, "(a)", {text});
    console::Print_Message_Con(text);
    return Report_Singular();
  }
  cond = static_cast<float>(figure);
  return Solve_Status::Solved;
}

Solve_Status Invert_Normal_Matrix(Run_Array<double>& a, Run_Array<double>& b, int32_t n, float& cond) {
  return Invert_Normal_Matrix_Blocked(a, b, n, cond, Panel_Pivots);
}

Solve_Status Solve_Normal_Equations(int32_t npar, float chi2, std::span<float> prev_shift) {
  const int32_t n = npar;
  Run_Array<double>& a = Arr.RJAC;
  Run_Array<double>& vx = Arr.VX;
  // The lower triangle from the upper, columns j0..j1-1 of it at a time.
  In_Chunks_Of(n, Lines, Large, [&](int32_t j0, int32_t j1) {
    for (int32_t j = j0; j < j1; ++j)
      for (int32_t i = j + 1; i <= n; ++i) a(i, j) = a(j, i);
  });
  for (int32_t i = 1; i <= n; ++i) {
    if (a(i, i) < 1.0e-30) {
      const std::string name = vdl::Trimmed(Arr.NAMPAR(i), vdl::Trim::Trailing);
      (void)records::Write_Formatted(Listing_Unit, "(a,i5,a,a)",
                                     {" ==> Singular matrix!!, problem with parameter no.:", i, " ->", name});
      console::Print_Message_Number_Con(" ==> Singular matrix!!, problem with " + name + " no.:", i, 0.0f, 1);
      Warn_Stop(" Singular Matrix!! ", i, Origin::Named);
      return Solve_Status::Singular_Diagonal;
    }
  }
  std::vector<Faint_Pivot> held;
  Solve_Status st = Invert_Normal_Matrix_Blocked(a, vx, n, Lsq.COND_LSQ, Panel_Pivots, Pivot_Resolution,
                                                 &held);
  std::vector<double> diagonal;
  if (st == Solve_Status::Unresolved) {
    for (const Faint_Pivot& u : held) diagonal.push_back(a(u.k, u.k));
    Hold_Undetermined(a, vx, n, held);
    st = Invert_Normal_Matrix_Blocked(a, vx, n, Lsq.COND_LSQ, Panel_Pivots);
  }
  if (st != Solve_Status::Solved) return Solve_Status::Singular_Diagonal;
  // The variance of an undetermined parameter: the inverse of what its
  // diagonal keeps beside the others (its equilibrated pivot).
  for (std::size_t h = 0; h < held.size(); ++h) {
    a(held[h].k, held[h].k) = 1.0 /
                              (diagonal[h] * std::max(held[h].pivot, std::numeric_limits<double>::min()));
    Say_Undetermined(held[h]);
  }
  const double scale = std::max(1.0f, chi2);
  In_Chunks_Of(n, Lines, Large, [&](int32_t j0, int32_t j1) {
    for (int32_t j = j0; j < j1; ++j)
      for (int32_t i = 1; i <= n; ++i) a(i, j) *= scale;
  });
  // A shift that turns back with at least 0.75 of the last accepted one is
  // halved and not kept; the coefficients of a polynomial background, the
  // same function about any origin, turn back as that function does and
  // are halved together, so that the shifts are those of any other origin.
  std::vector<uint8_t> grouped(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  const auto keep_or_halve = [&](int32_t i, bool back) {
    float& prev = prev_shift[static_cast<std::size_t>(i - 1)];
    if (back)
      vx(i) = 0.5 * vx(i);
    else
      prev = static_cast<float>(vx(i));
  };
  for (const Function_Group& g : Background_Groups(n)) {
    const bool back = Group_Turns_Back(g, vx, prev_shift);
    for (int32_t i : g.params) {
      grouped[static_cast<std::size_t>(i)] = 1;
      keep_or_halve(i, back);
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    if (grouped[static_cast<std::size_t>(i)] != 0) continue;
    const float prev = prev_shift[static_cast<std::size_t>(i - 1)];
    const bool same_sign = (vx(i) < 0.0) == (prev < 0.0f);
    keep_or_halve(i, !same_sign && std::fabs(vx(i)) >= 0.75 * std::fabs(prev));
  }
  return Solve_Status::Solved;
}

}  // namespace qd::cycles
