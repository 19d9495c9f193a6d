// Writes the database of physically irreducible representations of the 230
// space groups in their standard settings, at the zone centre (GM), at the
// points of symmetry of the zone, on its lines and planes of symmetry and at
// its general position:
//
//     make_pir_data <output PIR_data.txt> <magnetic_data.txt>
//
// The points are the Wyckoff positions without free coordinates of the
// symmorphic group of the Laue class on the dual lattice (read from the
// type-I groups of the magnetic database), taken to the group's reciprocal
// axes by an integer basis found by search, each at its shortest k; a point
// is labelled "K" and its Wyckoff letter. The lines, planes and the general
// position are the dual group's Wyckoff positions with one, two or three
// free coordinates, written as k0 + M (alpha, beta, gamma) with the
// parameters the job's own k components: M projects onto the line or plane
// along coordinate axes (x = k1 on (x, x, 0), x = k2 on (2x, x, 0)), so that
// every k on it evaluates to itself, and k0 is a shortest constant part.
// A job's entries are those whose first k-vector evaluates to its k with as
// many arms in the star, of the position with the fewest free parameters
// among them: a line, plane or general position may hold the k of the zone
// centre, a point or a lower line or plane with the same number of arms
// (in groups without the inversion, e.g. the polar lines through GM), where
// its own entries are not irreducible (the star gains -k); those positions
// are counted.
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
// At a point with k equivalent to -k the real small irrep is induced over
// the star: the block (i, j) of operator g is the small matrix of
// h_i^-1 g h_j when that element keeps k, else zero, the translations
// carrying +1 or -1; the arms are listed as the entry's k-vectors, the
// basis of each arm (the real and imaginary halves of a joined irrep) in
// its own block. At any other point the small irrep is first induced to the
// group H of k and -k (G_k and an operator sending k to -k, when the star
// holds -k) and made real there, its basis the real and imaginary parts of
// its components at k (the components at -k their conjugates); without
// -k in the star it is joined with its conjugate, the representation of
// -k's star. That real representation of H is induced over G/H, each
// listed k-vector carrying k and -k.
// On a line or plane the little co-group keeps every k0 + M p, so the small
// irrep at k is exp(2 pi i (k - k0).t_h) times one carrying the phases of
// k0 alone: the construction runs at a generic k (with no more symmetry than
// the position's) for the kinds and the numbering, and again with the
// phases of k0 for the matrices (its basis brought to real positive links
// first when the generic basis carries phases of k). Each stored matrix is
// the operator's matrix less the translation matrix of its own translation
// at k0, and its shift is that translation: the lookup then gives
// DT(t_W; k) P(S) at any k of the line, the block of each listed k-vector
// turned by its own k.
// Every element must be one of the 17 database constants; an irrep with an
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
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/space_group_tables/settings_table.hpp"

namespace {

namespace lg = modalis::little_group;
// Positions with free coordinates up to this many: 1 lines, 2 planes, 3 the
// general position.
constexpr int32_t Max_Rank = 3;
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

// The matrices (d x d, row by row) in the orthonormal basis (d vectors):
// real, or empty when an element is not.
std::vector<std::vector<double>> In_Basis(const std::vector<std::vector<Cd>>& basis,
                                          const std::vector<Mat>& mats) {
  const std::size_t d = basis.size();
  std::vector<std::vector<double>> out;
  for (const Mat& m : mats) {
    std::vector<double> r(d * d);
    for (std::size_t a = 0; a < d; ++a)
      for (std::size_t b = 0; b < d; ++b) {
        Cd z = 0;
        for (std::size_t i = 0; i < d; ++i)
          for (std::size_t j = 0; j < d; ++j) z += std::conj(basis[a][i]) * m[i * d + j] * basis[b][j];
        if (std::fabs(z.imag()) > 1e-4) return {};
        r[a * d + b] = z.real();
      }
    out.push_back(std::move(r));
  }
  return out;
}

struct Irrep {
  std::size_t dim = 0;
  std::vector<Mat> mats;  // per operator
};

// The real matrices of one irrep (per operator, row by row), or empty when
// no real basis was found.
std::vector<std::vector<double>> Real_Form(const Irrep& ir) {
  const std::size_t d = ir.dim;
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
  return In_Basis(basis, ir.mats);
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

// The constant nearest x, in five decimals, or (short) without the
// trailing zeros.
std::string Value_Text(double x, bool short_text) {
  const double v = pir::Constant_Value(pir::Constant_Index(x));
  if (v == 0) return "0";
  if (v == 1) return "1";
  if (v == -1) return "-1";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  std::string t = buf;
  if (short_text)
    while (t.back() == '0') t.pop_back();
  return t;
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
        IMat m = vdl::math3d::Mat_Mul(adj, vdl::math3d::Mat_Mul(rt, b));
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

using Group4 = std::array<int32_t, 4>;  // (x, y, z, q)

struct Point {
  std::string letter;    // the Wyckoff letter
  IVec k24{};            // on the reciprocal axes, in twenty-fourths
  bool minus_k = false;  // k is equivalent to -k
  // A position with free coordinates: k24 is a generic k on it, k0 its
  // stored constant part (twenty-fourths) and m the coefficients of alpha,
  // beta and gamma, so that k0 + m (k1, k2, k3) is k for every k on it.
  int32_t rank = 0;
  IVec k0{};
  std::array<Group4, 3> m{{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}};
};

// The shortest vector k + G over the reciprocal lattice (on hexagonal
// axes with the reciprocal metric of the plane), of several the one with
// no negative component, then the least in the order of (x, y, z): the
// k-vector a user types for the point.
bool Better(bool hex, const IVec& a, const IVec& b) {
  const auto norm = [hex](const IVec& v) {
    const int64_t x = v[0], y = v[1], z = v[2];
    return hex ? x * x + y * y + x * y + z * z : x * x + y * y + z * z;
  };
  if (norm(a) != norm(b)) return norm(a) < norm(b);
  const bool pa = a[0] >= 0 && a[1] >= 0 && a[2] >= 0, pb = b[0] >= 0 && b[1] >= 0 && b[2] >= 0;
  if (pa != pb) return pa;
  return a < b;
}

IVec Shortest(char letter, bool hex, const IVec& k24) {
  const auto better = [hex](const IVec& a, const IVec& b) { return Better(hex, a, b); };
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
std::vector<Point> Special_Points(const Dual& d, char letter, int32_t& not_whole) {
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
      ++not_whole;
      continue;
    }
    if (Lattice_24(letter, p.k24)) continue;  // the zone centre
    p.k24 = Shortest(letter, d.number >= 143 && d.number <= 194, p.k24);
    p.minus_k = Lattice_24(letter, {2 * p.k24[0], 2 * p.k24[1], 2 * p.k24[2]});
    out.push_back(p);
  }
  std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.letter < b.letter; });
  return out;
}

int32_t Rank(const IMat& a) {
  if (Det(a) != 0) return 3;
  for (std::size_t r0 = 0; r0 < 3; ++r0)
    for (std::size_t r1 = r0 + 1; r1 < 3; ++r1)
      for (std::size_t c0 = 0; c0 < 3; ++c0)
        for (std::size_t c1 = c0 + 1; c1 < 3; ++c1)
          if (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0] != 0) return 2;
  for (const auto& row : a)
    for (int32_t v : row)
      if (v != 0) return 1;
  return 0;
}

Group4 Reduced_Group(Group4 g) {
  int32_t c = 0;
  for (int32_t v : g) c = std::gcd(c, v);
  if (c > 1)
    for (int32_t& v : g) v /= c;
  return g;
}

// The operators of the Laue class that keep k (twenty-fourths).
int32_t Stabiliser(char letter, const std::vector<IMat>& laue, const IVec& k) {
  int32_t n = 0;
  for (const IMat& r : laue) {
    IVec kr{};
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) kr[j] += k[i] * r[i][j];
    if (Lattice_24(letter, {kr[0] - k[0], kr[1] - k[1], kr[2] - k[2]})) ++n;
  }
  return n;
}

// The Wyckoff positions of the dual group with rank free coordinates (1
// lines, 2 planes, 3 the general position), each as the parameter form of
// its line or plane through a lattice-equivalent constant part that is as
// short as the points' k-vectors, and a generic k on it: of candidates with
// coordinates in twenty-fourths (prime to 24 first), the first that no more
// rotations of the Laue class keep than keep the position.
std::vector<Point> Free_Positions(const Dual& d, char letter, int32_t rank, const std::vector<IMat>& laue,
                                  int32_t& not_whole, int32_t& not_generic) {
  std::vector<Point> out;
  const auto& g = *d.entry;
  const bool hex = d.number >= 143 && d.number <= 194;
  for (std::size_t s = 0; s < g.Wyck_Letter.size(); ++s) {
    IMat a{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) a[i][j] = g.BNS_Wyck_XYZ_Mat[s][0][i][j];
    if (Rank(a) != rank) continue;
    const auto& t = g.BNS_Wyck_Trans_Num[s][0];
    const int32_t q = g.BNS_Wyck_Trans_Den[s][0];
    IVec k0{};
    bool whole = true;
    for (std::size_t i = 0; i < 3; ++i) {
      const int32_t num = 24 * (d.b[i][0] * t[0] + d.b[i][1] * t[1] + d.b[i][2] * t[2]);
      whole = whole && num % q == 0;
      k0[i] = num / q;
    }
    const IMat v = vdl::math3d::Mat_Mul(d.b, a);  // k = k0 + v x
    // Independent columns c of v, then the rows I where they are
    // invertible with the least denominators: k = k0' + n k_I on the line.
    std::vector<std::size_t> cols;
    for (std::size_t j = 0; j < 3; ++j) {
      IMat sub{};
      for (std::size_t c = 0; c < cols.size(); ++c)
        for (std::size_t i = 0; i < 3; ++i) sub[i][c] = v[i][cols[c]];
      for (std::size_t i = 0; i < 3; ++i) sub[i][cols.size()] = v[i][j];
      if (Rank(sub) > static_cast<int32_t>(cols.size())) cols.push_back(j);
    }
    const std::size_t r = cols.size();
    std::vector<std::size_t> best_rows;
    std::array<Group4, 3> best_n{};
    int32_t best_den = 1 << 30;
    for (int32_t mask = 0; mask < 8; ++mask) {
      std::vector<std::size_t> rows;
      for (std::size_t i = 0; i < 3; ++i)
        if (mask & (1 << i)) rows.push_back(i);
      if (rows.size() != r) continue;
      // c_I (r x r) padded to 3 x 3 with a unit block for its inverse.
      IMat ci{};
      for (std::size_t x = 0; x < 3; ++x) ci[x][x] = 1;
      for (std::size_t x = 0; x < r; ++x)
        for (std::size_t y = 0; y < r; ++y) ci[x][y] = v[rows[x]][cols[y]];
      const int32_t det = Det(ci);
      if (det == 0) continue;
      const IMat adj = Adjugate(ci);
      std::array<Group4, 3> n{};
      int32_t den = 0;
      for (std::size_t y = 0; y < r; ++y) {
        Group4 col{0, 0, 0, det};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t c = 0; c < r; ++c) col[i] += v[i][cols[c]] * adj[c][y];
        col = Reduced_Group(col);
        if (col[3] < 0)
          for (int32_t& x : col) x = -x;
        n[y] = col;
        den = std::max(den, col[3]);
      }
      if (den < best_den) {
        best_den = den;
        best_rows = rows;
        best_n = n;
      }
    }
    // The constant part k0 + G - n (k0 + G)_I, shortest over G.
    IVec best_k0{};
    bool found = false;
    for (int32_t h = -2; h <= 2 && whole; ++h)
      for (int32_t kk = -2; kk <= 2; ++kk)
        for (int32_t l = -2; l <= 2; ++l) {
          if (!In_Reciprocal_Lattice(letter, {h, kk, l})) continue;
          const IVec base{k0[0] + 24 * h, k0[1] + 24 * kk, k0[2] + 24 * l};
          IVec c = base;
          bool ok = true;
          for (std::size_t y = 0; y < r; ++y)
            for (std::size_t i = 0; i < 3; ++i) {
              const int32_t num = best_n[y][i] * base[best_rows[y]];
              ok = ok && num % best_n[y][3] == 0;
              c[i] -= ok ? num / best_n[y][3] : 0;
            }
          if (!ok) continue;
          if (!found || Better(hex, c, best_k0)) best_k0 = c;
          found = true;
        }
    if (!found) {
      ++not_whole;
      continue;
    }
    Point p;
    p.letter = g.Wyck_Letter[s];
    p.rank = rank;
    p.k0 = best_k0;
    for (std::size_t y = 0; y < r; ++y) p.m[best_rows[y]] = best_n[y];
    // The rotations that keep a point of the position: the Laue class times
    // the dual centrings over its multiplicity.
    const int32_t generic = static_cast<int32_t>(laue.size() * d.centrings.size()) / g.Wyck_Mult[s];
    constexpr std::array<int32_t, 12> Values{1, 5, 7, 11, 13, 17, 19, 23, 2, 10, 14, 22};
    bool generic_found = false;
    for (int32_t cand = 0; cand < 1728 && !generic_found; ++cand) {
      IVec k = best_k0;
      for (std::size_t y = 0, c = static_cast<std::size_t>(cand); y < r; ++y, c /= 12)
        for (std::size_t i = 0; i < 3; ++i) k[i] += v[i][cols[y]] * Values[(c + 3 * y) % 12];
      generic_found = Stabiliser(letter, laue, k) == generic;
      p.k24 = k;
    }
    if (!generic_found) {
      ++not_generic;
      continue;
    }
    out.push_back(p);
  }
  std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.letter < b.letter; });
  return out;
}

// Row vector k (twenty-fourths) times the rotation of s.
IVec Times_Rotation(const IVec& k, const lg::Seitz& s);

// The number of arms of the star of k (twenty-fourths) over the operators.
int32_t Star_Size(const IVec& k, const std::vector<lg::Seitz>& ops, char letter) {
  int32_t keep = 0;
  for (const lg::Seitz& s : ops) {
    const IVec a = Times_Rotation(k, s);
    if (Lattice_24(letter, {a[0] - k[0], a[1] - k[1], a[2] - k[2]})) ++keep;
  }
  return static_cast<int32_t>(ops.size()) / keep;
}

// The stored form of the line or plane p evaluates k (twenty-fourths) with
// the parameters k to k itself.
bool Holds(const Point& p, const IVec& k) {
  for (std::size_t i = 0; i < 3; ++i) {
    double x = p.k0[i];
    for (std::size_t g = 0; g < 3; ++g) x += double(p.m[g][i]) * k[g] / p.m[g][3];
    if (std::fabs(x - k[i]) > 1e-9) return false;
  }
  return true;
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

// k . T in turns, k and T in twenty-fourths.
double Turns(const IVec& k24, const lg::Seitz& x, const lg::Seitz& y) {
  int64_t p = 0;
  for (std::size_t c = 0; c < 3; ++c) p += int64_t(k24[c]) * (x[c][3] - y[c][3]);
  return double(p) / 576.0;
}

std::size_t Same_Rotation_Slot(const std::vector<lg::Seitz>& ops, const lg::Seitz& x) {
  for (std::size_t o = 0; o < ops.size(); ++o)
    if (lg::Same_Rotation(ops[o], x)) return o;
  return ops.size();
}

// A real representation of a subgroup H of G at k: its matrices (w x w, row
// by row) on coset representatives of H over the lattice. With halves, the
// first half of the basis holds the real parts of the components at k and
// the second their imaginary parts, so that a translation T is
// (cos I, sin I; -sin I, cos I) of 2 pi k.T; without, k is equivalent to -k
// and T is +1 or -1.
struct Level {
  std::vector<lg::Seitz> ops;
  std::vector<std::vector<double>> mats;
  std::size_t w = 0;
  bool halves = false;
};

// The matrix of any element x of H.
std::vector<double> Level_Matrix(const Level& l, const IVec& k24, const lg::Seitz& x) {
  const std::size_t o = Same_Rotation_Slot(l.ops, x);
  const double phi = 2 * M_PI * Turns(k24, x, l.ops[o]);
  const double c = std::cos(phi), sn = std::sin(phi);
  const std::vector<double>& m = l.mats[o];
  const std::size_t w = l.w, hh = w / 2;
  std::vector<double> r(w * w);
  for (std::size_t i = 0; i < w; ++i)
    for (std::size_t j = 0; j < w; ++j) {
      double v = c * m[i * w + j];
      if (l.halves) v += i < hh ? sn * m[(i + hh) * w + j] : -sn * m[(i - hh) * w + j];
      r[i * w + j] = v;
    }
  return r;
}

// The representation of G induced from the level over the representatives
// reps of G/H, on the operators ops of G.
std::vector<std::vector<double>> Induced(const Level& l, const IVec& k24, const std::vector<lg::Seitz>& ops,
                                         const std::vector<lg::Seitz>& reps) {
  const std::size_t w = l.w, n = reps.size(), d = w * n;
  std::vector<std::vector<double>> out;
  for (const lg::Seitz& g : ops) {
    std::vector<double> m(d * d);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        const lg::Seitz x = lg::Multiply(lg::Invert(reps[i]), lg::Multiply(g, reps[j]));
        if (Same_Rotation_Slot(l.ops, x) == l.ops.size()) continue;
        const std::vector<double> b = Level_Matrix(l, k24, x);
        for (std::size_t a = 0; a < w; ++a)
          for (std::size_t c = 0; c < w; ++c) m[(i * w + a) * d + j * w + c] = b[a * w + c];
      }
    out.push_back(std::move(m));
  }
  return out;
}

// The small irrep of the construction in the database's convention, where a
// translation T is exp(+2 pi i k.T): the construction's own matrices, or
// their conjugates when it counts the phase the other way.
struct Small {
  std::vector<lg::Seitz> ops;  // the little group's representatives
  std::size_t dim = 0;
  std::vector<Mat> mats;
};

Mat Small_Matrix(const Small& sm, const IVec& k24, const lg::Seitz& x) {
  const std::size_t o = Same_Rotation_Slot(sm.ops, x);
  Mat m = sm.mats[o];
  const Cd ph = std::polar(1.0, 2 * M_PI * Turns(k24, x, sm.ops[o]));
  for (Cd& z : m) z *= ph;
  return m;
}

// The small irrep in the basis (a diagonal change) where, row by row, the
// first element linking a basis vector to those already fixed is real and
// positive: the construction's basis at a generic k may carry phases of k.
void Fix_Gauge(Small& sm) {
  const std::size_t d = sm.dim;
  std::vector<Cd> u(d);
  std::vector<bool> known(d, false);
  u[0] = 1;
  known[0] = true;
  for (bool more = true; more;) {
    more = false;
    for (std::size_t j = 0; j < d; ++j) {
      if (known[j]) continue;
      for (std::size_t o = 0; o < sm.mats.size() && !known[j]; ++o)
        for (std::size_t i = 0; i < d && !known[j]; ++i) {
          const Cd z = sm.mats[o][i * d + j];
          if (!known[i] || std::abs(z) < 1e-6) continue;
          u[j] = u[i] * std::conj(z) / std::abs(z);
          known[j] = more = true;
        }
    }
  }
  for (Mat& m : sm.mats)
    for (std::size_t i = 0; i < d; ++i)
      for (std::size_t j = 0; j < d; ++j)
        if (known[i] && known[j]) m[i * d + j] *= u[j] / u[i];
}

// The sign of the phase of the construction's translations: +1, -1, or 0
// when neither makes the irrep multiply as the little group does.
int32_t Phase_Sign(const Small& sm, const IVec& k24) {
  for (int32_t sign : {1, -1}) {
    bool ok = true;
    for (std::size_t a = 0; a < sm.ops.size() && ok; ++a)
      for (std::size_t b = 0; b < sm.ops.size() && ok; ++b) {
        const lg::Seitz x = lg::Multiply(sm.ops[a], sm.ops[b]);
        const std::size_t c = Same_Rotation_Slot(sm.ops, x);
        const Mat p = Mul(sm.mats[a], sm.mats[b], sm.dim);
        const Cd ph = std::polar(1.0, 2 * M_PI * sign * Turns(k24, x, sm.ops[c]));
        for (std::size_t i = 0; i < p.size() && ok; ++i) ok = std::abs(p[i] - ph * sm.mats[c][i]) < 1e-4;
      }
    if (ok) return sign;
  }
  return 0;
}

// A physically irreducible level at a point whose k is not equivalent to
// -k. H is G_k joined by g0 (an operator sending k to -k) when there is one,
// else G_k alone. E, induced from the small irrep to H, acts on the
// components at k (first) and at -k. A real E (an antiunitary J commuting
// with it, J^2 = 1) gets the basis f + Jf, -if + J(-if) over the
// components f at k; any other is joined with its conjugate, J exchanging
// the two, and the components at k are E's at k and the conjugate's at -k.
struct Pair_Level {
  Level level;
  int32_t type = 0;           // 0: no real form on the database constants
  std::vector<Cd> character;  // of E on the level's operators and their unit translates
};

// The unit translations and the centring vectors of a lattice letter, in
// twenty-fourths (the null vector first).
std::vector<IVec> Translations_24(char letter) {
  std::vector<IVec> t{{0, 0, 0}, {24, 0, 0}, {0, 24, 0}, {0, 0, 24}};
  switch (letter) {
    case 'A': t.push_back({0, 12, 12}); break;
    case 'B': t.push_back({12, 0, 12}); break;
    case 'C': t.push_back({12, 12, 0}); break;
    case 'I': t.push_back({12, 12, 12}); break;
    case 'F': t.insert(t.end(), {{0, 12, 12}, {12, 0, 12}, {12, 12, 0}}); break;
    case 'R': t.insert(t.end(), {{16, 8, 8}, {8, 16, 16}}); break;
    default: break;
  }
  return t;
}

// Without constants the elements may be any (the kind and the character at
// a generic k on a line or plane).
Pair_Level Pair_Irrep(const Small& sm, const IVec& k24, const lg::Seitz* g0, char letter, bool constants) {
  const std::vector<IVec> translations = Translations_24(letter);
  const std::size_t s = sm.dim, q = g0 != nullptr ? 2 : 1, e_dim = q * s;
  std::vector<lg::Seitz> reps{lg::Identity_Seitz()};
  if (g0 != nullptr) reps.push_back(*g0);
  Pair_Level out;
  Level& l = out.level;
  for (const lg::Seitz& r : reps)
    for (const lg::Seitz& h : sm.ops) l.ops.push_back(lg::Multiply(r, h));
  // E on the level's operators.
  std::vector<Mat> e;
  for (const lg::Seitz& h : l.ops) {
    Mat m(e_dim * e_dim);
    for (std::size_t a = 0; a < q; ++a)
      for (std::size_t b = 0; b < q; ++b) {
        const lg::Seitz x = lg::Multiply(lg::Invert(reps[a]), lg::Multiply(h, reps[b]));
        if (Same_Rotation_Slot(sm.ops, x) == sm.ops.size()) continue;
        const Mat d = Small_Matrix(sm, k24, x);
        for (std::size_t i = 0; i < s; ++i)
          for (std::size_t j = 0; j < s; ++j) m[(a * s + i) * e_dim + b * s + j] = d[i * s + j];
      }
    // The character on h and on h after each unit and centring translation
    // T (exp(2 pi i k.T) on the components at k, its conjugate at -k): the
    // representatives alone do not tell the irreps at k apart.
    for (const IVec& t24 : translations) {
      const double turns = double(k24[0] * t24[0] + k24[1] * t24[1] + k24[2] * t24[2]) / 576.0;
      Cd x = 0;
      for (std::size_t i = 0; i < e_dim; ++i)
        x += m[i * e_dim + i] * std::polar(1.0, 2 * M_PI * (i < s ? turns : -turns));
      out.character.push_back(x);
    }
    e.push_back(std::move(m));
  }
  // J = C conj: C the part of sum_h E(h) X E(h)^T between k and -k (the
  // translations average the rest away), for the first unit X giving one;
  // C conj(C) is +1 for a real E, -1 for a quaternionic one, and no C
  // exists for a complex one.
  Mat c(e_dim * e_dim);
  bool found = false, real = false;
  for (std::size_t x = 0; g0 != nullptr && x < e_dim * e_dim && !found; ++x) {
    Mat sum(e_dim * e_dim);
    for (const Mat& m : e)
      for (std::size_t i = 0; i < e_dim; ++i)
        for (std::size_t j = 0; j < e_dim; ++j)
          if ((i < s) != (j < s)) sum[i * e_dim + j] += m[i * e_dim + x / e_dim] * m[j * e_dim + x % e_dim];
    double norm = 0;
    for (const Cd& v : sum) norm += std::norm(v);
    if (norm < 1e-6) continue;
    found = true;
    for (std::size_t i = 0; i < sum.size(); ++i) c[i] = sum[i] * std::sqrt(double(e_dim) / norm);
    Cd cc = 0;
    for (std::size_t k = 0; k < e_dim; ++k) cc += c[k] * std::conj(c[k * e_dim]);
    real = std::abs(cc - 1.0) < 1e-6;
  }
  // The basis: columns f (components at k) and g = J f of the space W.
  std::size_t w_dim = e_dim;
  std::vector<Mat> wm = e;
  std::vector<std::vector<Cd>> f, g;
  if (real) {
    out.type = 1;
    for (std::size_t j = 0; j < s; ++j) {
      std::vector<Cd> fj(e_dim), gj(e_dim);
      fj[j] = 1;
      for (std::size_t i = 0; i < e_dim; ++i) gj[i] = c[i * e_dim + j];
      f.push_back(fj);
      g.push_back(gj);
    }
  } else {
    // Complex (1 + J exchanging E and its conjugate), or quaternionic.
    out.type = 2;
    w_dim = 2 * e_dim;
    wm.clear();
    for (const Mat& m : e) {
      Mat j(w_dim * w_dim);
      for (std::size_t a = 0; a < e_dim; ++a)
        for (std::size_t b = 0; b < e_dim; ++b) {
          j[a * w_dim + b] = m[a * e_dim + b];
          j[(e_dim + a) * w_dim + e_dim + b] = std::conj(m[a * e_dim + b]);
        }
      wm.push_back(std::move(j));
    }
    // The components at k: E's first s, then the conjugate's at -k.
    for (std::size_t j = 0; j < e_dim; ++j) {
      const std::size_t at = j < s ? j : e_dim + j;
      std::vector<Cd> fj(w_dim), gj(w_dim);
      fj[at] = 1;
      gj[at < e_dim ? at + e_dim : at - e_dim] = 1;
      f.push_back(fj);
      g.push_back(gj);
    }
  }
  if (found && !real) out.type = 3;
  const std::size_t hh = f.size();
  std::vector<std::vector<Cd>> basis;
  const double r2 = std::sqrt(0.5);
  for (std::size_t j = 0; j < hh; ++j) {
    std::vector<Cd> x(w_dim);
    for (std::size_t i = 0; i < w_dim; ++i) x[i] = r2 * (f[j][i] + g[j][i]);
    basis.push_back(x);
  }
  for (std::size_t j = 0; j < hh; ++j) {
    std::vector<Cd> y(w_dim);
    for (std::size_t i = 0; i < w_dim; ++i) y[i] = r2 * (Cd(0, -1) * f[j][i] + Cd(0, 1) * g[j][i]);
    basis.push_back(y);
  }
  l.w = w_dim;
  l.halves = true;
  l.mats = In_Basis(basis, wm);
  if (l.mats.empty()) {
    out.type = 0;
    return out;
  }
  if (constants && !All_Constants(l.mats)) out.type = 0;
  return out;
}

// P(S) = DT(-t_S) R(S): the matrices of a line or plane's operators less the
// translation matrix of their own translation at the listed constant parts
// (w rows per k-vector, in pairs (r, w/2 + r)), as the lookup with the
// operator's translation as its shift gives them back at any k.
std::vector<std::vector<double>> Without_Translations(const std::vector<std::vector<double>>& mats,
                                                      const std::vector<std::array<Group4, 4>>& k_lines,
                                                      const std::vector<lg::Seitz>& ops, std::size_t w) {
  const std::size_t d = w * k_lines.size(), hh = w / 2;
  std::vector<std::vector<double>> out;
  for (std::size_t o = 0; o < ops.size(); ++o) {
    std::vector<double> p = mats[o];
    for (std::size_t a = 0; a < k_lines.size(); ++a) {
      const Group4& k = k_lines[a][0];
      double turns = 0;
      for (std::size_t c = 0; c < 3; ++c) turns += double(k[c]) * ops[o][c][3] / (24.0 * k[3]);
      const double cs = std::cos(-2 * M_PI * turns), sn = std::sin(-2 * M_PI * turns);
      for (std::size_t r = 0; r < hh; ++r) {
        const std::size_t x = a * w + r, y = x + hh;
        for (std::size_t j = 0; j < d; ++j) {
          p[x * d + j] = cs * mats[o][x * d + j] + sn * mats[o][y * d + j];
          p[y * d + j] = -sn * mats[o][x * d + j] + cs * mats[o][y * d + j];
        }
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

struct Writer {
  std::ofstream& out;
  int32_t e = 0;
  std::size_t k_bytes = 0, op_bytes = 0, mat_bytes = 0;
  int32_t max_dim = 0;

  // With shifts (a k-vector with parameters) each operator carries its own
  // translation as the shift, and the values are written short.
  void Entry(int32_t n, const std::string& label, std::size_t w, int32_t type, int32_t star_arms,
             const std::vector<std::array<Group4, 4>>& arms, bool shifts, const std::vector<lg::Seitz>& ops,
             const std::vector<std::vector<double>>& mats) {
    ++e;
    max_dim = std::max(max_dim, static_cast<int32_t>(w));
    const std::size_t nk = arms.size();
    out << e << " " << n << " \"" << gmodalis::irreps::Table_Symbol(n) << "\" \"" << label << "\" " << w
        << " " << type << " " << star_arms << " " << nk << " " << ops.size() << "\n";
    std::string kline;
    for (const auto& a : arms)
      for (const Group4& g : a)
        for (int32_t x : g) kline += (kline.empty() ? "" : " ") + std::to_string(x);
    out << kline << "\n";
    for (std::size_t o = 0; o < ops.size(); ++o) {
      const auto bytes = Op_Bytes(ops[o]);
      for (std::size_t i = 0; i < 16; ++i) out << (i == 0 ? "" : " ") << bytes[i];
      out << "\n";
      if (shifts) out << bytes[3] << " " << bytes[7] << " " << bytes[11] << " " << bytes[15] << "\n";
      std::string line;
      for (std::size_t i = 0; i < w * w; ++i) {
        const std::string t = Value_Text(mats[o][i], shifts);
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
  out << "Physically irreducible representations of the 230 space groups at GM, the points, lines and planes of "
         "symmetry and general k\n";
  out << "! Generated by tools/pir/make_pir_data.cpp from modalis's construction; labels are the suite's own\n";
  out << "entry sg symbol label dim type star-arms nk nops; k bytes; per operator 16 bytes, matrix\n";
  vdl::space_group_tables::Set_Settings_Table();
  Writer wr{out};
  int32_t left_out = 0, groups = 0, points = 0, not_whole = 0, point_entries = 0;
  std::array<int32_t, 3> free_positions{}, free_entries{};
  int32_t not_generic = 0, shadowed = 0;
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
      wr.Entry(n, "GM" + std::to_string(number) + Parity(r, inversion), r.w, r.type, 1,
               {{Group4{0, 0, 0, 1}, Group4{0, 0, 0, 1}, Group4{0, 0, 0, 1}, Group4{0, 0, 0, 1}}}, false, ops,
               r.mats);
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
    // The points, then the lines, the planes and the general position.
    std::vector<Point> positions = Special_Points(dual, letter, not_whole);
    for (int32_t rank = 1; rank <= Max_Rank; ++rank)
      for (const Point& p : Free_Positions(dual, letter, rank, laue, not_whole, not_generic)) {
        // A k of the zone centre, a point or a lower line or plane that the
        // stored form holds, with as many arms, is counted: a job there
        // takes the entries of the position with the fewest parameters.
        const int32_t arms = Star_Size(p.k24, ops, letter);
        bool under = Star_Size({0, 0, 0}, ops, letter) == arms && Holds(p, {0, 0, 0});
        for (const Point& x : positions)
          under = under || (Star_Size(x.k24, ops, letter) == arms && Holds(p, x.k24));
        if (under) ++shadowed;
        positions.push_back(p);
      }
    for (const Point& p : positions) {
      ++(p.rank == 0 ? points : free_positions[static_cast<std::size_t>(p.rank - 1)]);
      // The phases of the matrices are those of k0 on a line or plane: the
      // lookup adds the rest from the job's own k.
      const IVec phase = p.rank == 0 ? p.k24 : p.k0;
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
      std::vector<lg::Seitz> arm_reps;
      for (const lg::Seitz& s : ops) {
        const IVec a = Times_Rotation(p.k24, lg::Invert(s));
        bool known = false;
        for (const IVec& b : arms)
          known = known || Lattice_24(letter, {a[0] - b[0], a[1] - b[1], a[2] - b[2]});
        if (known) continue;
        arms.push_back(a);
        arm_reps.push_back(s);
      }
      if (arms.size() * lorder != nops) {
        std::cerr << "group " << n << " point " << p.letter << ": star and little group do not match\n";
        return 1;
      }
      // The levels at the point (H = G_k, or G_k joined by g0), numbered in
      // the order of the construction, and the representatives of G/H with
      // the k-vectors they carry.
      struct Numbered {
        Level level;
        int32_t type;
        std::string label;
      };
      std::vector<Numbered> levels;
      std::vector<lg::Seitz> reps;
      std::vector<IVec> listed;
      const std::string head = "K" + p.letter;
      if (p.minus_k) {
        reps = arm_reps;
        listed = arms;
        const std::size_t inv = Inversion_Slot(gk.gk, lorder);
        Level l;
        for (std::size_t o = 1; o <= lorder; ++o) l.ops.push_back(gk.gk[o]);
        int32_t irrep_number = 0;
        for (const Real_Irrep& r : Real_Irreps(gk, n, left_out)) {
          ++irrep_number;
          if (r.mats.empty()) continue;
          l.mats = r.mats;
          l.w = r.w;
          levels.push_back({l, r.type, head + std::to_string(irrep_number) + Parity(r, inv)});
        }
      } else {
        // g0: the first operator sending k to -k.
        const lg::Seitz* g0 = nullptr;
        const IVec minus{-p.k24[0], -p.k24[1], -p.k24[2]};
        for (const lg::Seitz& s : ops) {
          const IVec a = Times_Rotation(p.k24, lg::Invert(s));
          if (g0 == nullptr && Lattice_24(letter, {a[0] - minus[0], a[1] - minus[1], a[2] - minus[2]}))
            g0 = &s;
        }
        for (std::size_t i = 0; i < arms.size(); ++i) {
          bool known = false;
          for (const IVec& b : listed)
            known = known || Lattice_24(letter, {arms[i][0] + b[0], arms[i][1] + b[1], arms[i][2] + b[2]});
          if (known) continue;
          listed.push_back(arms[i]);
          reps.push_back(arm_reps[i]);
        }
        Small sm;
        for (std::size_t o = 1; o <= lorder; ++o) sm.ops.push_back(gk.gk[o]);
        std::vector<std::vector<Cd>> seen;
        int32_t irrep_number = 0;
        for (const lg::Built_Irrep& b : gk.irreps) {
          sm.dim = static_cast<std::size_t>(b.dim);
          sm.mats.clear();
          for (std::size_t o = 0; o < lorder; ++o) {
            Mat m(sm.dim * sm.dim);
            for (std::size_t i = 0; i < m.size(); ++i)
              m[i] = std::polar(double(b.modulus[o][i]), 2 * M_PI * double(b.phase[o][i]));
            sm.mats.push_back(std::move(m));
          }
          const int32_t sign = Phase_Sign(sm, p.k24);
          if (sign == 0) {
            std::cerr << "group " << n << " point " << p.letter
                      << ": an irrep does not multiply as its group\n";
            return 1;
          }
          if (sign < 0)
            for (Mat& m : sm.mats)
              for (Cd& z : m) z = std::conj(z);
          Pair_Level pl = Pair_Irrep(sm, p.k24, g0, letter, p.rank == 0);
          if (p.rank > 0) {
            // D(h; k0) = exp(-2 pi i (k - k0).t_h) D(h; k): the same level
            // with the phases of k0 (its kind checked against the generic one).
            Small s0 = sm;
            for (std::size_t o = 0; o < lorder; ++o)
              for (Cd& z : s0.mats[o])
                z *= std::polar(
                    1.0, -2 * M_PI * Turns(p.k24, s0.ops[o], {}) + 2 * M_PI * Turns(p.k0, s0.ops[o], {}));
            Pair_Level p0 = Pair_Irrep(s0, p.k0, g0, letter, true);
            if (p0.type != pl.type) {
              Fix_Gauge(s0);
              p0 = Pair_Irrep(s0, p.k0, g0, letter, true);
            }
            pl.level = p0.level;
            if (p0.type != pl.type) pl.type = 0;
          }
          // E from another small irrep of the same orbit, or the conjugate
          // of a joined one, is the same physical irrep.
          bool dup = false;
          for (const auto& c : seen) {
            bool same = true, conj = pl.type != 1;
            for (std::size_t o = 0; o < c.size(); ++o) {
              same = same && std::abs(c[o] - pl.character[o]) < 1e-4;
              conj = conj && std::abs(c[o] - std::conj(pl.character[o])) < 1e-4;
            }
            dup = dup || same || conj;
          }
          if (dup) continue;
          seen.push_back(pl.character);
          ++irrep_number;
          if (pl.type == 0) {
            ++left_out;
            std::cerr << "group " << n << " point " << p.letter << " irrep " << irrep_number
                      << ": no real form on the database constants\n";
            continue;
          }
          levels.push_back({pl.level, pl.type, head + std::to_string(irrep_number)});
        }
      }
      for (const Numbered& nl : levels) {
        const std::size_t d = nl.level.w * reps.size();
        if (d > static_cast<std::size_t>(pir::Max_Dim)) {
          ++left_out;
          std::cerr << "group " << n << " point " << p.letter << ": dimension " << d
                    << " over the capacity\n";
          continue;
        }
        std::vector<std::vector<double>> mats = Induced(nl.level, phase, ops, reps);
        std::vector<std::array<Group4, 4>> k_lines;
        for (std::size_t a = 0; a < reps.size(); ++a) {
          const lg::Seitz inv = lg::Invert(reps[a]);
          const IVec c = Times_Rotation(phase, inv);
          std::array<Group4, 4> kl{Reduced_Group({c[0], c[1], c[2], 24})};
          for (std::size_t c2 = 0; c2 < 3; ++c2) {
            const IVec col = Times_Rotation({p.m[c2][0], p.m[c2][1], p.m[c2][2]}, inv);
            kl[c2 + 1] = Reduced_Group({col[0], col[1], col[2], p.m[c2][3]});
          }
          k_lines.push_back(kl);
        }
        if (p.rank > 0) mats = Without_Translations(mats, k_lines, ops, nl.level.w);
        if (!All_Constants(mats)) {
          ++left_out;
          std::cerr << "group " << n << " point " << p.letter << " " << nl.label
                    << ": an induced element is none of the database constants\n";
          continue;
        }
        ++kinds[static_cast<std::size_t>(nl.type)];
        ++(p.rank == 0 ? point_entries : free_entries[static_cast<std::size_t>(p.rank - 1)]);
        wr.Entry(n, nl.label, d, nl.type, static_cast<int32_t>(arms.size()), k_lines, p.rank > 0, ops, mats);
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
            << wr.e - point_entries - free_entries[0] - free_entries[1] - free_entries[2] << ", at " << points
            << " points of symmetry " << point_entries << ", on " << free_positions[0] << " lines "
            << free_entries[0] << ", on " << free_positions[1] << " planes " << free_entries[1] << ", at "
            << free_positions[2] << " general positions " << free_entries[2] << "\n";
  std::cout << "real " << kinds[1] << ", joined complex pairs " << kinds[2] << ", joined quaternionic "
            << kinds[3] << ", left out " << left_out << "; positions off the grid of twenty-fourths "
            << not_whole << ", without a generic k found " << not_generic
            << ", holding a k of a point, line or plane with as many arms " << shadowed << "\n";
  std::cout << "k bytes " << wr.k_bytes << " (of " << pir::K_Pool_Size << "), operator bytes " << wr.op_bytes
            << " (of " << pir::Op_Pool_Size << "), matrix bytes " << wr.mat_bytes << " (of "
            << pir::Mat_Pool_Size << "), largest dimension " << wr.max_dim << "\n";
  std::cout << "multiplication-table failures " << failed << "\n";
  return failed == 0 && left_out == 0 ? 0 : 1;
}
