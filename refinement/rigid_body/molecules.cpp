/*
 * Converts a rigid molecule between Z-matrix, Cartesian and fractional coordinates, forms the
 * derivatives of its atom positions, chooses the reference atoms and prints a summary. The
 * conversions overwrite Coords in place and set the first letter of Type to say what Coords now
 * holds, so their order matters: Z-matrix to Cartesian, then Cartesian to fractional. The position
 * derivatives read Coords as a Z-matrix and must be taken before that first step. Reference
 * numbers in Conn count atoms from 1 while the arrays count from 0, and atoms from the fourth on
 * are built from lower-numbered ones. The connectivity search and the conversion to a Z-matrix
 * report failure through RB_Err and RB_Err_Mess, which they clear on entry.
 */
#include "qd/rigid_body/molecules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/geometry/rotations.hpp"
#include "vdl/numerics/scalar.hpp"

namespace qd::rigid_body {

// Sized to Max_Molecules at start-up; the routines below do not index it but work on the molecule
// they are given.
std::vector<Molecule_RB> MOLE_RB(static_cast<std::size_t>(Max_Molecules));

namespace m3 = vdl::math3d;

// The per-atom lists are emptied and refilled to one common length, so no value of an earlier atom
// survives and one index serves them all. Centre, orientation and Type keep their values.
void Allocate_Molecule_RB_Atoms(Molecule_RB& m, int32_t n_atoms) {
  m.Labels.clear();
  m.Types.clear();
  m.Coords.clear();
  m.Biso.clear();
  m.Occ.clear();
  m.Conn.clear();
  if (n_atoms <= 0) return;
  const auto n = static_cast<std::size_t>(n_atoms);
  m.N_Atoms = n_atoms;
  m.Labels.assign(n, std::string());
  m.Types.assign(n, std::string());
  m.Coords.assign(n, V3{});
  m.Biso.assign(n, 0.0f);
  m.Occ.assign(n, 0.0f);
  m.Conn.assign(n, {0, 0, 0});
}

// Assigning a default object first also resets what the allocation leaves alone, such as Type,
// Euler and Is_Connect.
void Init_Molecule_RB(Molecule_RB& m, int32_t n_atoms) {
  m = Molecule_RB{};
  Allocate_Molecule_RB_Atoms(m, n_atoms);
}

// Brings a torsion into (-180, 180], where its sign is the sign of its sine; Place_Zmatrix_Atom
// relies on this. fmod keeps the sign of its argument, so one shift by 360 is enough: 270 becomes
// -90, -190 becomes 170 and -180 becomes 180. Infinities and NaN come back unchanged.
float Reduced_Torsion(float degrees) {
  if (!std::isfinite(degrees)) return degrees;
  double t = std::fmod(static_cast<double>(degrees), 360.0);
  if (t > 180.0) t -= 360.0;
  if (t <= -180.0) t += 360.0;
  return static_cast<float>(t);
}

// Returns the number of the first atom with an unusable reference, or 0 when all are usable. A
// reference must point to a lower number, because the atoms are placed in order.
int32_t Check_Zmatrix_References(const Molecule_RB& m) {
  for (int32_t k = 2; k <= m.N_Atoms; ++k) {
    const auto& c = m.Conn[static_cast<std::size_t>(k - 1)];
    // Atoms 2 and 3 need only their first reference in range; Zmatrix_to_Cartesian_RB writes the
    // others itself. Zero is accepted here, and for atom 3 it then means bonded to atom 2.
    if (k <= 3) {
      if (c[0] < 0 || c[0] > k - 1) return k;
      continue;
    }
    for (int32_t r : c)
      if (r < 1 || r > k - 1) return k;
    // Three different atoms are needed to span the bond, angle and torsion; a repeated one would
    // define no plane.
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return k;
  }
  return 0;
}

namespace {

V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Norm(const V3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// A vector of zero length gives the zero vector instead of a division by zero;
// Cartesian_to_Zmatrix_RB uses that to detect a degenerate frame.
V3 Unit(const V3& a) {
  const float n = Norm(a);
  return n > 0.0f ? V3{a[0] / n, a[1] / n, a[2] / n} : V3{};
}

}  // namespace

// Places an atom at distance zcoord[0] from a, with angle zcoord[1] at a towards b and torsion
// zcoord[2] about a-b relative to c, both in degrees. With a = (0,0,0), b = (1,0,0), c = (1,1,0),
// distance 1 and angle 90, torsion 0 gives (0,1,0), on the side of c, and torsion 90 gives
// (0,0,1).
V3 Place_Zmatrix_Atom(const V3& zcoord, const V3& a, const V3& b, const V3& c) {
  const float d = zcoord[0];
  const float ca = vdl::numerics::Cosd_sp(zcoord[1]);
  const float t = Reduced_Torsion(zcoord[2]);
  const float ct = vdl::numerics::Cosd_sp(t);
  // The local axes: u runs along a to b, n is normal to the plane of a, b and c, and mm lies in
  // that plane, perpendicular to u and on the side of c.
  const V3 u = Unit(Sub(b, a));
  const V3 n = Unit(m3::Cross_Product_sp(Sub(b, a), Sub(c, b)));
  const V3 mm = m3::Cross_Product_sp(n, u);
  // fabs keeps the square root real when rounding takes the cosine just past 1. The root is
  // positive, so the bond angle is taken to lie between 0 and 180.
  const float sa2 = std::fabs(1.0f - ca * ca);
  const float sa = std::sqrt(sa2);
  // This is d times sin(angle) times the size of sin(torsion), formed from the cosine alone; the
  // sign is therefore restored from the reduced torsion.
  float tor = d * std::sqrt(std::fabs(sa2 - sa2 * ct * ct));
  if (t < 0.0f) tor = -tor;
  V3 p{};
  for (std::size_t i = 0; i < 3; ++i) p[i] = a[i] + d * ca * u[i] + d * sa * ct * mm[i] + tor * n[i];
  return p;
}

// The inverse of Place_Zmatrix_Atom: distance, angle and torsion of p relative to a, b and c. The
// angle stays 0 when p or b coincides with a, where it is undefined.
V3 Get_Zmatrix_Coords(const V3& p, const V3& a, const V3& b, const V3& c) {
  const V3 pa = Sub(p, a), ba = Sub(b, a);
  const float d = Norm(pa), nb = Norm(ba);
  float alpha = 0.0f;
  if (d > 0.0f && nb > 0.0f)
    alpha = vdl::numerics::Acosd_sp((pa[0] * ba[0] + pa[1] * ba[1] + pa[2] * ba[2]) / (d * nb));
  float tau = vdl::geometry::Calc_Torsion_Angle(p, a, b, c);
  // A trans torsion may come out as -180 or 180 through rounding; one value is kept, in line with
  // the range of Reduced_Torsion.
  if (std::fabs(tau + 180.0f) < 0.001f) tau = 180.0f;
  return {d, alpha, tau};
}

// Atom 1 goes to the origin, atom 2 on the x axis and atom 3 in the xy plane; Centre and Euler,
// left unchanged, place this frame in the crystal. The positions are collected in x because Coords
// must keep the internal coordinates until the last atom is placed.
void Zmatrix_to_Cartesian_RB(Molecule_RB& m) {
  const int32_t n = m.N_Atoms;
  std::vector<V3> x(static_cast<std::size_t>(std::max(n, 0)), V3{});
  if (n >= 1) m.Conn[0] = {0, 0, 0};
  if (n >= 2) {
    x[1] = {m.Coords[1][0], 0.0f, 0.0f};
    m.Conn[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const V3& z = m.Coords[2];
    if (m.Conn[2][0] == 1) {
      x[2] = {z[0] * vdl::numerics::Cosd_sp(z[1]), z[0] * vdl::numerics::Sind_sp(z[1]), 0.0f};
      m.Conn[2] = {1, 2, 0};
    } else {
      // Here the angle is at atom 2, whose bond to atom 1 points along -x, hence 180 minus the
      // angle. With atom 2 at 1.5, a distance of 1.5 and an angle of 120, atom 3 stands at x = 1.5
      // + 0.75 = 2.25 and y = 1.299.
      x[2] = {x[1][0] + z[0] * vdl::numerics::Cosd_sp(180.0f - z[1]),
              z[0] * vdl::numerics::Sind_sp(180.0f - z[1]), 0.0f};
      m.Conn[2] = {2, 1, 0};
    }
  }
  for (int32_t k = 4; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const auto& c = m.Conn[i];
    // An atom without a full set of references already holds Cartesian coordinates in the
    // molecular frame and is copied.
    if (c[0] == 0 || c[1] == 0 || c[2] == 0) {
      x[i] = m.Coords[i];
      continue;
    }
    x[i] = Place_Zmatrix_Atom(m.Coords[i], x[static_cast<std::size_t>(c[0] - 1)],
                              x[static_cast<std::size_t>(c[1] - 1)], x[static_cast<std::size_t>(c[2] - 1)]);
  }
  m.Coords = x;
  // Padding makes the first character exist even for an empty Type; the later letters, which flag
  // the T, L and S tensors, are kept.
  m.Type = vdl::Padded(m.Type, 4);
  m.Type[0] = 'C';
}

namespace {

// A value and its derivative with respect to one coordinate.
struct Dual {
  // The variable itself carries d = 1 and a constant d = 0.
  double v = 0.0, d = 0.0;
};
// The operators apply the sum, product and chain rules, so a formula written in Dual yields its
// exact derivative. For 3x at x = 2, {3, 0} * {2, 1} gives {6, 3}.
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual Cos(Dual a) { return {std::cos(a.v), -std::sin(a.v) * a.d}; }
Dual Sin(Dual a) { return {std::sin(a.v), std::cos(a.v) * a.d}; }
using DV = std::array<Dual, 3>;
DV Minus(const DV& a, const DV& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
DV Cross(const DV& a, const DV& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The quotient rule for a/n with n' = q'/(2n). A zero vector returns zero value and derivative, as
// n would be a divisor.
DV Unit_Dual(const DV& a) {
  const Dual q = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
  if (q.v <= 0.0) return {};
  const double n = std::sqrt(q.v), dn = q.d / (2.0 * n);
  DV u{};
  for (std::size_t i = 0; i < 3; ++i) u[i] = {a[i].v / n, (a[i].d * n - a[i].v * dn) / (n * n)};
  return u;
}

}  // namespace

// Entry (k * n + j) * 3 + c holds the derivative of the position of atom k with respect to
// coordinate c of atom j, all zero-based: for n = 4, atom 4 by the angle of atom 3 is (3 * 4 + 2)
// * 3 + 1 = 43. The molecule is rebuilt once per variable with the formulas of
// Zmatrix_to_Cartesian_RB, and the two must stay in step.
std::vector<V3> Zmatrix_Position_Derivs(const Molecule_RB& m) {
  const int32_t n = std::max(m.N_Atoms, 0);
  const auto nn = static_cast<std::size_t>(n);
  std::vector<V3> out(nn * nn * 3, V3{});
  constexpr double rad = 0.017453292519943295;
  std::vector<DV> x(nn);
  // Atom 1 is the fixed origin and has no variable, so its entries stay zero.
  for (std::size_t j = 1; j < nn; ++j)
    for (std::size_t c = 0; c < 3; ++c) {
      // The coordinates of every atom, coordinate c of atom j the variable.
      const auto q = [&](std::size_t k, std::size_t i) {
        // Angles are stored in degrees but enter in radians with a unit derivative, so the results
        // for angles and torsions are per radian, not per degree.
        const double v = static_cast<double>(m.Coords[k][i]) * (i == 0 ? 1.0 : rad);
        return Dual{v, k == j && i == c ? 1.0 : 0.0};
      };
      for (std::size_t k = 0; k < nn; ++k) {
        DV& p = x[k];
        p = {};
        if (k == 1) {
          p[0] = q(1, 0);
        } else if (k == 2) {
          const Dual d = q(2, 0), a = q(2, 1);
          // The minus sign is cos(180 - a) = -cos(a), for the angle taken at atom 2.
          p[0] = m.Conn[2][0] == 1 ? d * Cos(a) : x[1][0] - d * Cos(a);
          p[1] = d * Sin(a);
        } else if (k >= 3) {
          const auto& r = m.Conn[k];
          // Such an atom is fixed in the molecular frame, so it depends on no internal coordinate.
          if (r[0] < 1 || r[1] < 1 || r[2] < 1) {
            for (std::size_t i = 0; i < 3; ++i) p[i] = {static_cast<double>(m.Coords[k][i]), 0.0};
            continue;
          }
          // These were rebuilt earlier in this same pass and carry their own derivatives, which is
          // how a change in one atom reaches those placed after it.
          const DV& A = x[static_cast<std::size_t>(r[0] - 1)];
          const DV& B = x[static_cast<std::size_t>(r[1] - 1)];
          const DV& C = x[static_cast<std::size_t>(r[2] - 1)];
          const DV u = Unit_Dual(Minus(B, A));
          const DV w = Unit_Dual(Cross(Minus(B, A), Minus(C, B)));
          const DV v = Cross(w, u);
          const Dual d = q(k, 0), ca = Cos(q(k, 1)), sa = Sin(q(k, 1)), t = q(k, 2);
          for (std::size_t i = 0; i < 3; ++i)
            p[i] = A[i] + d * ca * u[i] + d * sa * Cos(t) * v[i] + d * sa * Sin(t) * w[i];
        }
        // An atom is never built from a higher-numbered one, so the entries with k below j remain
        // zero.
        if (k >= j)
          for (std::size_t i = 0; i < 3; ++i) out[(k * nn + j) * 3 + c][i] = static_cast<float>(p[i].d);
      }
    }
  return out;
}

// Each atom is rotated by Euler into the crystal's Cartesian frame, turned into fractions by
// orth_cr and shifted by Centre, which is itself fractional. Coords must hold Cartesian
// coordinates of the molecular frame; a second call would rotate and shift them again.
void Cartesian_to_Fractional_RB(Molecule_RB& m, const M3& orth_cr) {
  for (V3& v : m.Coords) {
    const V3 f = m3::Mat_Vec(orth_cr, m3::Mat_Vec(m.Euler, v));
    for (std::size_t k = 0; k < 3; ++k) v[k] = m.Centre[k] + f[k];
  }
  m.In_Xtal = true;
  m.Type = vdl::Padded(m.Type, 4);
  m.Type[0] = 'F';
}

// Chooses the bond, angle and torsion references of each atom among the lower-numbered ones,
// taking distances from dmin to dmax as bonds. Coords must be Cartesian, since the distances are
// plain vector lengths. In a chain 1-2-3-4, atom 4 gets 3, 2 and 1.
void Connectivity_RB(Molecule_RB& m, float dmin, float dmax) {
  RB_Err = false;
  RB_Err_Mess.clear();
  const int32_t n = m.N_Atoms;
  const auto nn = static_cast<std::size_t>(std::max(n, 0));
  // A symmetric table of bond lengths in which 0 means not bonded.
  std::vector<float> d(nn * nn, 0.0f);
  const auto at = [&](int32_t i, int32_t j) -> float& {
    return d[static_cast<std::size_t>(i - 1) * nn + static_cast<std::size_t>(j - 1)];
  };
  const auto hydrogen = [&](int32_t i) {
    std::string l(vdl::Used(m.Labels[static_cast<std::size_t>(i - 1)]));
    l.erase(0, l.find_first_not_of(' '));
    return l == "H";
  };
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = i + 1; j <= n; ++j) {
      const float r = Norm(
          Sub(m.Coords[static_cast<std::size_t>(j - 1)], m.Coords[static_cast<std::size_t>(i - 1)]));
      // Two atoms both labelled H are never joined, however close they are.
      if (r < dmin || r > dmax || (hydrogen(i) && hydrogen(j))) continue;
      at(i, j) = at(j, i) = r;
    }
  const auto bonded = [&](int32_t i, int32_t j) { return at(i, j) > 0.0f; };
  std::vector<std::array<int32_t, 3>> c(nn, {0, 0, 0});
  for (int32_t k = 2; k <= n; ++k) {
    auto& ck = c[static_cast<std::size_t>(k - 1)];
    int32_t n1 = 0;
    // The nearest bonded atom wins, and on equal distances the lower number. An atom with no bond
    // to a lower one falls back to atom 1.
    for (int32_t j = 1; j < k; ++j)
      if (bonded(k, j) && (n1 == 0 || at(k, j) < at(k, n1))) n1 = j;
    if (n1 == 0) n1 = 1;
    ck[0] = n1;
    if (k < 3) continue;
    int32_t n2 = 0;
    // A neighbour of the bond atom is preferred, so that the angle follows real bonds; next comes
    // another neighbour of atom k, and last atom 1 or 2, whichever is not n1.
    for (int32_t j = 1; j < n1 && n2 == 0; ++j)
      if (bonded(n1, j)) n2 = j;
    for (int32_t j = 1; j < k && n2 == 0; ++j)
      if (j != n1 && bonded(k, j)) n2 = j;
    if (n2 == 0) n2 = n1 == 1 ? 2 : 1;
    ck[1] = n2;
    if (k < 4) continue;
    const auto other = [&](int32_t j) { return j != n1 && j != n2; };
    int32_t n3 = 0;
    // The same preference for the torsion: a neighbour of n2, then of n1, then of atom k. The last
    // loop takes the lowest unused atom, which exists because k is at least 4 here.
    for (int32_t j = 1; j < n2 && n3 == 0; ++j)
      if (other(j) && bonded(n2, j)) n3 = j;
    for (int32_t j = 1; j < n1 && n3 == 0; ++j)
      if (other(j) && bonded(n1, j)) n3 = j;
    for (int32_t j = 1; j < k && n3 == 0; ++j)
      if (other(j) && bonded(k, j)) n3 = j;
    for (int32_t j = 1; j < k && n3 == 0; ++j)
      if (other(j)) n3 = j;
    ck[2] = n3;
  }
  m.Conn = c;
  for (int32_t k = 2; k <= n; ++k) {
    const auto& ck = c[static_cast<std::size_t>(k - 1)];
    const int32_t need = k == 2 ? 1 : k == 3 ? 2 : 3;
    for (int32_t r = 0; r < need; ++r)
      if (ck[static_cast<std::size_t>(r)] == 0) {
        RB_Err = true;
        RB_Err_Mess = "Error in Connectivity: Some Index are zeros";
      }
  }
}

// Re-expresses the molecule in a frame fixed by its first three atoms and changes Centre, Euler
// and Orient to match, so the atoms stay where they are in the crystal. Coords must be Cartesian
// on entry.
void Cartesian_to_Zmatrix_RB(Molecule_RB& m, const M3& orth_cr, float dmin, float dmax) {
  RB_Err = false;
  RB_Err_Mess.clear();
  const int32_t n = m.N_Atoms;
  if (n < 3) {
    RB_Err = true;
    RB_Err_Mess = "Error in Cartesian_to_Zmatrix: at least three atoms are needed";
    return;
  }
  // References already marked as valid are used as given; otherwise they are derived and the mark
  // is set, so a later call keeps them.
  if (!m.Is_Connect) {
    Connectivity_RB(m, dmin, dmax);
    if (RB_Err) {
      RB_Err_Mess = "Error in Cartesian_to_Zmatrix: the connectivity is wrong";
      return;
    }
    m.Is_Connect = true;
  }
  const std::vector<V3>& x = m.Coords;
  // The axes Zmatrix_to_Cartesian_RB assumes: e1 from atom 1 to atom 2, e3 normal to the first
  // three atoms and e2 on the side of atom 3, which gives that atom a positive y. Atoms on a line
  // leave e3 undefined.
  const V3 e1 = Unit(Sub(x[1], x[0]));
  const V3 e3 = Unit(m3::Cross_Product_sp(Sub(x[1], x[0]), Sub(x[2], x[0])));
  if (Norm(e1) == 0.0f || Norm(e3) == 0.0f) {
    RB_Err = true;
    RB_Err_Mess = "Error in Cartesian_to_Zmatrix: the first three atoms are on a line";
    return;
  }
  const V3 e2 = m3::Cross_Product_sp(e3, e1);
  // The result is built in a copy because x still refers to the old coordinates, and so that an
  // error below leaves those coordinates untouched.
  Molecule_RB w = m;
  const auto angle = [](const V3& u, const V3& v) {
    const float nu = Norm(u), nv = Norm(v);
    return nu > 0.0f && nv > 0.0f
               ? vdl::numerics::Acosd_sp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv))
               : 0.0f;
  };
  w.Coords[0] = {0.0f, 0.0f, 0.0f};
  w.Conn[0] = {0, 0, 0};
  w.Coords[1] = {Norm(Sub(x[1], x[0])), 0.0f, 0.0f};
  w.Conn[1] = {1, 0, 0};
  if (m.Conn[2][0] == 1) {
    w.Coords[2] = {Norm(Sub(x[2], x[0])), angle(Sub(x[1], x[0]), Sub(x[2], x[0])), 0.0f};
    w.Conn[2] = {1, 2, 0};
  } else {
    w.Coords[2] = {Norm(Sub(x[2], x[1])), angle(Sub(x[0], x[1]), Sub(x[2], x[1])), 0.0f};
    w.Conn[2] = {2, 1, 0};
  }
  for (int32_t k = 4; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const auto& c = m.Conn[i];
    if (c[0] == 0 || c[1] == 0 || c[2] == 0) {
      RB_Err = true;
      RB_Err_Mess = "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                    std::string(vdl::Used(m.Labels[i]));
      return;
    }
    w.Coords[i] = Get_Zmatrix_Coords(x[i], x[static_cast<std::size_t>(c[0] - 1)],
                                     x[static_cast<std::size_t>(c[1] - 1)],
                                     x[static_cast<std::size_t>(c[2] - 1)]);
  }
  M3 f{};
  // The axes are the columns of f, which takes new molecular coordinates to the old ones apart
  // from the origin; the product with the old Euler matrix therefore gives the same orientation in
  // the crystal.
  for (std::size_t r = 0; r < 3; ++r) f[r] = {e1[r], e2[r], e3[r]};
  w.Euler = m3::Mat_Mul(m.Euler, f);
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  vdl::geometry::Get_PhiTheChi(w.Euler, phi, theta, chi, "D");
  w.Orient = {phi, theta, chi};
  // The new origin is atom 1, in the crystal's Cartesian frame E x1.
  const V3 s = m3::Mat_Vec(orth_cr, m3::Mat_Vec(m.Euler, x[0]));
  for (std::size_t k = 0; k < 3; ++k) w.Centre[k] = m.Centre[k] + s[k];
  w.Type = vdl::Padded(w.Type, 4);
  w.Type[0] = 'Z';
  m = w;
}

// Prints what the first letter of Type announces, in either case; the coordinates are written as
// stored, without conversion. Padding Type to four characters makes the tensor letters readable
// even when it is shorter.
void Write_Molecule_Info_RB(const Molecule_RB& m, int unit) {
  const std::string name(vdl::Used(m.Name));
  const std::string type = vdl::Padded(m.Type, 4);
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  records::Write_Formatted(unit, "(/,/,A,A)", {" =>  MOLECULE of name :  ", name});
  const char* kind = letter == 'C'   ? "            Type of Molecular description: CARTESIAN COORDINATES"
                     : letter == 'F' ? "            Type of Molecular description: FRACTIONAL COORDINATES"
                     : letter == 'S' ? "            Type of Molecular description: SPHERICAL COORDINATES"
                     : letter == 'Z' ? "            Type of Molecular description: Z-MATRIX"
                                     : "            Type of Molecular description: UNKNOWN ";
  records::Write_Formatted(unit, "(A)", {kind});
  records::Write_Formatted(unit, "(A,I3)", {"                          Number of atoms: ", m.N_Atoms});
  records::Write_Formatted(
      unit, "(A,3F11.5)",
      {"         Fractional coordinates of centre: ", m.Centre[0], m.Centre[1], m.Centre[2]});
  // Orient is held in degrees; the radians are for the listing only.
  const auto rad = [&](std::size_t k) {
    return static_cast<float>(static_cast<double>(m.Orient[k]) * 0.017453292519943295);
  };
  records::Write_Formatted(unit, "(A,3F11.5,A,3F9.5,A)",
                           {"   Orientation POLAR angles (PHI,THE,CHI): ", m.Orient[0], m.Orient[1],
                            m.Orient[2], " (radians:", rad(0), rad(1), rad(2), ")"});
  if (type[1] == 'T')
    records::Write_Formatted(
        unit, "(A,6F11.5)",
        {"       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T[0], m.T[1], m.T[2], m.T[3], m.T[4], m.T[5]});
  if (type[2] == 'L')
    records::Write_Formatted(
        unit, "(A,6F11.5)",
        {"       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L[0], m.L[1], m.L[2], m.L[3], m.L[4], m.L[5]});
  if (type[3] == 'S') {
    const char* rows[3] = {
        "       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
        "                            (S31,S32,S33): "};
    for (std::size_t i = 0; i < 3; ++i)
      records::Write_Formatted(unit, "(A,3F11.5)", {rows[i], m.S[i][0], m.S[i][1], m.S[i][2]});
  }
  const char* header =
      letter == 'C'   ? "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "
      : letter == 'F' ? "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "
      : letter == 'S' ? "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "
      : letter == 'Z' ? "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "
                      : "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  records::Write_Formatted(unit, "(T29,A)", {header});
  for (std::size_t i = 0; i < m.Coords.size(); ++i)
    records::Write_Formatted(
        unit, "(T29,A,2X,A,3F12.5,3I4,2F12.5)",
        {vdl::Padded(m.Labels[i], 6), vdl::Padded(m.Types[i], 4), m.Coords[i][0], m.Coords[i][1],
         m.Coords[i][2], m.Conn[i][0], m.Conn[i][1], m.Conn[i][2], m.Biso[i], m.Occ[i]});
  // Only Cartesian and fractional coordinates can be averaged; for distances and angles a mean
  // would give no position.
  if (letter == 'C' || letter == 'F') {
    V3 g{};
    for (std::size_t i = 0; i < m.Coords.size(); ++i) {
      if (vdl::Padded(m.Types[i], 2).substr(0, 2) == "ZE") continue;
      for (std::size_t k = 0; k < 3; ++k) g[k] += m.Coords[i][k];
    }
    // A molecule without atoms has its centre at the origin of its frame.
    if (!m.Coords.empty())
      for (float& v : g) v /= static_cast<float>(m.Coords.size());
    records::Write_Formatted(unit, "(/,/,A,3F10.5)",
                             {"  => Geometrical centre of molecule ( " + name + " ):", g[0], g[1], g[2]});
  }
  records::Write_Formatted(unit, "(/,A)", {"  => Euler Matrix of molecule ( " + name + " ):"});
  for (const auto& row : m.Euler) records::Write_Formatted(unit, "(T29,3F10.5)", {row[0], row[1], row[2]});
}

}  // namespace qd::rigid_body
