// The irreps of the little group by induction along the chain of
// generators, and the intertwining matrix of an invariant irrep.
#include <cmath>
#include <complex>
#include <string>

#include "modalis/little_group/little_group.hpp"

namespace modalis::little_group {

namespace {

using Cf = std::complex<float>;
using Mat3C = std::array<std::array<Cf, 3>, 3>;

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// Brings a phase in twenty-fourths of a turn into [0, 24). Adding 24 first covers inputs down to
// -24. Below that fmod keeps the minus sign and the second step lifts the result: -30 gives -6,
// then 18.
float Mod24(float x) {
  float r = std::fmod(x + 24.0f, 24.0f);
  if (r < 0.0f) r += 24.0f;
  return r;
}

// The phase counts twenty-fourths of a turn, so 6 is a quarter turn and gives about i times the
// modulus. It need not be reduced to [0, 24) first, since sine and cosine are periodic.
Cf Polar24(float modulus, float phase) {
  const double a = static_cast<double>(phase) * static_cast<double>(Phase_Unit);
  return {modulus * static_cast<float>(std::cos(a)), modulus * static_cast<float>(std::sin(a))};
}

// Returns false so that a failing step can record its message and leave in one statement; the
// callers pass that false on up.
bool Refuse(Little_Group& lg, std::string message) {
  lg.error = true;
  lg.message = std::move(message);
  return false;
}

// The work data of one generator step: the conjugation tables. The phase
// of a conjugation is k.t of the translation it leaves over, a whole number
// of twenty-fourths only at special k: on a line or plane of k the phase of
// a centring translation (I, F along a fourfold screw axis) is any real
// value, and rounding it would break the conjugate search and the induced
// matrices.
struct Step {
  // Row q belongs to the power q - 1 of the generator and column e to element e, both counted from
  // 1. The sizes hold because Build_Little_Group_Irreps admits only p = 2 or 3 and h up to 24.
  std::array<std::array<int32_t, 25>, 4> conj_index{};
  // Same layout as conj_index: the amount to add to the stored phase of element conj_index[q][e]
  // to get the matrix of the conjugate.
  std::array<std::array<float, 25>, 4> conj_phase{};
};

// A conjugation phase: snapped to the whole number of twenty-fourths it
// stands for at special k (so those phases stay exact), kept as it is
// otherwise.
float Conjugation_Phase(float phase) {
  // 5.99997 becomes 6 and 7.3 stays 7.3. 23.99998 rounds to 24, a full turn, and is returned as 0
  // to keep the range [0, 24).
  const float whole = std::round(phase);
  const float snapped = std::fabs(phase - whole) < 1.0e-4f ? whole : phase;
  return snapped >= 24.0f ? 0.0f : snapped;
}

// The extra phase is added before the conversion, which multiplies the entry by a phase factor
// without a complex product.
Cf Entry(const Irrep_Build_Store& st, int32_t b, int32_t r, int32_t e, std::size_t a, std::size_t c,
         float extra = 0.0f) {
  return Polar24(st.modulus[U(b)][U(r)][U(e)][a][c], st.phase[U(b)][U(r)][U(e)][a][c] + extra);
}

void Store_Entry(Irrep_Build_Store& st, int32_t b, int32_t n, int32_t e, std::size_t a, std::size_t c, Cf z) {
  Complex_To_Modulus_Phase(z, st.modulus[U(b)][U(n)][U(e)][a][c], st.phase[U(b)][U(n)][U(e)][a][c]);
}

// Characters are kept beside the matrices because Conjugate_Irreps compares irreps by them alone.
void Store_Char(Irrep_Build_Store& st, int32_t b, int32_t n, int32_t e, Cf z) {
  Complex_To_Modulus_Phase(z, st.char_modulus[U(b)][U(n)][U(e)], st.char_phase[U(b)][U(n)][U(e)]);
}

// Z with D_r(h) Z = Z D'_r(h) for the generators of H, its first row of
// unit length; the reference entry (r0, c0) of Z^p and its phase.
bool Get_Intertwining_Matrix(Little_Group& lg, const Step& w, int32_t step, int32_t d, int32_t r, int32_t cur,
                             int32_t p, Mat3C& z, int32_t& r0, int32_t& c0, float& phase_z) {
  const Irrep_Build_Store& st = *lg.store;
  const std::size_t dd = U(d);
  // Only the generators in slots 1 to step - 1 give equations. A Z that intertwines them also
  // intertwines their products, so the other elements of H would add nothing.
  const int32_t ngen = step - 1;
  const std::size_t rows = U(ngen) * dd * dd, cols = dd * dd;
  std::vector<std::vector<Cf>> a(rows, std::vector<Cf>(cols, Cf{}));
  // Rounding residues are set to exact zero so that they are not taken for coefficients and the
  // elimination can skip rows by comparing with zero.
  auto clean = [](Cf v) {
    return Cf{std::fabs(v.real()) < 1.0e-6f ? 0.0f : v.real(),
              std::fabs(v.imag()) < 1.0e-6f ? 0.0f : v.imag()};
  };
  for (int32_t u = 1; u <= ngen; ++u) {
    const int32_t e = lg.generator_slots[U(u)];
    Mat3C au{}, bu{};
    for (std::size_t x = 0; x < dd; ++x)
      for (std::size_t y = 0; y < dd; ++y) {
        au[x][y] = clean(Entry(st, cur, r, e, x, y));
        // Row 2 of the tables is the conjugation by the first power of the generator, so bu is
        // D_r(g^-1 e g), the right-hand matrix of the intertwining equation.
        bu[x][y] = clean(
            Polar24(st.modulus[U(cur)][U(r)][U(w.conj_index[2][U(e)])][x][y],
                    Mod24(st.phase[U(cur)][U(r)][U(w.conj_index[2][U(e)])][x][y] + w.conj_phase[2][U(e)])));
      }
    for (std::size_t x = 0; x < dd; ++x)
      for (std::size_t y = 0; y < dd; ++y) {
        // One equation for each entry (x, y) of Z B - A Z = 0, with the unknown Z[x][c] in column
        // x * d + c.
        const std::size_t eq = U(u - 1) * dd * dd + x * dd + y;
        for (std::size_t c = 0; c < dd; ++c) {
          // The two sums meet in the unknown Z[x][y], whose coefficient is B[y][y] - A[x][x]. Both
          // lines must therefore accumulate, not assign.
          a[eq][x * dd + c] += bu[c][y];
          a[eq][c * dd + y] -= au[x][c];
        }
      }
  }
  // Gaussian elimination with scaled partial pivoting to the reduced
  // row-echelon form.
  std::vector<double> scale(rows, 1.0);
  // Each row is weighed by its largest entry, so that a pivot is judged relative to its own row. A
  // zero row keeps the weight 1, which avoids a division by zero.
  for (std::size_t i = 0; i < rows; ++i) {
    double big = 0.0;
    for (std::size_t j = 0; j < cols; ++j) big = std::max(big, static_cast<double>(std::abs(a[i][j])));
    if (big > 0.0) scale[i] = 1.0 / big;
  }
  std::vector<std::size_t> pivots;
  std::size_t pr = 0;
  for (std::size_t j = 0; j < cols && pr < rows; ++j) {
    std::size_t best = pr;
    double bv = -1.0;
    for (std::size_t i = pr; i < rows; ++i) {
      const double v = static_cast<double>(std::abs(a[i][j])) * scale[i];
      if (v > bv) {
        bv = v;
        best = i;
      }
    }
    // A column without a usable pivot belongs to a free unknown. The pivot row pr stays where it
    // is and is tried with the next column.
    if (bv < 1.0e-6) continue;
    std::swap(a[pr], a[best]);
    std::swap(scale[pr], scale[best]);
    const Cf inv = Cf{1.0f, 0.0f} / a[pr][j];
    for (std::size_t c = j; c < cols; ++c) a[pr][c] *= inv;
    // Rows above the pivot are cleared as well as those below, so the solution can later be read
    // from the free column without back substitution.
    for (std::size_t i = 0; i < rows; ++i) {
      if (i == pr) continue;
      const Cf f = a[i][j];
      if (f == Cf{}) continue;
      for (std::size_t c = j; c < cols; ++c) a[i][c] = clean(a[i][c] - f * a[pr][c]);
      a[i][j] = Cf{};
    }
    pivots.push_back(j);
    ++pr;
  }
  // With a pivot in each column the only solution is Z = 0, so the irrep and its conjugate are not
  // linked by a matrix.
  if (pivots.size() >= cols)
    return Refuse(lg, " => No intertwining matrix found for irrep " + std::to_string(r + 1) +
                          " of dimension " + std::to_string(d) + " at generator " + std::to_string(step));
  // By Schur's lemma the solutions for an irreducible D_r are multiples of one matrix, so one free
  // column is expected and the first is taken.
  std::size_t free_col = 0;
  for (std::size_t c = 0; c < cols; ++c) {
    bool is_pivot = false;
    for (std::size_t pc : pivots) is_pivot = is_pivot || pc == c;
    if (!is_pivot) {
      free_col = c;
      break;
    }
  }
  std::vector<Cf> v(cols, Cf{});
  // A pivot row reads v[pivot] + a * v[free] = 0. Setting the free unknown to -1 makes v[pivot]
  // equal to a, with no change of sign.
  v[free_col] = Cf{-1.0f, 0.0f};
  for (std::size_t i = 0; i < pivots.size(); ++i) v[pivots[i]] = a[i][free_col];
  double norm = 0.0;
  for (std::size_t y = 0; y < dd; ++y) norm += static_cast<double>(std::norm(v[y]));
  norm = std::sqrt(norm);
  // For unitary D_r the solution is a multiple of a unitary matrix, whose rows have equal length,
  // so scaling by the first row makes Z unitary. A vanishing first row is left unscaled instead of
  // dividing by almost zero.
  const float div = norm < 1.0e-6 ? 1.0f : static_cast<float>(norm);
  z = Mat3C{};
  for (std::size_t x = 0; x < dd; ++x)
    for (std::size_t y = 0; y < dd; ++y) z[x][y] = v[x * dd + y] / div;
  Mat3C zp = z;
  // Forms Z^p by one product for p = 2 and two for p = 3. Extend_Irrep compares its phase with
  // that of the matrix of g^p.
  for (int32_t s = 2; s <= p; ++s) {
    Mat3C t{};
    for (std::size_t x = 0; x < dd; ++x)
      for (std::size_t y = 0; y < dd; ++y)
        for (std::size_t u = 0; u < dd; ++u) t[x][y] += zp[x][u] * z[u][y];
    zp = t;
  }
  // The reference entry: the first whose modulus is clearly not zero (an
  // entry left by rounding has no meaningful phase).
  r0 = c0 = -1;
  for (std::size_t x = 0; x < dd && r0 < 0; ++x)
    for (std::size_t y = 0; y < dd && r0 < 0; ++y)
      if (std::abs(zp[x][y]) > 1.0e-3f) {
        r0 = static_cast<int32_t>(x);
        c0 = static_cast<int32_t>(y);
      }
  if (r0 < 0)
    return Refuse(lg, " => The intertwining matrix of irrep " + std::to_string(r + 1) + " is singular");
  float m = 0.0f;
  // Only the phase is passed on; the modulus m is dropped.
  Complex_To_Modulus_Phase(zp[U(r0)][U(c0)], m, phase_z);
  return true;
}

// One generator of the chain: its number i, the order h of the group before
// it and its index p, the buffers read (cur) and written (nw), and the
// element j0 of that group its p-th power is, with the phase ph0 it leaves.
struct Generator_Step {
  int32_t i = 0, h = 0, p = 0, cur = 0, nw = 0, j0 = 0;
  float ph0 = 0.0f;
};

// The conjugates g^-q e g^q of the elements e of the group before the
// generator g, for q = 1..p: their element and phase.
bool Conjugation_Tables(Little_Group& lg, const Vec3& k, const Seitz& g, const Generator_Step& gs, Step& w) {
  const Seitz_List& list = lg.gk;
  const int32_t i = gs.i, h = gs.h, p = gs.p;
  const Seitz ginv = Invert(g);
  // Row 1 is the conjugation by the zeroth power: each element maps to itself with no phase.
  // Induce_Irrep relies on it for its first block.
  for (int32_t e = 1; e <= h; ++e) {
    w.conj_index[1][U(e)] = e;
    w.conj_phase[1][U(e)] = 0.0f;
  }
  Seitz gq = Identity_Seitz(), gqinv = Identity_Seitz();
  for (int32_t q = 2; q <= p; ++q) {
    gq = Multiply(gq, g);
    gqinv = Multiply(gqinv, ginv);
    for (int32_t e = 1; e <= h; ++e) {
      // Multiply keeps whole lattice translations, so c can differ from its match in the list by a
      // translation. That difference carries the phase recorded below.
      const Seitz c = Multiply(Multiply(gqinv, list[U(e)]), gq);
      int32_t j = 0;
      for (int32_t s = 1; s <= h; ++s)
        if (Same_Rotation(c, list[U(s)])) j = s;
      // Conjugation must map the group before g onto itself. With index 2 group theory ensures
      // this, but with index 3 it can fail: a twofold subgroup of 32 is not normal.
      if (j == 0)
        return Refuse(lg, " => Generator " + std::to_string(i) + " does not normalise the group before it");
      w.conj_index[U(q)][U(e)] = j;
      w.conj_phase[U(q)][U(e)] = Conjugation_Phase(Get_Translation_Phase(k, c, list[U(j)]));
    }
  }
  return true;
}

// The irreps s >= r of the group before the generator that are the
// conjugates of irrep r by its powers m = 1..p-1 (conj[m], -1 when none);
// those found are marked treated.
std::array<int32_t, 3> Conjugate_Irreps(const Little_Group& lg, const Step& w, const Generator_Step& gs,
                                        int32_t r, std::array<bool, Max_Build_Irreps>& untreated) {
  const Irrep_Build_Store& st = *lg.store;
  const int32_t i = gs.i, h = gs.h, p = gs.p, cur = gs.cur;
  const int32_t d = st.dims[U(cur)][U(r)];
  std::array<int32_t, 3> conj{r, -1, -1};
  for (int32_t m = 1; m < p; ++m) {
    const int32_t q = m + 1;
    // The search starts at r itself, because finding s = r is how an invariant irrep is
    // recognised. Earlier irreps were dealt with in previous rounds.
    for (int32_t s = r; s < st.count[U(cur)]; ++s) {
      if (st.dims[U(cur)][U(s)] != d) continue;
      bool pass = true;
      auto test = [&](int32_t e) {
        const int32_t c = w.conj_index[U(q)][U(e)];
        const float cm = st.char_modulus[U(cur)][U(r)][U(c)];
        // The conjugate of r has at e the character of r at g^-m e g^m, with the conjugation phase
        // added.
        float phi = Mod24(st.char_phase[U(cur)][U(r)][U(c)] + 24.0f + w.conj_phase[U(q)][U(e)]);
        if (24.0f - phi < 1.0e-4f) phi = 0.0f;
        if (std::fabs(cm - st.char_modulus[U(cur)][U(s)][U(e)]) >= 1.0e-4f) return false;
        float dphi = std::fabs(phi - st.char_phase[U(cur)][U(s)][U(e)]);
        // Phases lie on a circle, so the shorter way round counts: 23.5 and 0.5 differ by 1, not
        // 23.
        dphi = std::min(dphi, 24.0f - dphi);
        // A character that is practically zero has no meaningful phase, so equal moduli are enough
        // there.
        return cm < 1.0e-4f || dphi < 1.0e-4f;
      };
      // A one-dimensional irrep is multiplicative, so its values on the generators fix it. Slot 0
      // of generator_slots is the identity. Characters of larger irreps are not multiplicative and
      // need the test on each element.
      if (d == 1) {
        for (int32_t u = 0; u < i && pass; ++u) pass = test(lg.generator_slots[U(u)]);
      } else {
        for (int32_t e = 1; e <= h && pass; ++e) pass = test(e);
      }
      if (pass) {
        // Marking s stops the main loop from inducing again from an irrep of the same orbit, which
        // would give an equivalent result twice.
        untreated[U(s)] = false;
        conj[U(m)] = s;
      }
    }
  }
  return conj;
}

// Extension of an invariant irrep r: p irreps of dimension d.
bool Extend_Irrep(Little_Group& lg, const Step& w, const Generator_Step& gs, int32_t r) {
  Irrep_Build_Store& st = *lg.store;
  const int32_t i = gs.i, h = gs.h, p = gs.p, cur = gs.cur, nw = gs.nw, j0 = gs.j0;
  const float ph0 = gs.ph0;
  const int32_t d = st.dims[U(cur)][U(r)];
  Mat3C z{};
  int32_t r0 = 0, c0 = 0;
  float phase_z = 0.0f;
  // For one dimension Z = 1 solves the equation, and the reference entry (0, 0) and phase 0 set
  // above fit it.
  if (d == 1) {
    z[0][0] = Cf{1.0f, 0.0f};
  } else {
    if (d > 3)
      return Refuse(lg, " => Irrep " + std::to_string(r + 1) + " of dimension " + std::to_string(d) +
                            " needs an intertwining matrix larger than 3 x 3");
    if (!Get_Intertwining_Matrix(lg, w, i, d, r, cur, p, z, r0, c0, phase_z)) return false;
  }
  for (int32_t c = 1; c <= p; ++c) {
    const int32_t n = st.count[U(nw)];
    if (n >= Max_Build_Irreps)
      return Refuse(lg, " => The little group has more than 12 irreps (irrep " + std::to_string(n + 1) + ")");
    st.count[U(nw)] = n + 1;
    st.dims[U(nw)][U(n)] = d;
    // The matrix of g is lambda Z, and its p-th power must be the matrix of g^p, which fixes p
    // times the phase of lambda up to full turns. With p = 2, stored phase 12 and ph0 = phase_z =
    // 0, c = 1 and 2 give 6 and 18, that is i and -i.
    const float phi_l = (st.phase[U(cur)][U(r)][U(j0)][U(r0)][U(c0)] + 24.0f * static_cast<float>(c - 1) +
                         ph0 - phase_z) /
                        static_cast<float>(p);
    // The elements of the old group keep their matrices. They must be copied before the next loop,
    // which reads its factors from the new buffer.
    for (int32_t e = 1; e <= h; ++e) {
      st.char_modulus[U(nw)][U(n)][U(e)] = st.char_modulus[U(cur)][U(r)][U(e)];
      st.char_phase[U(nw)][U(n)][U(e)] = st.char_phase[U(cur)][U(r)][U(e)];
      st.modulus[U(nw)][U(n)][U(e)] = st.modulus[U(cur)][U(r)][U(e)];
      st.phase[U(nw)][U(n)][U(e)] = st.phase[U(cur)][U(r)][U(e)];
    }
    const Cf lambda = Polar24(1.0f, phi_l);
    for (int32_t e = 1; e <= h; ++e)
      for (int32_t s = 1; s < p; ++s) {
        // Slot e + s * h holds g times the element in slot e + (s - 1) * h, the order
        // Extend_Group_Cyclic lays down. Each product needs the one before, so s must rise.
        const int32_t to = e + s * h, from = e + (s - 1) * h;
        Cf trace{};
        for (std::size_t a = 0; a < U(d); ++a)
          for (std::size_t b = 0; b < U(d); ++b) {
            Cf sum{};
            for (std::size_t u = 0; u < U(d); ++u) sum += lambda * z[a][u] * Entry(st, nw, n, from, u, b);
            Store_Entry(st, nw, n, to, a, b, sum);
            if (a == b) trace += sum;
          }
        Store_Char(st, nw, n, to, trace);
      }
  }
  return true;
}

// Induction of irrep r: one irrep of dimension p d.
bool Induce_Irrep(Little_Group& lg, const Step& w, const Generator_Step& gs, int32_t r) {
  Irrep_Build_Store& st = *lg.store;
  const int32_t h = gs.h, p = gs.p, cur = gs.cur, nw = gs.nw, j0 = gs.j0;
  const float ph0 = gs.ph0;
  const int32_t d = st.dims[U(cur)][U(r)];
  const int32_t n = st.count[U(nw)];
  if (n >= Max_Build_Irreps)
    return Refuse(lg, " => The little group has more than 12 irreps (irrep " + std::to_string(n + 1) + ")");
  if (p * d > Max_Build_Dim)
    return Refuse(lg, " => Irrep " + std::to_string(n + 1) + " of the little group would have dimension " +
                          std::to_string(p * d) + "; at most 6 is allowed");
  st.count[U(nw)] = n + 1;
  st.dims[U(nw)][U(n)] = p * d;
  const std::size_t dd = U(d), pd = U(p * d);
  // Holds the matrix of g^p: that of element j0 with the leftover phase ph0.
  std::array<std::array<Cf, Max_Build_Dim>, Max_Build_Dim> cm{};
  for (std::size_t a = 0; a < dd; ++a)
    for (std::size_t b = 0; b < dd; ++b) cm[a][b] = Entry(st, cur, r, j0, a, b, ph0);
  for (int32_t e = 1; e <= h; ++e) {
    Cf trace{};
    for (std::size_t a = 0; a < pd; ++a)
      for (std::size_t b = 0; b < pd; ++b) {
        // The buffers are used in turn by successive generators, so the entries outside the
        // diagonal blocks must be cleared of older values.
        st.modulus[U(nw)][U(n)][U(e)][a][b] = 0.0f;
        st.phase[U(nw)][U(n)][U(e)][a][b] = 0.0f;
      }
    for (int32_t m = 0; m < p; ++m) {
      // Diagonal block m is the matrix of g^-m e g^m, so an element of the old group is block
      // diagonal in the induced irrep.
      const int32_t src = w.conj_index[U(m + 1)][U(e)];
      const float add = w.conj_phase[U(m + 1)][U(e)];
      for (std::size_t a = 0; a < dd; ++a)
        for (std::size_t b = 0; b < dd; ++b) {
          const std::size_t ra = U(m) * dd + a, cb = U(m) * dd + b;
          st.modulus[U(nw)][U(n)][U(e)][ra][cb] = st.modulus[U(cur)][U(r)][U(src)][a][b];
          st.phase[U(nw)][U(n)][U(e)][ra][cb] = Mod24(st.phase[U(cur)][U(r)][U(src)][a][b] + add);
          if (a == b) trace += Entry(st, nw, n, e, ra, cb);
        }
    }
    Store_Char(st, nw, n, e, trace);
    for (int32_t s = 1; s < p; ++s) {
      const int32_t to = e + s * h, from = e + (s - 1) * h;
      // An element outside the old group moves each block to another one and leaves the diagonal
      // blocks empty, so its character is zero without a sum.
      st.char_modulus[U(nw)][U(n)][U(to)] = 0.0f;
      st.char_phase[U(nw)][U(n)][U(to)] = 0.0f;
      // Multiplying by g from the left moves each block row down by one. The last block row
      // returns to the top multiplied by cm: for d = 1 and p = 2 the matrix of g is (0, cm; 1, 0).
      for (std::size_t a = dd; a < pd; ++a)
        for (std::size_t b = 0; b < pd; ++b) {
          st.modulus[U(nw)][U(n)][U(to)][a][b] = st.modulus[U(nw)][U(n)][U(from)][a - dd][b];
          st.phase[U(nw)][U(n)][U(to)][a][b] = st.phase[U(nw)][U(n)][U(from)][a - dd][b];
        }
      for (std::size_t a = 0; a < dd; ++a)
        for (std::size_t b = 0; b < pd; ++b) {
          Cf sum{};
          for (std::size_t u = 0; u < dd; ++u) sum += cm[a][u] * Entry(st, nw, n, from, pd - dd + u, b);
          Store_Entry(st, nw, n, to, a, b, sum);
        }
    }
  }
  return true;
}

}  // namespace

// Needs the store allocated, the elements in lg.gk in the order of the chain, and generator_slots
// filled. It starts from the one irrep of the identity and raises the group by one generator per
// round.
bool Build_Little_Group_Irreps(Little_Group& lg, const Vec3& k, int32_t ng, int32_t ntot) {
  Irrep_Build_Store& st = *lg.store;
  st.dims[0][0] = 1;
  st.char_modulus[0][0][1] = 1.0f;
  st.char_phase[0][0][1] = 0.0f;
  st.modulus[0][0][1][0][0] = 1.0f;
  st.phase[0][0][1][0][0] = 0.0f;
  st.count[0] = 1;
  st.current = 0;
  lg.order = 1;
  if (lg.num_generators == 0 || ng < 1) return true;
  const Seitz_List& list = lg.gk;
  for (int32_t i = 1; i <= ng; ++i) {
    // The two buffers swap roles in each round, so the irreps of the old group stay readable while
    // those of the larger one are written.
    const int32_t cur = st.current, nw = 1 - cur;
    const int32_t h = lg.generator_slots[U(i)] - 1;
    // A generator sits in the first slot after the group before it, so the next slot gives the
    // order reached. Slots 2, 3, 5 with ntot = 12 give orders 2, 4, 12 and indices 2, 2, 3.
    const int32_t ord = i == ng ? ntot : lg.generator_slots[U(i + 1)] - 1;
    // The test h < 1 comes first because the divisions after it need a nonzero h.
    if (h < 1 || ord % h != 0 || (ord / h != 2 && ord / h != 3))
      return Refuse(lg, " => Generator " + std::to_string(i) + " of the little group has index " +
                            std::to_string(h > 0 ? ord / h : 0) + "; only 2 or 3 are allowed");
    if (h > 24)
      return Refuse(lg, " => The subgroup of generator " + std::to_string(i) + " exceeds 24 elements");
    const int32_t p = ord / h;
    const Seitz g = list[U(lg.generator_slots[U(i)])];
    st.count[U(nw)] = 0;
    Generator_Step gs{i, h, p, cur, nw, 0, 0.0f};
    Step w;
    if (!Conjugation_Tables(lg, k, g, gs, w)) return false;
    Seitz gp = g;
    for (int32_t s = 2; s <= p; ++s) gp = Multiply(g, gp);
    int32_t j0 = 0;
    for (int32_t s = 1; s <= h; ++s)
      if (Same_Rotation(gp, list[U(s)])) j0 = s;
    if (j0 == 0)
      return Refuse(lg, " => The power of generator " + std::to_string(i) + " is not in its subgroup");
    gs.j0 = j0;
    gs.ph0 = Get_Translation_Phase(k, gp, list[U(j0)]);

    std::array<bool, Max_Build_Irreps> untreated{};
    for (int32_t r = 0; r < st.count[U(cur)]; ++r) untreated[U(r)] = true;
    for (int32_t r = 0; r < st.count[U(cur)]; ++r) {
      if (!untreated[U(r)]) continue;
      const std::array<int32_t, 3> conj = Conjugate_Irreps(lg, w, gs, r, untreated);
      // The index p is prime, so an irrep is either fixed by g or has p distinct conjugates.
      // Testing the first power therefore settles which construction applies.
      if (!(conj[1] == r ? Extend_Irrep(lg, w, gs, r) : Induce_Irrep(lg, w, gs, r))) return false;
    }
    // The new buffer becomes current only once the whole round has succeeded, since the next round
    // and Keep_Irreps read from it.
    st.current = nw;
    lg.order = ord;
  }
  return true;
}

}  // namespace modalis::little_group
