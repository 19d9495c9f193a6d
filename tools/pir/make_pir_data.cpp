// Writes the database of physically irreducible representations of the 230
// space groups in their standard settings, at the zone centre (GM) and at
// the points of symmetry k equivalent to -k (k + k a reciprocal-lattice
// vector) on the zone boundary:
//
//     make_pir_data <output PIR_data.txt> <magnetic_data.txt>
//
// The points are the Wyckoff positions without free coordinates of the
// symmorphic group of the Laue class on the dual lattice (read from the
// type-I groups of the magnetic database), taken to the group's reciprocal
// axes by an integer basis found by search; a point is labelled "K" and its
// Wyckoff letter. Points with k not equivalent to -k (the hexagonal K, the
// cubic P and W ...) are counted and left out.
//
// The small irreps of each point come from modalis's construction of the
// little group (at k = 0, the irreps of the point group carried on the
// coset representatives). Each small irrep is then made real:
//   - real kind (Frobenius-Schur indicator 1): the antiunitary C with
//     D(g) C = C conj(D(g)) gives C-real basis vectors w + C conj(w), from
//     the unit vectors and their i multiples in turn, orthonormalised with
//     real coefficients; the matrices in that basis are real (type 1);
//   - complex kind (indicator 0): D is joined with its conjugate into the
//     2d real matrices (Re D, Im D; -Im D, Re D), type 2, whose complex
//     basis splits back into D and conj(D);
//   - quaternionic kind (indicator -1): joined with itself in the same way
//     (type 3), as it is equivalent to its conjugate.
// At a point of the boundary the real small irrep is induced over the star:
// the block (i, j) of operator g is the small matrix of h_i^-1 g h_j when
// that element keeps k, else zero, the translations carrying +1 or -1 as k
// is equivalent to -k; the arms are listed as the entry's k-vectors, the
// basis of each arm (the real and imaginary halves of a joined irrep) in
// its own block. Every element must be one of the 17 database constants; an irrep with an
// element that is none of them is left out and counted. The file is read
// back, every entry passes the multiplication-table test, and the counts
// are printed.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "gmodalis/irreps/irreps.hpp"
#include "gmodalis/pir/pir.hpp"
#include "modalis/little_group/little_group.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/state.hpp"
#include "vdl/space_group_tables/settings_table.hpp"

namespace {

namespace lg = modalis::little_group;
namespace pir = gmodalis::pir;
using Cd = std::complex<double>;
using Mat = std::vector<Cd>;  // d x d, row by row

Mat Mul(const Mat& a, const Mat& b, std::size_t d) {
  Mat c(d * d);
  for (std::size_t i = 0; i < d; ++i)
    for (std::size_t k = 0; k < d; ++k)
      for (std::size_t j = 0; j < d; ++j) c[i * d + j] += a[i * d + k] * b[k * d + j];
  return c;
}

struct Irrep {
  std::size_t dim = 0;
  std::vector<Mat> mats;  // per operator
};

// The real matrices of one irrep (per operator, row by row), or empty when
// no real basis was found.
std::vector<std::vector<double>> Real_Form(const Irrep& ir) {
  const std::size_t d = ir.dim, n = ir.mats.size();
  // C = sum_g D(g) X D(g)^T for the first unit X that gives C != 0.
  Mat c(d * d);
  for (std::size_t x = 0; x < d * d; ++x) {
    Mat sum(d * d);
    for (const Mat& m : ir.mats)
      for (std::size_t i = 0; i < d; ++i)
        for (std::size_t j = 0; j < d; ++j) sum[i * d + j] += m[i * d + x / d] * m[j * d + x % d];
    double norm = 0;
    for (const Cd& v : sum) norm += std::norm(v);
    if (norm > 1e-6) {
      // Scaled to be unitary: C C^H = (norm / d) I.
      const double s = std::sqrt(double(d) / norm);
      for (std::size_t i = 0; i < d * d; ++i) c[i] = sum[i] * s;
      break;
    }
  }
  std::vector<std::vector<Cd>> basis;
  for (std::size_t cand = 0; cand < 2 * d && basis.size() < d; ++cand) {
    std::vector<Cd> w(d);
    w[cand / 2] = cand % 2 == 0 ? Cd(1, 0) : Cd(0, 1);
    std::vector<Cd> v(d);
    for (std::size_t i = 0; i < d; ++i) {
      v[i] = w[i];
      for (std::size_t j = 0; j < d; ++j) v[i] += c[i * d + j] * std::conj(w[j]);
    }
    for (const auto& u : basis) {
      Cd dot = 0;
      for (std::size_t i = 0; i < d; ++i) dot += std::conj(u[i]) * v[i];
      for (std::size_t i = 0; i < d; ++i) v[i] -= dot.real() * u[i];
    }
    double norm = 0;
    for (const Cd& z : v) norm += std::norm(z);
    if (norm < 1e-8) continue;
    for (Cd& z : v) z /= std::sqrt(norm);
    basis.push_back(v);
  }
  if (basis.size() != d) return {};
  std::vector<std::vector<double>> out;
  for (std::size_t o = 0; o < n; ++o) {
    std::vector<double> r(d * d);
    for (std::size_t a = 0; a < d; ++a)
      for (std::size_t b = 0; b < d; ++b) {
        Cd z = 0;
        for (std::size_t i = 0; i < d; ++i)
          for (std::size_t j = 0; j < d; ++j)
            z += std::conj(basis[a][i]) * ir.mats[o][i * d + j] * basis[b][j];
        if (std::fabs(z.imag()) > 1e-4) return {};
        r[a * d + b] = z.real();
      }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::vector<double>> Joined_Form(const Irrep& ir) {
  const std::size_t d = ir.dim, w = 2 * d;
  std::vector<std::vector<double>> out;
  for (const Mat& m : ir.mats) {
    std::vector<double> r(w * w);
    for (std::size_t i = 0; i < d; ++i)
      for (std::size_t j = 0; j < d; ++j) {
        const Cd z = m[i * d + j];
        r[i * w + j] = z.real();
        r[i * w + d + j] = z.imag();
        r[(d + i) * w + j] = -z.imag();
        r[(d + i) * w + d + j] = z.real();
      }
    out.push_back(std::move(r));
  }
  return out;
}

bool All_Constants(const std::vector<std::vector<double>>& mats) {
  for (const auto& m : mats)
    for (double x : m)
      if (pir::Constant_Index(x) == 0) return false;
  return true;
}

std::string Value_Text(double x) {
  const double v = pir::Constant_Value(pir::Constant_Index(x));
  if (v == 0) return "0";
  if (v == 1) return "1";
  if (v == -1) return "-1";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  return buf;
}

// 16 bytes of q (R | t) with q the least denominator of t (in 24ths).
std::array<int32_t, 16> Op_Bytes(const lg::Seitz& s) {
  std::array<int32_t, 16> b{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) b[4 * i + j] = 24 * s[i][j];
    b[4 * i + 3] = ((s[i][3] % 24) + 24) % 24;
  }
  b[15] = 24;
  int32_t g = 24;
  for (std::size_t i = 0; i < 3; ++i) g = std::gcd(g, b[4 * i + 3]);
  for (int32_t& v : b) v /= g;
  return b;
}

// The physically irreducible forms of a little group's small irreps, in the
// order of the construction (a complex irrep's conjugate left out).
struct Real_Irrep {
  int32_t type = 1;                       // 1 real, 2 complex joined with its conjugate, 3 quaternionic
  std::size_t w = 0;                      // dimension of the real matrices
  std::vector<std::vector<double>> mats;  // per operator of the little group
};

std::vector<Real_Irrep> Real_Irreps(const lg::Little_Group& g, int32_t n, int32_t& left_out) {
  const std::size_t nops = static_cast<std::size_t>(g.order);
  std::vector<Irrep> irreps;
  for (const lg::Built_Irrep& b : g.irreps) {
    Irrep ir;
    ir.dim = static_cast<std::size_t>(b.dim);
    for (std::size_t o = 0; o < nops; ++o) {
      Mat m(ir.dim * ir.dim);
      for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = std::polar(double(b.modulus[o][i]), 2 * M_PI * double(b.phase[o][i]));
      ir.mats.push_back(std::move(m));
    }
    irreps.push_back(std::move(ir));
  }
  std::vector<Real_Irrep> out;
  std::vector<bool> taken(irreps.size(), false);
  for (std::size_t r = 0; r < irreps.size(); ++r) {
    if (taken[r]) continue;
    taken[r] = true;
    const Irrep& ir = irreps[r];
    const std::size_t d = ir.dim;
    // Frobenius-Schur indicator: the mean of the trace of D(g)^2. At a
    // point with k equivalent to -k a lattice translation squares to 1, so
    // the coset representatives suffice.
    Cd fs = 0;
    for (const Mat& m : ir.mats) {
      const Mat sq = Mul(m, m, d);
      for (std::size_t i = 0; i < d; ++i) fs += sq[i * d + i];
    }
    fs /= double(nops);
    Real_Irrep ri;
    if (std::fabs(fs.real() - 1) < 1e-4) {
      ri.mats = Real_Form(ir);
    } else if (std::fabs(fs.real() + 1) < 1e-4) {
      ri.type = 3;
      ri.mats = Joined_Form(ir);
    } else if (std::abs(fs) < 1e-4) {
      ri.type = 2;
      ri.mats = Joined_Form(ir);
      // Its conjugate is the same physical irrep.
      for (std::size_t q = r + 1; q < irreps.size(); ++q) {
        if (taken[q] || irreps[q].dim != d) continue;
        bool conj = true;
        for (std::size_t o = 0; o < nops && conj; ++o) {
          Cd a = 0, b = 0;
          for (std::size_t i = 0; i < d; ++i) {
            a += ir.mats[o][i * d + i];
            b += irreps[q].mats[o][i * d + i];
          }
          conj = std::abs(b - std::conj(a)) < 1e-4;
        }
        if (conj) {
          taken[q] = true;
          break;
        }
      }
    }
    if (ri.mats.empty() || !All_Constants(ri.mats)) {
      ++left_out;
      std::cerr << "group " << n << " irrep " << r + 1 << ": no real form on the database constants"
                << (ri.mats.empty() ? " (no real basis)" : "") << "\n";
      out.push_back({});  // keeps the numbering of the others
      continue;
    }
    ri.w = ri.type == 1 ? d : 2 * d;
    out.push_back(std::move(ri));
  }
  return out;
}

// "+" or "-" when the inversion (slot inv of the little group, 1-based) is
// +1 or -1 times the identity in r, else nothing.
std::string Parity(const Real_Irrep& r, std::size_t inv) {
  if (inv == 0) return "";
  const std::vector<double>& m = r.mats[inv - 1];
  const double s = m[0];
  for (std::size_t i = 0; i < r.w; ++i)
    for (std::size_t j = 0; j < r.w; ++j)
      if (std::fabs(m[i * r.w + j] - (i == j ? s : 0.0)) > 1e-6) return "";
  return s > 0 ? "+" : "-";
}

std::size_t Inversion_Slot(const lg::Seitz_List& ops, std::size_t n) {
  for (std::size_t o = 1; o <= n; ++o) {
    const lg::Seitz& s = ops[o];
    bool inv = true;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) inv = inv && s[i][j] == (i == j ? -1 : 0);
    if (inv) return o;
  }
  return 0;
}

// --- Points of symmetry --------------------------------------------------

using IMat = std::array<std::array<int32_t, 3>, 3>;
using IVec = std::array<int32_t, 3>;

// h (integer, on the conventional reciprocal axes) is a vector of the
// reciprocal lattice of the centring letter.
bool In_Reciprocal_Lattice(char letter, const IVec& h) {
  switch (letter) {
    case 'A': return (h[1] + h[2]) % 2 == 0;
    case 'B': return (h[0] + h[2]) % 2 == 0;
    case 'C': return (h[0] + h[1]) % 2 == 0;
    case 'I': return (h[0] + h[1] + h[2]) % 2 == 0;
    case 'F': return (h[0] + h[1]) % 2 == 0 && (h[1] + h[2]) % 2 == 0;
    case 'R': return (-h[0] + h[1] + h[2]) % 3 == 0;
    default: return true;
  }
}

int32_t Lattice_Index(char letter) {
  switch (letter) {
    case 'A':
    case 'B':
    case 'C':
    case 'I': return 2;
    case 'F': return 4;
    case 'R': return 3;
    default: return 1;
  }
}

// k in twenty-fourths is a reciprocal-lattice vector.
bool Lattice_24(char letter, const IVec& k24) {
  IVec h{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (k24[i] % 24 != 0) return false;
    h[i] = k24[i] / 24;
  }
  return In_Reciprocal_Lattice(letter, h);
}

int32_t Det(const IMat& b) {
  return b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
         b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
         b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
}

IMat Adjugate(const IMat& b) {
  IMat a{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const std::size_t r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      a[i][j] = b[r0][c0] * b[r1][c1] - b[r0][c1] * b[r1][c0];
    }
  return a;
}

IMat Mul3(const IMat& a, const IMat& b) {
  IMat c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// The symmorphic group of the Laue class on the dual lattice, by the
// group's number and centring letter; -3m on hexagonal P has two
// candidates, told apart by the search below.
std::vector<int32_t> Dual_Groups(int32_t n, char letter) {
  const bool p = letter == 'P';
  if (n <= 2) return {2};
  if (n <= 15) return {p ? 10 : 12};
  if (n <= 74) return {p ? 47 : letter == 'F' ? 71 : letter == 'I' ? 69 : 65};
  if (n <= 88) return {p ? 83 : 87};
  if (n <= 142) return {p ? 123 : 139};
  if (n <= 148) return {p ? 147 : 148};
  if (n <= 167) return p ? std::vector<int32_t>{164, 162} : std::vector<int32_t>{166};
  if (n <= 176) return {175};
  if (n <= 194) return {191};
  if (n <= 206) return {p ? 200 : letter == 'F' ? 204 : 202};
  return {p ? 221 : letter == 'F' ? 229 : 225};
}

struct Dual {
  int32_t number = 0;
  IMat b{};  // columns: the dual group's cell on the reciprocal axes
  int32_t det = 0;
  const vdl::magnetic::Magnetic_Group_Entry* entry = nullptr;
  std::vector<IMat> rotations;
  std::vector<std::array<int32_t, 4>> centrings;  // (x, y, z, q), the null vector first
};

const vdl::magnetic::Magnetic_Group_Entry* Type_I_Group(int32_t number) {
  for (const auto& g : vdl::magnetic::Magnetic_Database.Groups)
    if (g.BNS_Num_Parts[0] == number && g.Mag_Group_Type == 1) return &g;
  return nullptr;
}

// Finds the basis b of the dual group of the Laue rotations: b's columns
// and centrings lie in the reciprocal lattice, its cell is as large as the
// centring asks, and b^-1 R^T b runs over the dual group's rotations. The
// most nearly diagonal b (then positive diagonal) is taken.
bool Find_Dual(int32_t n, char letter, const std::vector<IMat>& laue, Dual& out) {
  for (int32_t number : Dual_Groups(n, letter)) {
    Dual d;
    d.number = number;
    d.entry = Type_I_Group(number);
    if (d.entry == nullptr) continue;
    const bool hex = number >= 143 && number <= 194;
    const auto& table = hex ? vdl::magnetic::Magnetic_Database.Hex_Rot
                            : vdl::magnetic::Magnetic_Database.NonHex_Rot;
    for (int32_t r : d.entry->BNS_Op_Rot) d.rotations.push_back(table[static_cast<std::size_t>(r - 1)].Mat);
    d.centrings.push_back({0, 0, 0, 1});
    for (std::size_t l = 0; l < d.entry->BNS_Latt_Num.size(); ++l) {
      const auto& v = d.entry->BNS_Latt_Num[l];
      const int32_t q = d.entry->BNS_Latt_Den[l];
      if (v[0] % q == 0 && v[1] % q == 0 && v[2] % q == 0) continue;
      d.centrings.push_back({v[0], v[1], v[2], q});
    }
    if (laue.size() != d.rotations.size()) continue;
    const int32_t want = Lattice_Index(letter) * static_cast<int32_t>(d.centrings.size());
    const int32_t range = letter == 'R' ? 3 : 2, span = 2 * range + 1;
    int32_t best = 1 << 30;
    int32_t total = 1;
    for (int i = 0; i < 9; ++i) total *= span;
    for (int32_t code = 0; code < total; ++code) {
      IMat b{};
      int32_t c = code;
      for (std::size_t i = 0; i < 9; ++i, c /= span) b[i / 3][i % 3] = c % span - range;
      const int32_t det = Det(b);
      if (det != want && det != -want) continue;
      int32_t score = 0;
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
          score += i == j ? (b[i][j] <= 0 ? 1 : 0) : (b[i][j] != 0 ? 10 : 0);
      if (score >= best) continue;
      bool ok = true;
      for (std::size_t j = 0; j < 3 && ok; ++j)
        ok = In_Reciprocal_Lattice(letter, {b[0][j], b[1][j], b[2][j]});
      for (const auto& cv : d.centrings) {
        IVec h{};
        for (std::size_t i = 0; i < 3 && ok; ++i) {
          const int32_t s = b[i][0] * cv[0] + b[i][1] * cv[1] + b[i][2] * cv[2];
          ok = s % cv[3] == 0;
          h[i] = ok ? s / cv[3] : 0;
        }
        ok = ok && In_Reciprocal_Lattice(letter, h);
      }
      const IMat adj = Adjugate(b);
      for (const IMat& r : laue) {
        if (!ok) break;
        IMat rt{};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) rt[i][j] = r[j][i];
        IMat m = Mul3(adj, Mul3(rt, b));
        for (auto& row : m)
          for (int32_t& v : row) {
            ok = ok && v % det == 0;
            v = ok ? v / det : 0;
          }
        bool found = false;
        for (const IMat& q : d.rotations) found = found || q == m;
        ok = ok && found;
      }
      if (!ok) continue;
      best = score;
      d.b = b;
      d.det = det;
    }
    if (best < (1 << 30)) {
      out = d;
      return true;
    }
  }
  return false;
}

struct Point {
  std::string letter;  // the Wyckoff letter
  IVec k24{};          // on the reciprocal axes, in twenty-fourths
};

// The shortest vector k + G over the reciprocal lattice (on hexagonal
// axes with the reciprocal metric of the plane), of several the one with
// no negative component, then the least in the order of (x, y, z): the
// k-vector a user types for the point.
IVec Shortest(char letter, bool hex, const IVec& k24) {
  const auto norm = [hex](const IVec& v) {
    const int64_t x = v[0], y = v[1], z = v[2];
    return hex ? x * x + y * y + x * y + z * z : x * x + y * y + z * z;
  };
  const auto better = [&](const IVec& a, const IVec& b) {
    if (norm(a) != norm(b)) return norm(a) < norm(b);
    const bool pa = a[0] >= 0 && a[1] >= 0 && a[2] >= 0, pb = b[0] >= 0 && b[1] >= 0 && b[2] >= 0;
    if (pa != pb) return pa;
    return a < b;
  };
  IVec best = k24;
  for (int32_t h = -3; h <= 3; ++h)
    for (int32_t kk = -3; kk <= 3; ++kk)
      for (int32_t l = -3; l <= 3; ++l) {
        if (!In_Reciprocal_Lattice(letter, {h, kk, l})) continue;
        const IVec v{k24[0] + 24 * h, k24[1] + 24 * kk, k24[2] + 24 * l};
        if (better(v, best)) best = v;
      }
  return best;
}

// The Wyckoff positions of the dual group without free coordinates, as
// points on the reciprocal axes (the zone centre left out).
std::vector<Point> Special_Points(const Dual& d, char letter, int32_t& not_minus_k) {
  std::vector<Point> out;
  const auto& g = *d.entry;
  for (std::size_t s = 0; s < g.Wyck_Letter.size(); ++s) {
    bool fixed = true;
    for (const auto& row : g.BNS_Wyck_XYZ_Mat[s][0])
      for (int32_t v : row) fixed = fixed && v == 0;
    if (!fixed) continue;
    const auto& t = g.BNS_Wyck_Trans_Num[s][0];
    const int32_t q = g.BNS_Wyck_Trans_Den[s][0];
    Point p;
    p.letter = g.Wyck_Letter[s];
    bool whole = true;
    for (std::size_t i = 0; i < 3; ++i) {
      const int32_t num = 24 * (d.b[i][0] * t[0] + d.b[i][1] * t[1] + d.b[i][2] * t[2]);
      whole = whole && num % q == 0;
      p.k24[i] = num / q;
    }
    if (!whole) {
      ++not_minus_k;
      continue;
    }
    if (Lattice_24(letter, p.k24)) continue;  // the zone centre
    p.k24 = Shortest(letter, d.number >= 143 && d.number <= 194, p.k24);
    const IVec twice{2 * p.k24[0], 2 * p.k24[1], 2 * p.k24[2]};
    if (!Lattice_24(letter, twice)) {
      ++not_minus_k;
      std::cerr << "group " << d.number << " position " << p.letter << ": k not equivalent to -k, left out\n";
      continue;
    }
    out.push_back(p);
  }
  std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.letter < b.letter; });
  return out;
}

lg::Seitz Reduced(lg::Seitz s) {
  for (std::size_t i = 0; i < 3; ++i) s[i][3] = ((s[i][3] % 24) + 24) % 24;
  return s;
}

// Row vector k (twenty-fourths) times the rotation of s.
IVec Times_Rotation(const IVec& k, const lg::Seitz& s) {
  IVec r{};
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) r[j] += k[i] * s[i][j];
  return r;
}

struct Writer {
  std::ofstream& out;
  int32_t e = 0;
  std::size_t k_bytes = 0, op_bytes = 0, mat_bytes = 0;
  int32_t max_dim = 0;

  void Entry(int32_t n, const std::string& label, std::size_t w, int32_t type, const std::vector<IVec>& arms,
             const std::vector<lg::Seitz>& ops, const std::vector<std::vector<double>>& mats) {
    ++e;
    max_dim = std::max(max_dim, static_cast<int32_t>(w));
    const std::size_t nk = arms.size();
    out << e << " " << n << " \"" << gmodalis::irreps::Table_Symbol(n) << "\" \"" << label << "\" " << w
        << " " << type << " " << nk << " " << nk << " " << ops.size() << "\n";
    std::string kline;
    for (const IVec& a : arms) {
      std::array<int32_t, 4> v{a[0], a[1], a[2], 24};
      int32_t g = 0;
      for (int32_t x : v) g = std::gcd(g, x);
      for (int32_t x : v) kline += (kline.empty() ? "" : " ") + std::to_string(x / g);
      kline += " 0 0 0 1 0 0 0 1 0 0 0 1";
    }
    out << kline << "\n";
    for (std::size_t o = 0; o < ops.size(); ++o) {
      const auto bytes = Op_Bytes(ops[o]);
      for (std::size_t i = 0; i < 16; ++i) out << (i == 0 ? "" : " ") << bytes[i];
      out << "\n";
      std::string line;
      for (std::size_t i = 0; i < w * w; ++i) {
        const std::string t = Value_Text(mats[o][i]);
        if (line.size() + t.size() + 1 > 80) {
          out << line << "\n";
          line.clear();
        }
        line += (line.empty() ? "" : " ") + t;
      }
      out << line << "\n";
    }
    k_bytes += 16 * nk;
    op_bytes += 16 * ops.size();
    mat_bytes += w * w * ops.size();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_pir_data <output PIR_data.txt> <magnetic_data.txt>\n";
    return 2;
  }
  const std::string path = argv[1];
  vdl::magnetic::Read_Magnetic_Database_File(argv[2]);
  if (vdl::magnetic::Err_Magnetic_Database) {
    std::cerr << vdl::magnetic::Err_Magnetic_Database_Mess << "\n";
    return 1;
  }
  const std::string listing = path + ".listing";
  records::Open_Options oo;
  oo.status = records::Open_Status::Replace;
  oo.action = records::Open_Action::Write;
  constexpr int Unit = 2;
  if (records::Open(Unit, listing, oo) != records::Ok) {
    std::cerr << "cannot open " << listing << "\n";
    return 1;
  }
  std::ofstream out(path);
  out << "Physically irreducible representations of the 230 space groups at GM and the points k = -k\n";
  out << "! Generated by tools/pir/make_pir_data.cpp from modalis's construction; labels are the suite's own\n";
  out << "entry sg symbol label dim type star-arms nk nops; k bytes; per operator 16 bytes, matrix\n";
  vdl::space_group_tables::Set_Settings_Table();
  Writer wr{out};
  int32_t left_out = 0, groups = 0, points = 0, not_minus_k = 0, point_entries = 0;
  std::array<int32_t, 4> kinds{};
  std::map<std::pair<char, std::vector<IMat>>, Dual> duals;  // by lattice letter and Laue rotations
  for (int32_t n = 1; n <= 230; ++n) {
    std::string symbol;
    for (const auto& row : vdl::space_group_tables::Settings_Table)
      if (row.Number == n) {
        symbol = vdl::Trimmed(row.HM_Symbol, vdl::Trim::Both);
        break;
      }
    lg::Little_Group g;
    if (!lg::Set_Little_Group_Irreps(g, Unit, {0, 0, 0}, "GM", symbol, false, std::to_string(n))) {
      std::cerr << "group " << n << ": " << g.message << "\n";
      return 1;
    }
    const std::size_t nops = static_cast<std::size_t>(g.order);
    const std::size_t inversion = Inversion_Slot(g.gk, nops);
    std::vector<lg::Seitz> ops;
    for (std::size_t o = 1; o <= nops; ++o) ops.push_back(Reduced(g.gk[o]));
    bool any = false;
    int32_t number = 0;
    for (const Real_Irrep& r : Real_Irreps(g, n, left_out)) {
      ++number;
      if (r.mats.empty()) continue;
      any = true;
      ++kinds[static_cast<std::size_t>(r.type)];
      wr.Entry(n, "GM" + std::to_string(number) + Parity(r, inversion), r.w, r.type, {IVec{}}, ops, r.mats);
    }
    if (any) ++groups;

    // The points of symmetry with k equivalent to -k.
    const char letter = symbol[0];
    std::vector<IMat> laue;
    for (const lg::Seitz& s : ops)
      for (int32_t sign : {1, -1}) {
        IMat r{};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) r[i][j] = sign * s[i][j];
        if (std::find(laue.begin(), laue.end(), r) == laue.end()) laue.push_back(r);
      }
    std::sort(laue.begin(), laue.end());
    const auto key = std::make_pair(letter, laue);
    if (duals.count(key) == 0 && !Find_Dual(n, letter, laue, duals[key])) {
      std::cerr << "group " << n << ": no basis of the dual lattice\n";
      return 1;
    }
    const Dual& dual = duals[key];
    for (const Point& p : Special_Points(dual, letter, not_minus_k)) {
      ++points;
      const lg::Vec3 kf{float(p.k24[0]) / 24, float(p.k24[1]) / 24, float(p.k24[2]) / 24};
      lg::Little_Group gk;
      if (!lg::Set_Little_Group_Irreps(gk, Unit, kf, "K" + p.letter, symbol, false, std::to_string(n))) {
        std::cerr << "group " << n << " point " << p.letter << ": " << gk.message << "\n";
        ++left_out;
        continue;
      }
      const std::size_t lorder = static_cast<std::size_t>(gk.order);
      // The arms of the star k R^-1 and their representatives h_i.
      std::vector<IVec> arms;
      std::vector<lg::Seitz> reps;
      for (const lg::Seitz& s : ops) {
        const IVec a = Times_Rotation(p.k24, lg::Invert(s));
        bool known = false;
        for (const IVec& b : arms)
          known = known || Lattice_24(letter, {a[0] - b[0], a[1] - b[1], a[2] - b[2]});
        if (known) continue;
        arms.push_back(a);
        reps.push_back(s);
      }
      if (arms.size() * lorder != nops) {
        std::cerr << "group " << n << " point " << p.letter << ": star and little group do not match\n";
        return 1;
      }
      const std::size_t lorder_inv = Inversion_Slot(gk.gk, lorder);
      int32_t pnumber = 0;
      for (const Real_Irrep& r : Real_Irreps(gk, n, left_out)) {
        ++pnumber;
        if (r.mats.empty()) continue;
        const std::size_t w = r.w, d = w * arms.size();
        std::vector<std::vector<double>> mats;
        for (const lg::Seitz& s : ops) {
          std::vector<double> m(d * d);
          for (std::size_t i = 0; i < arms.size(); ++i)
            for (std::size_t j = 0; j < arms.size(); ++j) {
              const lg::Seitz x = lg::Multiply(lg::Invert(reps[i]), lg::Multiply(s, reps[j]));
              std::size_t o = 1;
              while (o <= lorder && !lg::Same_Rotation(gk.gk[o], x)) ++o;
              if (o > lorder) continue;
              // x = {E|T} gk[o]: k . T is a whole or half turn.
              int32_t phase = 0;
              for (std::size_t c = 0; c < 3; ++c) phase += p.k24[c] * (x[c][3] - gk.gk[o][c][3]);
              if (phase % (24 * 12) != 0) {
                std::cerr << "group " << n << " point " << p.letter << ": a phase is not real\n";
                return 1;
              }
              const double sign = (phase / (24 * 12)) % 2 == 0 ? 1.0 : -1.0;
              for (std::size_t a = 0; a < w; ++a)
                for (std::size_t b = 0; b < w; ++b)
                  m[(i * w + a) * d + j * w + b] = sign * r.mats[o - 1][a * w + b];
            }
          mats.push_back(std::move(m));
        }
        if (d > static_cast<std::size_t>(pir::Max_Dim)) {
          ++left_out;
          std::cerr << "group " << n << " point " << p.letter << ": dimension " << d
                    << " over the capacity\n";
          continue;
        }
        ++kinds[static_cast<std::size_t>(r.type)];
        ++point_entries;
        wr.Entry(n, "K" + p.letter + std::to_string(pnumber) + Parity(r, lorder_inv), d, r.type, arms, ops,
                 mats);
      }
    }
  }
  out.close();
  records::Close_All();
  std::remove(listing.c_str());

  // Read back and check.
  const std::string dir = path.substr(0, path.find_last_of('/') + 1);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (name != "PIR_data.txt" || !pir::Read_Data(dir)) {
    std::cerr << "read back failed: " << pir::Err_Pir_Mess << "\n";
    return 1;
  }
  int32_t failed = 0;
  for (int32_t i = 1; i <= wr.e; ++i)
    if (!pir::Test_Multiplication_Table(i)) {
      ++failed;
      std::cerr << "entry " << i << ": " << pir::Err_Pir_Mess << "\n";
    }
  std::cout << "groups " << groups << ", entries " << wr.e << " (of " << pir::Max_Entries << "), at k = 0 "
            << wr.e - point_entries << ", at " << points << " points k = -k " << point_entries << "\n";
  std::cout << "real " << kinds[1] << ", joined complex pairs " << kinds[2] << ", joined quaternionic "
            << kinds[3] << ", left out " << left_out << "; points k != -k left out " << not_minus_k << "\n";
  std::cout << "k bytes " << wr.k_bytes << " (of " << pir::K_Pool_Size << "), operator bytes " << wr.op_bytes
            << " (of " << pir::Op_Pool_Size << "), matrix bytes " << wr.mat_bytes << " (of "
            << pir::Mat_Pool_Size << "), largest dimension " << wr.max_dim << "\n";
  std::cout << "multiplication-table failures " << failed << "\n";
  return failed == 0 && left_out == 0 ? 0 : 1;
}
