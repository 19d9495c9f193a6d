/*
 * Keeps the shared tables of the rigid groups and supplies the arithmetic that turns group angles,
 * internal coordinates and TLS tensors into positions, displacements and derivatives.
 * Size_Rigid_Groups works on the global RB, the other functions on their arguments. Angles pass
 * through Set_Group_Matrices into the matrices cached in a Group, which Calc_Rigid_Position_Derivs
 * combines with the internal position and its Jacobian. The TLS functions rest on one matrix A and
 * one storage order of the tensor elements, so a change of either must reach the tensor and both
 * derivative routines.
 */
#include "qd/rigid_body/rigid_body.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qd::rigid_body {

Rigid_Groups RB;

namespace m3 = vdl::math3d;

// Tables grow but never shrink, and entries already present keep their values; counts below 1 are
// taken as 1. Growth can move the storage, so references into RB do not survive a call.
void Size_Rigid_Groups(int32_t n_atoms, int32_t n_phases) {
  const auto na = static_cast<std::size_t>(std::max(n_atoms, 1));
  const auto np = static_cast<std::size_t>(std::max(n_phases, 1));
  if (RB.Groups.size() < static_cast<std::size_t>(Max_Groups))
    RB.Groups.resize(static_cast<std::size_t>(Max_Groups));
  // The size of RB_READY stands for the three phase tables, which must therefore be resized
  // together; the same holds for AT_GRPNUM and the atom tables below.
  if (RB.RB_READY.size() < np) {
    RB.RB_READY.resize(np, 0);
    RB.NCHAIN_PH.resize(np, 0);
    RB.NGRP_BEFORE.resize(np + 1, 0);
  }
  if (RB.AT_GRPNUM.size() < na) {
    RB.AT_GRPNUM.resize(na, 0);
    RB.AT_GROUP.resize(na, 0);
    RB.AT_TAG.resize(na);
    RB.AT_CART.resize(na, V3{});
    RB.AT_SPH.resize(na, V3{});
    RB.AT_LOCAL.resize(na, V3{});
    RB.AT_MASS.resize(na, 0.0f);
  }
}

// Only trailing blanks are dropped. "ABC7" gives tag "AB" and number 7; "A1B" returns false with
// tag "A" already set and number still 0.
bool Parse_Group_Label(std::string_view label, std::string& tag, int32_t& number) {
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  tag.clear();
  number = 0;
  const std::size_t d = label.find_first_of("0123456789");
  if (d == std::string_view::npos) {
    tag = std::string(label.substr(0, std::min<std::size_t>(label.size(), 2)));
    return true;
  }
  tag = std::string(label.substr(0, std::min<std::size_t>(d, 2)));
  const std::string_view rest = label.substr(d);
  int64_t n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
    // The cap keeps a long run of digits from overflowing here and lets the result fit an int32_t.
    n = std::min<int64_t>(10 * n + (c - '0'), 1000000000);
  }
  number = static_cast<int32_t>(n);
  return true;
}

void Decode_Two_Digit_Code(float code, int32_t& whole, int32_t& digits) {
  const double a = std::fabs(static_cast<double>(code));
  // Written as a negated comparison so that a NaN also ends here; it also keeps the cast to
  // int32_t in range.
  if (!(a < 1.0e9)) {
    whole = 0;
    digits = 0;
    return;
  }
  // The sign is put back last, so -2.55 gives -2 and 55. The tolerance may lift the whole part
  // above a: 2.9999 gives 3, and the negative remainder is then cut to 0.
  const double w = std::floor(a + 1.0e-3);
  whole = static_cast<int32_t>(w);
  digits = static_cast<int32_t>(std::lround(std::max(0.0, a - w) * 100.0));
  if (code < 0.0f) whole = -whole;
}

// The third column is the image of the z axis: the direction with polar angle theta and azimuth
// phi.
M3 Group_Rotation(float theta, float phi) {
  const float ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
  return M3{{{ct * cp, -sp, st * cp}, {ct * sp, cp, st * sp}, {-st, 0.0f, ct}}};
}

M3 Rotation_Z(float chi) {
  const float c = std::cos(chi), s = std::sin(chi);
  return M3{{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

// The matrices are a cache of Theta, Phi and Chi, so this must run again after any of the three
// changes. Theta and Phi enter only Rot and Chi only Rot_Z, so each derivative of the product
// differentiates a single factor.
void Set_Group_Matrices(Group& g) {
  const float ct = std::cos(g.Theta), st = std::sin(g.Theta), cp = std::cos(g.Phi), sp = std::sin(g.Phi);
  const float cx = std::cos(g.Chi), sx = std::sin(g.Chi);
  g.Rot = Group_Rotation(g.Theta, g.Phi);
  g.Rot_Z = Rotation_Z(g.Chi);
  g.M_Rot = m3::Mat_Mul(g.Rot, g.Rot_Z);
  const M3 dr_theta{{{-st * cp, 0.0f, ct * cp}, {-st * sp, 0.0f, ct * sp}, {-ct, 0.0f, -st}}};
  const M3 dr_phi{{{-ct * sp, -cp, -st * sp}, {ct * cp, -sp, st * cp}, {0.0f, 0.0f, 0.0f}}};
  const M3 dz_chi{{{-sx, -cx, 0.0f}, {cx, -sx, 0.0f}, {0.0f, 0.0f, 0.0f}}};
  g.DM_Rot[0] = m3::Mat_Mul(dr_theta, g.Rot_Z);
  g.DM_Rot[1] = m3::Mat_Mul(dr_phi, g.Rot_Z);
  g.DM_Rot[2] = m3::Mat_Mul(g.Rot, dz_chi);
}

// A kind other than 1 or 2 is taken as spherical, as in Internal_Position, whose formulas these
// columns differentiate; the two must change together. The angle columns vanish at zero radius,
// and the spherical phi column also on the z axis.
M3 Internal_Jacobian(int32_t kind, const V3& q) {
  if (kind == 1) return M3{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  if (kind == 2) {
    const float c = std::cos(q[1]), s = std::sin(q[1]);
    return M3{{{c, -q[0] * s, 0.0f}, {s, q[0] * c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  }
  const float r = q[0], ct = std::cos(q[1]), st = std::sin(q[1]), cp = std::cos(q[2]), sp = std::sin(q[2]);
  return M3{{{st * cp, r * ct * cp, -r * st * sp}, {st * sp, r * ct * sp, r * st * cp}, {ct, -r * st, 0.0f}}};
}

// For example, kind 2 with q = (2, pi/2, 1) gives (0, 2, 1), and kind 0 with q = (2, pi/2, 0)
// gives (2, 0, 0), both within rounding.
V3 Internal_Position(int32_t kind, const V3& q) {
  if (kind == 1) return q;
  if (kind == 2) return V3{q[0] * std::cos(q[1]), q[0] * std::sin(q[1]), q[2]};
  const float st = std::sin(q[1]);
  return V3{q[0] * st * std::cos(q[2]), q[0] * st * std::sin(q[2]), q[0] * std::cos(q[1])};
}

void Calc_Rigid_Position_Derivs(float theta_g, float phi_g, float chi, float r, float theta, float phi,
                                std::array<V3, 6>& d) {
  // A local Group serves as workspace, so no stored group is changed.
  Group g;
  g.Theta = theta_g;
  g.Phi = phi_g;
  g.Chi = chi;
  Set_Group_Matrices(g);
  const V3 q{r, theta, phi};
  const V3 v0 = Internal_Position(0, q);
  // The internal position does not depend on the group angles, so only M is differentiated.
  for (std::size_t k = 0; k < 3; ++k) d[k] = m3::Mat_Vec(g.DM_Rot[k], v0);
  // Here M is constant and the chain rule gives M J; its columns become the last three rows of d.
  // Chi merely adds to the internal phi, so d[2] and d[5] agree within rounding.
  const M3 j = m3::Mat_Mul(g.M_Rot, Internal_Jacobian(0, q));
  for (std::size_t k = 0; k < 3; ++k) d[3 + k] = V3{j[0][k], j[1][k], j[2][k]};
}

namespace {

using D3 = std::array<std::array<double, 3>, 3>;

// A of the TLS point r: U_L = A L A^t, U_S = A S + S^t A^t.
D3 Tls_A(const V3& r) {
  // A times a small rotation vector is that vector crossed with r, the shift of the point; at the
  // TLS origin it vanishes and U reduces to T.
  const double x = r[0], y = r[1], z = r[2];
  return D3{{{0.0, z, -y}, {-z, 0.0, x}, {y, -x, 0.0}}};
}

D3 Sym(const std::array<float, 6>& v) {
  return D3{{{v[0], v[3], v[4]}, {v[3], v[1], v[5]}, {v[4], v[5], v[2]}}};
}

D3 Full_S(const std::array<float, 9>& s) {
  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  return D3{{{s[0], s[3], s[4]}, {s[6], s[1], s[5]}, {s[7], s[8], s[2]}}};
}

}  // namespace

// The S terms enter as a matrix plus its transpose, so U is symmetric and six elements suffice.
// With only L33 = 0.01 and r = (2, 0, 0), U22 is 2 * 2 * 0.01 = 0.04.
std::array<double, 6> TLS_U(const std::array<float, 6>& t, const std::array<float, 6>& l,
                            const std::array<float, 9>& s, const V3& r) {
  const D3 a = Tls_A(r), lm = Sym(l), sm = Full_S(s), tm = Sym(t);
  D3 u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double v = tm[i][j];
      for (int k = 0; k < 3; ++k) {
        v += a[i][k] * sm[k][j] + sm[k][i] * a[j][k];
        for (int m = 0; m < 3; ++m) v += a[i][k] * lm[k][m] * a[j][m];
      }
      u[i][j] = v;
    }
  return {u[0][0], u[1][1], u[2][2], u[0][1], u[0][2], u[1][2]};
}

// The exponent is linear in T, L and S, so its derivatives need only h, n and r. All 21 entries of
// de are overwritten.
void Calc_TLS_Beta_Derivs(const V3& h, const M3& n, const V3& r, std::array<double, 21>& de) {
  constexpr double two_pi2 = 2.0 * 9.869604;
  std::array<double, 3> c{}, w{};
  for (int i = 0; i < 3; ++i) c[i] = n[0][i] * h[0] + n[1][i] * h[1] + n[2][i] * h[2];
  const D3 a = Tls_A(r);
  // With w = A^t c the L term c.(A L A^t).c becomes w.L.w, the same form as c.T.c, so quad serves
  // both.
  for (int i = 0; i < 3; ++i) w[i] = a[0][i] * c[0] + a[1][i] * c[1] + a[2][i] * c[2];
  const auto quad = [](const std::array<double, 3>& v, std::size_t off, std::array<double, 21>& out) {
    out[off + 0] = v[0] * v[0];
    out[off + 1] = v[1] * v[1];
    out[off + 2] = v[2] * v[2];
    out[off + 3] = 2.0 * v[0] * v[1];
    out[off + 4] = 2.0 * v[0] * v[2];
    out[off + 5] = 2.0 * v[1] * v[2];
  };
  quad(c, 0, de);
  quad(w, 6, de);
  // c.(A S + S^t A^t).c = 2 w.S.c: the element S_ij enters as 2 w_i c_j.
  const auto s = [&](int i, int j) { return 2.0 * w[i] * c[j]; };
  // As w = r x c is perpendicular to c, the three diagonal terms sum to zero: adding a constant to
  // the diagonal of S changes nothing, which is why S22 can be tied to the others. Terms 0.4,
  // -0.6, 0.2 give 1.0 for S11 and 0.8 for S33 before the final factor.
  const double s22 = s(1, 1);
  de[12] = s(0, 0) - s22;
  de[13] = 0.0;
  de[14] = s(2, 2) - s22;
  de[15] = s(0, 1);
  de[16] = s(0, 2);
  de[17] = s(1, 2);
  de[18] = s(1, 0);
  de[19] = s(2, 0);
  de[20] = s(2, 1);
  for (double& v : de) v *= -two_pi2;
}

// T does not depend on r and drops out. S22 is read from s as stored, so it must already satisfy
// its constraint.
void Calc_TLS_Position_Derivs(const V3& h, const M3& n, const std::array<float, 6>& l,
                              const std::array<float, 9>& s, const V3& r, std::array<double, 3>& de) {
  constexpr double two_pi2 = 2.0 * 9.869604;
  std::array<double, 3> c{};
  for (int i = 0; i < 3; ++i) c[i] = n[0][i] * h[0] + n[1][i] * h[1] + n[2][i] * h[2];
  // w = A^t c = r x c.
  const std::array<double, 3> w = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2],
                                   r[0] * c[1] - r[1] * c[0]};
  const D3 lm = Sym(l), sm = Full_S(s);
  std::array<double, 3> lw{}, sc{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      lw[i] += lm[i][j] * w[j];
      sc[i] += sm[i][j] * c[j];
    }
  // dw/dx = (0, -c3, c2), dw/dy = (c3, 0, -c1), dw/dz = (-c2, c1, 0).
  const std::array<std::array<double, 3>, 3> dw = {
      {{0.0, -c[2], c[1]}, {c[2], 0.0, -c[0]}, {-c[1], c[0], 0.0}}};
  for (std::size_t k = 0; k < 3; ++k) {
    double v = 0.0;
    // The r-dependent part is w.L.w + 2 w.S.c; L is symmetric, so its derivative is 2 dw.(L w + S
    // c).
    for (std::size_t i = 0; i < 3; ++i) v += 2.0 * dw[k][i] * (lw[i] + sc[i]);
    de[k] = -two_pi2 * v;
  }
}

namespace {

// Symbols are two upper-case characters, padded with a blank, the form Group_Atomic_Mass builds
// for its comparison.
struct Mass_Entry {
  const char* Symbol;
  float Mass;
};

// Masses in atomic units, searched in this order.
constexpr Mass_Entry Masses[] = {
    {"H ", 1.00f},   {"D ", 2.00f},   {"LI", 6.94f},   {"BE", 9.01f},   {"B ", 10.81f},  {"C ", 12.01f},
    {"N ", 14.01f},  {"O ", 16.00f},  {"F ", 19.00f},  {"NA", 22.99f},  {"MG", 24.31f},  {"AL", 26.98f},
    {"SI", 28.09f},  {"P ", 30.97f},  {"S ", 32.06f},  {"CL", 35.45f},  {"K ", 39.10f},  {"CA", 40.08f},
    {"SC", 44.96f},  {"TI", 47.90f},  {"V ", 50.94f},  {"CR", 52.00f},  {"MN", 54.94f},  {"FE", 55.85f},
    {"CO", 58.93f},  {"NI", 58.71f},  {"CU", 63.55f},  {"ZN", 65.38f},  {"GA", 69.74f},  {"GE", 72.59f},
    {"AS", 74.92f},  {"SE", 78.96f},  {"BR", 79.90f},  {"RB", 85.47f},  {"SR", 87.62f},  {"Y ", 88.91f},
    {"ZR", 91.22f},  {"NB", 92.91f},  {"MO", 95.94f},  {"TC", 98.91f},  {"RU", 101.07f}, {"RH", 102.91f},
    {"PD", 106.40f}, {"AG", 107.87f}, {"CD", 112.41f}, {"IN", 114.82f}, {"SN", 118.69f}, {"SB", 121.75f},
    {"TE", 127.60f}, {"I ", 126.90f}, {"CS", 132.91f}, {"BA", 137.33f}, {"LA", 138.91f}, {"HF", 178.49f},
    {"TA", 180.95f}, {"W ", 183.85f}, {"RE", 186.21f}, {"OS", 190.20f}, {"IR", 192.22f}, {"PT", 195.09f},
    {"AU", 196.97f}, {"HG", 200.59f}, {"TL", 204.37f}, {"PB", 207.20f}, {"BI", 208.98f}, {"PO", 209.00f},
    {"AT", 210.00f}, {"FR", 223.00f}, {"RA", 226.03f}, {"AC", 227.00f}, {"CE", 140.12f}, {"PR", 140.91f},
    {"ND", 144.24f}, {"PM", 145.00f}, {"SM", 150.40f}, {"EU", 151.96f}, {"GD", 157.25f}, {"TB", 158.93f},
    {"DY", 162.50f}, {"HO", 164.93f}, {"ER", 167.26f}, {"TM", 168.93f}, {"YB", 173.04f}, {"LU", 174.97f},
    {"TH", 232.04f}, {"PA", 231.04f}, {"U ", 238.03f}, {"NP", 237.05f}, {"PU", 244.00f}, {"AM", 243.00f},
    {"CM", 247.00f}, {"BK", 247.00f}, {"CF", 251.00f}, {"ES", 254.00f}, {"FM", 257.00f}, {"MD", 258.00f},
    {"NO", 259.00f}, {"LR", 260.00f}};

}  // namespace

// "O-2" is looked up as "O " and gives 16.00, "Fe3" as "FE" and gives 55.85. Two letters are never
// retried as one, so "CA1" means calcium. On false, mass is left unchanged.
bool Group_Atomic_Mass(std::string_view type, float& mass) {
  std::string sym;
  for (char c : type) {
    if (!std::isalpha(static_cast<unsigned char>(c)) || sym.size() == 2) break;
    sym += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (sym.empty()) return false;
  if (sym.size() == 1) sym += ' ';
  for (const Mass_Entry& e : Masses)
    if (sym == e.Symbol) {
      mass = e.Mass;
      return true;
    }
  return false;
}

}  // namespace qd::rigid_body
