/*
 * Converts molecules between Cartesian, fractional, spherical and Z-matrix coordinates, with
 * Cartesian as the hub: the pairs without a direct formula run as chains of two steps through it.
 * A conversion checks its input, works on a private copy and hands that over whole, to the
 * separate output or back into the input. Errors go through the shared Err_Molecule state, which
 * the chains read between steps. Z-matrices also need links, three earlier atoms for each atom,
 * which Connectivity derives from distances and may renumber the atoms to obtain. Placement in a
 * crystal is carried by a centre in fractional units and an orientation matrix.
 */
#include "vdl/molecules/conversions.hpp"

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "vdl/geometry/distances.hpp"
#include "vdl/geometry/rotations.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/molecules/internal.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::molecules {

namespace {

using vdl::cell::Cell_Type;
using vdl::math3d::Cross_Product_sp;
using vdl::numerics::Cosd_sp;
using vdl::numerics::Sind_sp;

float Dot(const Vec3R& a, const Vec3R& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Norm(const Vec3R& a) { return std::sqrt(Dot(a, a)); }
Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Divides by s, so Scaled(v, Norm(v)) is the unit vector along v; a zero s gives infinite or NaN
// components.
Vec3R Scaled(const Vec3R& a, float s) { return {a[0] / s, a[1] / s, a[2] / s}; }

// The messages of the checks that every conversion makes.
struct Checks {
  std::string_view name;  // routine name, as its messages spell it
  std::string_view from;  // source letter
  std::string_view type_message;
  std::string_view none_message;
};

// Steps of the contract up to the work copy: the output emptied, the source
// letter, the atom count and the sizes of the arrays checked. False after a
// reported failure.
bool Begin(const Molecule& mol, Molecule*& out, const Checks& c) {
  // An output that is the input itself means conversion in place; without this the next line would
  // wipe the molecule before it is read. The pointer is taken by reference, so the caller's later
  // Deliver sees the change too.
  if (out == &mol) out = nullptr;
  if (out) *out = Molecule{};
  if (mol.Coord_Kind != c.from) {
    Set_Err_Molecule(c.type_message);
    return false;
  }
  if (mol.Atom_Count <= 0) {
    Set_Err_Molecule(c.none_message);
    return false;
  }
  // Must pass before any routine indexes the arrays by Atom_Count.
  if (!Is_Sized(mol)) {
    Set_Err_Molecule("Error in " + std::string(c.name) +
                     ": the atom arrays do not hold every atom of the molecule");
    return false;
  }
  return true;
}

// The copy is moved from, so work must not be used afterwards.
void Deliver(Molecule& work, Molecule& mol, Molecule* out) {
  if (out)
    *out = std::move(work);
  else
    mol = std::move(work);
}

// A direct conversion under the contract: compute converts the private copy
// (reading the input where it needs the old values) and returns false after
// a reported failure; the copy then goes.
void Convert(Molecule& mol, Molecule* out, const Checks& c, std::string_view to,
             const std::function<bool(Molecule&)>& compute) {
  if (!Begin(mol, out, c)) return;
  Molecule work = mol;
  // Returning here leaves an in-place molecule untouched and a separate output empty, as Begin
  // made it. The new letter is set only after success, so letter and coordinates change together.
  if (!compute(work)) return;
  work.Coord_Kind = std::string(to);
  Deliver(work, mol, out);
}

// The orientation matrix of a molecule: the stored one, or the one of its
// angles, stored and marked.
Mat3R Orientation(Molecule& work) {
  // Once Has_Matrix is set the angles are no longer consulted: code that changes Angles must also
  // renew the matrix or clear the mark. The matrix built here travels with the delivered molecule.
  if (!work.Has_Matrix) {
    Get_Matrix_PhiTheChi(work.Angle_Kind, work.Angles[0], work.Angles[1], work.Angles[2], work.Orient_Matrix);
    work.Has_Matrix = true;
  }
  return work.Orient_Matrix;
}

// A chain of two conversions on a private copy. With test_steps false both
// steps run whatever they report and the copy is delivered as they left it.
struct Chain {
  Checks checks;
  std::string_view step1_failed;
  std::string_view step2_failed;
  bool test_steps = true;
};

void Run_Chain(Molecule& mol, Molecule* out, const Chain& c, const std::function<void(Molecule&)>& step1,
               const std::function<void(Molecule&)>& step2) {
  if (!Begin(mol, out, c.checks)) return;
  Molecule work = mol;
  // The steps convert work in place and return nothing, so the flag alone tells of failure. The
  // chain's own message then replaces the step's, and the copy is dropped. An error still set from
  // before the call can be taken for a failure of the step.
  step1(work);
  if (c.test_steps && Err_Molecule) {
    Set_Err_Molecule(c.step1_failed);
    return;
  }
  step2(work);
  if (c.test_steps && Err_Molecule) {
    Set_Err_Molecule(c.step2_failed);
    return;
  }
  Deliver(work, mol, out);
}

// The atom at distance d from a, with the bond angle of cosine ctheta and
// sine stheta (not negative) at a towards b, and torsion tau (degrees) about
// a-b towards c. The torsion is taken in the half-open turn (-180, 180], so
// that 300 places as -60 (not as its mirror +60). The component normal to
// the plane a, b, c is d sin(theta) |sin(tau)| with the sign of tau (zero
// counting as positive); |sin(tau)| is taken from the sine itself: derived
// from the cosine it would lose half the digits of a torsion near 0 or 180
// degrees (about 3e-4 A on a planar group).
Vec3R Place(float d, float ctheta, float stheta, float tau, const Vec3R& a, const Vec3R& b, const Vec3R& c) {
  if (std::isfinite(tau)) {
    // fmod keeps the sign of its first argument, so the remainder lies between -360 and 360 and
    // one turn either way is enough: 300 becomes -60, -190 becomes 170, and -180 becomes 180.
    double t = std::fmod(static_cast<double>(tau), 360.0);
    if (t > 180.0) t -= 360.0;
    if (t <= -180.0) t += 360.0;
    tau = static_cast<float>(t);
  }
  const float ctau = Cosd_sp(tau);
  const float l1 = d * ctheta;
  const float l2 = d * stheta * ctau;
  float l3 = d * stheta * std::fabs(Sind_sp(tau));
  if (tau < 0.0f) l3 = -l3;
  const Vec3R ab = Minus(b, a);
  // e1 points from a to b, e3 is normal to the plane of the three atoms, and e2 lies in that plane
  // on the side of c. With a at the origin, b at (1,0,0), c at (1,1,0), distance 1 and angle 90,
  // torsion 0 gives (0,1,0), 90 gives (0,0,1) and -90 gives (0,0,-1). The three atoms must not be
  // collinear or coincident, since a norm here would then be zero.
  const Vec3R e1 = Scaled(ab, Norm(ab));
  const Vec3R n = Cross_Product_sp(ab, Minus(c, b));
  const Vec3R e3 = Scaled(n, Norm(n));
  const Vec3R e2 = Cross_Product_sp(e3, e1);
  Vec3R x{};
  for (int k = 0; k < 3; ++k) x[k] = a[k] + l1 * e1[k] + l2 * e2[k] + l3 * e3[k];
  return x;
}

// The angle between u and v in degrees, from atan2 of the sine and the
// cosine: the arc cosine of the cosine alone would lose half the digits of
// an angle near 0 or 180 degrees (0.02 degree in single precision). 0 when
// either vector vanishes.
float Angle_Between(const Vec3R& u, const Vec3R& v) {
  // Both values carry the product of the two lengths, which cancels in atan2, so neither vector
  // needs normalizing: (1,0,0) and (0,2,0) give s = 2, c = 0 and hence 90.
  const float s = Norm(Cross_Product_sp(u, v)), c = Dot(u, v);
  return static_cast<float>(std::atan2(static_cast<double>(s), static_cast<double>(c)) *
                            vdl::numerics::Rad_To_Deg);
}

// The torsion angle p1-p2-p3-p4 with the sign of
// geometry::Calc_Torsion_Angle (the opposite of the IUPAC one) and its zero
// for a chain with three collinear points, formed by atan2 for the reason
// above.
float Torsion(const Vec3R& p1, const Vec3R& p2, const Vec3R& p3, const Vec3R& p4) {
  const Vec3R b1 = Minus(p2, p1), b2 = Minus(p3, p2), b3 = Minus(p4, p3);
  const Vec3R q1 = Cross_Product_sp(b1, b2), q2 = Cross_Product_sp(b2, b3);
  // Written as a negated comparison so that a NaN norm also takes the zero return.
  if (!(Norm(q1) >= 1.0e-5f) || !(Norm(q2) >= 1.0e-5f)) return 0.0f;
  const double y = static_cast<double>(Dot(Cross_Product_sp(q1, q2), b2)) / static_cast<double>(Norm(b2));
  // The minus makes this the inverse of Place: the point (0,0,1) that Place puts at torsion 90 in
  // its frame above has y = -1 and a zero cosine term, atan2 gives -90, and 90 comes back.
  const double t = -std::atan2(y, static_cast<double>(Dot(q1, q2))) * vdl::numerics::Rad_To_Deg;
  return static_cast<float>(t);
}

bool Is_Hydrogen(const std::string& species) {
  const std::size_t first = species.find_first_not_of(' ');
  // Compares everything from the first non-blank on, so " H" matches while "H1" or "He" does not.
  return first != std::string::npos && species.compare(first, std::string::npos, "H") == 0;
}

// The partner relation of Connectivity, computed on demand from the atom
// positions (0-based atom numbers inside).
struct Partners {
  // The positions are read through this reference at every call, but the hydrogen flags are taken
  // once, at construction. After a reordering of the atoms the flags no longer match, and a new
  // object is needed.
  const Molecule& mol;
  float dmin, dmax;
  std::vector<char> hydrogen;

  Partners(const Molecule& m, float lo, float hi) : mol(m), dmin(lo), dmax(hi) {
    for (const std::string& s : m.Atom_Species) hydrogen.push_back(Is_Hydrogen(s) ? 1 : 0);
  }
  float Distance(std::size_t i, std::size_t j) const {
    return vdl::geometry::Calc_Distance_Coords(mol.Atom_Coord[i], mol.Atom_Coord[j]);
  }
  bool Bonded(std::size_t i, std::size_t j) const {
    // Two hydrogens never count as partners, however close, so the short distances within a methyl
    // group make no links.
    if (i == j || (hydrogen[i] && hydrogen[j])) return false;
    const float d = Distance(i, j);
    return d >= dmin && d <= dmax;
  }
  // Partners of a numbered below a, other than the excluded atoms.
  int Earlier(std::size_t a, std::size_t x1 = SIZE_MAX, std::size_t x2 = SIZE_MAX) const {
    // The default exclusions, SIZE_MAX, match no atom number and so exclude nothing.
    int n = 0;
    for (std::size_t k = 0; k < a; ++k)
      if (k != x1 && k != x2 && Bonded(a, k)) ++n;
    return n;
  }
  // The nearest partner of a among atoms 0 .. m - 1 other than the excluded
  // ones (the lowest on a tie); SIZE_MAX when there is none.
  std::size_t Nearest(std::size_t a, std::size_t m, std::size_t x1 = SIZE_MAX,
                      std::size_t x2 = SIZE_MAX) const {
    std::size_t best = SIZE_MAX;
    float best_d = 0.0f;
    for (std::size_t k = 0; k < m; ++k) {
      if (k == x1 || k == x2 || !Bonded(a, k)) continue;
      const float d = Distance(a, k);
      // The strict comparison keeps the lower number on a tie. The search may include atoms
      // numbered above a, as long as they are below m.
      if (best == SIZE_MAX || d < best_d) {
        best = k;
        best_d = d;
      }
    }
    return best;
  }
};

// The lowest atom below m other than the two excluded ones.
std::size_t Lowest_Other(std::size_t m, std::size_t x1, std::size_t x2) {
  // With m at least 3, as Connectivity calls it, two exclusions leave at least one of the first
  // three atoms, so the final return is not reached.
  for (std::size_t k = 0; k < m; ++k)
    if (k != x1 && k != x2) return k;
  return 0;
}

// The order in which the atoms are renumbered: atom 1, then for every atom b
// in numbering order its partners not yet listed; atoms that no partner
// reaches follow in their order.
std::vector<std::size_t> Partner_Order(const Partners& p, std::size_t n) {
  std::vector<std::size_t> order{0};
  std::vector<char> listed(n, 0);
  listed[0] = 1;
  // The outer loop follows the old numbering, not the order in which atoms get listed. With bonds
  // 0-2 and 2-1, atom 0 lists 2, atom 1 adds nothing, and atom 2 lists 1, giving 0, 2, 1. An atom
  // can still end up without an earlier partner, such as one no bond reaches; Connectivity has
  // fallbacks for it.
  for (std::size_t b = 0; b < n; ++b)
    for (std::size_t a = 0; a < n; ++a)
      if (!listed[a] && p.Bonded(a, b)) {
        order.push_back(a);
        listed[a] = 1;
      }
  for (std::size_t a = 0; a < n; ++a)
    if (!listed[a]) order.push_back(a);
  return order;
}

}  // namespace

// Builds the product Rz(a) Ry(theta) Rz(c) from angles in degrees. The E convention is brought to
// the same form by shifting the outer angles: phi 0 and chi 90 become a = 90 and c = 0.
// Cartesian_to_Zmatrix undoes this shift when it stores angles, so the two must change together.
// At theta 0 only the sum a + c matters.
void Get_Matrix_PhiTheChi(std::string_view convention, float phi, float theta, float chi, Mat3R& m) {
  float a = phi, c = chi;
  if (!convention.empty() && convention[0] == 'E') {
    a = phi + 90.0f;
    c = chi - 90.0f;
  }
  const float ca = Cosd_sp(a), sa = Sind_sp(a), cb = Cosd_sp(theta), sb = Sind_sp(theta);
  const float cc = Cosd_sp(c), sc = Sind_sp(c);
  m[0][0] = ca * cb * cc - sa * sc;
  m[0][1] = -(ca * cb * sc) - sa * cc;
  m[0][2] = ca * sb;
  m[1][0] = sa * cb * cc + ca * sc;
  m[1][1] = ca * cc - sa * cb * sc;
  m[1][2] = sa * sb;
  m[2][0] = -(cc * sb);
  m[2][1] = sc * sb;
  m[2][2] = cb;
}

void Spherical_to_Cartesian(Molecule& mol, Molecule* out) {
  static constexpr Checks checks{
      "Spherical_to_Cartesian", "S",
      "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Cartesian: No atoms are defined"};
  Convert(mol, out, checks, "C", [](Molecule& work) {
    for (Vec3R& x : work.Atom_Coord) {
      // The binding copies the three values, so x can be overwritten safely. Theta is measured
      // from the z axis and phi from x in the xy plane, in degrees: (2, 90, 0) becomes (2, 0, 0).
      const auto [r, theta, phi] = x;
      x = {Sind_sp(theta) * Cosd_sp(phi) * r, Sind_sp(theta) * Sind_sp(phi) * r, Cosd_sp(theta) * r};
    }
    return true;
  });
}

void Cartesian_to_Spherical(Molecule& mol, Molecule* out) {
  static constexpr Checks checks{
      "Cartesian_to_Spherical", "C",
      "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Spherical: No atoms are defined"};
  Convert(mol, out, checks, "S", [](Molecule& work) {
    for (Vec3R& x : work.Atom_Coord) {
      // The components of x are the outputs of the call, so the input has to be a separate copy.
      const Vec3R c = x;
      vdl::math3d::Cartesian_To_Spherical_sp(c, x[0], x[1], x[2], "D");
    }
    return true;
  });
}

void Fractional_to_Cartesian(Molecule& mol, const Cell_Type& cell, Molecule* out) {
  static constexpr Checks checks{
      "Fractional_to_Cartesian", "F",
      "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
      "Error in Fractional_to_Cartesian: No atoms are defined"};
  Convert(mol, out, checks, "C", [&cell](Molecule& work) {
    const Mat3R& t = cell.Cr_Orth_cel;
    if (work.In_Crystal) {
      const Mat3R e = Orientation(work);
      const Vec3R c = work.Centre;
      for (Vec3R& x : work.Atom_Coord) {
        const Vec3R v = vdl::math3d::Mat_Vec(t, Minus(x, c));
        // The indices run down the columns of e, so this multiplies by its transpose, which for a
        // rotation is its inverse. Centre is taken off first, in fractional units, and the steps
        // undo those of Cartesian_to_Fractional in reverse order.
        for (int k = 0; k < 3; ++k) x[k] = e[0][k] * v[0] + e[1][k] * v[1] + e[2][k] * v[2];
      }
    } else {
      for (Vec3R& x : work.Atom_Coord) x = vdl::math3d::Mat_Vec(t, x);
      // The frame step reports through the error state; the conversion goes on.
      Fix_Orient_Cartesian(work);
    }
    return true;
  });
}

void Cartesian_to_Fractional(Molecule& mol, const Cell_Type& cell, Molecule* out) {
  static constexpr Checks checks{
      "Cartesian_to_Fractional", "C",
      "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"};
  Convert(mol, out, checks, "F", [&cell](Molecule& work) {
    // Centre and orientation are what place the molecule in the cell, so one outside a crystal
    // cannot be converted.
    if (!work.In_Crystal) {
      Set_Err_Molecule("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
      return false;
    }
    const Mat3R e = Orientation(work);
    const Mat3R& m = cell.Orth_Cr_cel;
    const Vec3R c = work.Centre;
    for (Vec3R& x : work.Atom_Coord) {
      // The atom is turned into the crystal's orientation first, then expressed in cell units, and
      // Centre is added last because it is fractional. An atom at the Cartesian origin lands
      // exactly on Centre.
      const Vec3R f = vdl::math3d::Mat_Vec(m, vdl::math3d::Mat_Vec(e, x));
      x = {f[0] + c[0], f[1] + c[1], f[2] + c[2]};
    }
    return true;
  });
}

void Get_Cartesian_From_Z(const Vec3R& zvalues, Vec3R& position, const Vec3R& a, const Vec3R& b,
                          const Vec3R& c) {
  const float ct = Cosd_sp(zvalues[1]);
  // The root is never negative, as Place requires; fabs covers a squared cosine that rounding has
  // pushed above 1.
  const float st = std::sqrt(std::fabs(1.0f - ct * ct));
  position = Place(zvalues[0], ct, st, zvalues[2], a, b, c);
}

void Get_Z_From_Cartesian(Vec3R& zvalues, const Vec3R& p_i, const Vec3R& p_j, const Vec3R& p_k,
                          const Vec3R& p_l) {
  const Vec3R w1 = Minus(p_i, p_j), w2 = Minus(p_k, p_j);
  const float d = Norm(w1);
  // The results are written while the positions are still to be read by Torsion, so zvalues must
  // not share storage with any of the four points.
  zvalues[0] = d;
  zvalues[1] = Angle_Between(w1, w2);
  float t = Torsion(p_i, p_j, p_k, p_l);
  // A torsion within 0.001 degree of -180 is stored as 180, so that rounding does not flip the
  // sign for a flat trans arrangement.
  if (std::fabs(t + 180.0f) <= 0.001f) t = 180.0f;
  zvalues[2] = t;
}

void Zmatrix_to_Cartesian(Molecule& mol, Molecule* out) {
  static constexpr Checks checks{"Zmatrix_to_Cartesian", "Z",
                                 "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
                                 "Error in Zmatrix_to_Cartesian: Not atoms are defined"};
  Convert(mol, out, checks, "C", [](Molecule& work) {
    const auto n = static_cast<std::size_t>(work.Atom_Count);
    // All links from the fourth atom on are range-checked before anything is placed. Zero passes
    // here and is dealt with in the placing loop.
    for (std::size_t i = 3; i < n; ++i)
      for (const int32_t r : work.Atom_Links[i])
        if (r < 0 || r > work.Atom_Count) {
          Set_Err_Molecule("Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: " +
                           work.Atom_Label[i]);
          return false;
        }
    std::vector<Vec3R>& x = work.Atom_Coord;
    x[0] = {0.0f, 0.0f, 0.0f};
    work.Atom_Links[0] = {0, 0, 0};
    if (n >= 2) {
      // Only the distance of the second atom has a meaning; it fixes the x axis, and the two
      // unused values become coordinates of zero.
      x[1] = {x[1][0], 0.0f, 0.0f};
      work.Atom_Links[1] = {1, 0, 0};
    }
    if (n >= 3) {
      const float d = x[2][0], theta = x[2][1];
      // The third atom's angle is at atom 1 or at atom 2, as its first link says. At atom 2 the
      // direction back to atom 1 is -x, hence the supplement: atom 2 at 1.5, distance 1 and angle
      // 120 give 1.5 + cos 60 = 2.0 and y = 0.866. The links are rewritten in full to match the
      // case taken.
      if (work.Atom_Links[2][0] == 1) {
        x[2] = {d * Cosd_sp(theta), d * Sind_sp(theta), 0.0f};
        work.Atom_Links[2] = {1, 2, 0};
      } else {
        const float supplement = 180.0f - theta;
        x[2] = {x[1][0] + d * Cosd_sp(supplement), d * Sind_sp(supplement), 0.0f};
        work.Atom_Links[2] = {2, 1, 0};
      }
    }
    for (std::size_t i = 3; i < n; ++i) {
      const Vec3I& r = work.Atom_Links[i];
      // Links are 1-based with 0 for none; an atom lacking one of its three references keeps its
      // values as they stand. Positions replace Z values in the same array in rising order, so the
      // references must be to atoms already placed.
      if (r[0] == 0 || r[1] == 0 || r[2] == 0) continue;
      const auto [d, theta, tau] = x[i];
      const float ct = Cosd_sp(theta);
      const float st = std::sqrt(std::fabs(1.0f - ct * ct));
      const auto at = [&x](int32_t k) { return x[static_cast<std::size_t>(k - 1)]; };
      x[i] = Place(d, ct, st, tau, at(r[0]), at(r[1]), at(r[2]));
    }
    return true;
  });
}

void Fix_Reference(Molecule& mol, Molecule* out, std::optional<int32_t> origin, std::optional<int32_t> x_axis,
                   std::optional<int32_t> xy_plane) {
  if (out == &mol) out = nullptr;
  if (out) *out = Molecule{};
  int32_t o = origin.value_or(1), x = x_axis.value_or(2), xy = xy_plane.value_or(3);
  Init_Err_Molecule();
  if (o == x) {
    Set_Err_Molecule("The atom defining origin and X axis is the same");
    return;
  }
  if (xy == o || xy == x) {
    Set_Err_Molecule("The atom defining the Plane XY is equal to the origin or that define the X axis");
    return;
  }
  // The moves (from, to), planned with the adjustments that keep the later
  // indices on their atoms, and checked before any is made.
  std::vector<std::pair<int32_t, int32_t>> moves;
  // Moving an atom up pushes those it passes one place down, so the later indices are shifted
  // along. Origin 3, x axis 1, plane 2 gives the move 3 to 1, after which the others are already
  // at 2 and 3. Origin 1, x axis 4, plane 2 gives 4 to 2, and the plane atom is found at 3.
  if (o != 1) {
    moves.emplace_back(o, 1);
    if (x < o) ++x;
    if (xy < o) ++xy;
  }
  if (x != 2) {
    moves.emplace_back(x, 2);
    if (xy < x) ++xy;
  }
  if (xy != 3) moves.emplace_back(xy, 3);
  const int32_t n = mol.Atom_Count;
  // With the reference atoms already in place there are no moves and nothing is tested, so a
  // molecule of one or two atoms passes with the defaults.
  for (const auto& [from, to] : moves)
    if (from <= to || from > n || !Is_Sized(mol)) {
      Set_Err_Molecule("Error in Fix_Reference: the reference atoms must be atoms of the molecule");
      return;
    }
  Molecule work = mol;
  for (const auto& [from, to] : moves) {
    detail::Move_Atom_Up(work, static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - 1));
    // Links not marked valid are left alone; Cartesian_to_Zmatrix derives them anew in that case.
    if (!work.Links_Valid) continue;
    for (int32_t a = 0; a < from; ++a)
      for (int32_t& e : work.Atom_Links[static_cast<std::size_t>(a)]) {
        if (e == from)
          e = to;
        else if (e < from && (to == 1 || e >= to))
          ++e;
      }
  }
  if (out) {
    if (work.Atom_Count <= 0) {
      Set_Err_Molecule("Error in Fix_Reference: The optional variable was not dimensioned!");
      return;
    }
    *out = std::move(work);
  } else {
    mol = std::move(work);
  }
}

void Fix_Orient_Cartesian(Molecule& mol, Molecule* out, std::optional<int32_t> origin,
                          std::optional<int32_t> x_axis, std::optional<int32_t> xy_plane, Mat3R* matrix) {
  if (out == &mol) out = nullptr;
  if (out) *out = Molecule{};
  Molecule work;
  // The renumbered molecule goes into a local one, so a failure further down leaves mol as it was.
  Fix_Reference(mol, &work, origin.value_or(1), x_axis.value_or(2), xy_plane.value_or(3));
  if (Err_Molecule) return;
  const auto n = static_cast<std::size_t>(work.Atom_Count);
  if (n >= 3 && !Is_Sized(work)) {
    Set_Err_Molecule("Error in Fix_Orient_Cartesian: the atom arrays do not hold every atom of the molecule");
    return;
  }
  // Fewer than three atoms define no frame; they are delivered unmoved and matrix is not written.
  if (n >= 3) {
    std::vector<Vec3R>& x = work.Atom_Coord;
    // The first atom is subtracted from the others before it is itself set to zero; the reverse
    // order would shift nothing.
    for (std::size_t i = 1; i < n; ++i) x[i] = Minus(x[i], x[0]);
    x[0] = {0.0f, 0.0f, 0.0f};
    const float lu = Norm(x[1]);
    const Vec3R u = Scaled(x[1], lu);
    const Vec3R cu = Cross_Product_sp(u, x[2]);
    const float lw = Norm(cu);
    // The negated comparisons also catch NaN, and the finite tests catch overflow, before anything
    // is divided by these lengths.
    if (!(lu > 0.0f) || !(lw > 0.0f) || !std::isfinite(lu) || !std::isfinite(lw)) {
      Set_Err_Molecule(
          "Error in Fix_Orient_Cartesian: the origin, X-axis and XY-plane atoms do not define a frame (they are "
          "coincident or collinear)");
      return;
    }
    const Vec3R w = Scaled(cu, lw);
    // u, v, w form a right-handed frame with atom 3 on the positive y side. Atoms at (1,1,1),
    // (1,3,1) and (0,1,1) give u = (0,1,0), v = (-1,0,0), w = (0,0,1) and end at the origin,
    // (2,0,0) and (0,1,0).
    const Vec3R v = Cross_Product_sp(w, u);
    if (matrix)
      for (int k = 0; k < 3; ++k) (*matrix)[k] = {u[k], v[k], w[k]};
    for (std::size_t i = 1; i < n; ++i) {
      const Vec3R c = x[i];
      x[i] = {Dot(u, c), Dot(v, c), Dot(w, c)};
    }
  }
  Deliver(work, mol, out);
}

// Works directly on mol, and may renumber its atoms as well as replace the links. It does not set
// Links_Valid; Cartesian_to_Zmatrix does so after checking for an error.
void Connectivity(Molecule& mol, std::optional<float> dmin, std::optional<float> dmax) {
  if (mol.Coord_Kind != "C") {
    Set_Err_Molecule("Error in Connectivity: the input molecule is not in Cartesian coordinates");
    return;
  }
  if (mol.Atom_Count <= 0) return;
  if (!Is_Sized(mol)) {
    Set_Err_Molecule("Error in Connectivity: the atom arrays do not hold every atom of the molecule");
    return;
  }
  const float lo = dmin.value_or(0.6f), hi = dmax.value_or(3.0f);
  const auto n = static_cast<std::size_t>(mol.Atom_Count);
  {
    const Partners p(mol, lo, hi);
    bool ordered = true;
    // The numbering is kept if each atom after the first already has a partner before it;
    // otherwise all atoms are reordered once.
    for (std::size_t r = 1; r < n && ordered; ++r) ordered = p.Earlier(r) > 0;
    if (!ordered) {
      const std::vector<std::size_t> order = Partner_Order(p, n);
      detail::Reorder_Atoms(mol, order);
    }
  }
  // Built afresh because the hydrogen flags of the first object belong to the old order.
  const Partners p(mol, lo, hi);
  std::vector<Vec3I> refs(n, Vec3I{0, 0, 0});
  for (std::size_t i = 1; i < n; ++i) {
    // The distance reference is the nearest earlier partner, or atom 1 when there is none.
    std::size_t n1 = p.Nearest(i, i);
    if (n1 == SIZE_MAX) n1 = 0;
    std::size_t n2 = SIZE_MAX, n3 = SIZE_MAX;
    if (i >= 2) {
      // The angle reference is preferably a partner of the first reference, so that the angle
      // follows the bonds; next comes another partner of the atom itself, and last atom 1 or 2,
      // whichever is not already taken.
      if (p.Earlier(n1) > 0)
        n2 = p.Nearest(n1, i);
      else if (p.Earlier(i, n1) > 0)
        n2 = p.Nearest(i, i, n1);
      if (n2 == SIZE_MAX) n2 = n1 != 0 ? 0 : 1;
    }
    if (i >= 3) {
      // The torsion reference follows the same preference along the chain: a partner of the second
      // reference, of the first, of the atom, then any free atom. In a chain 1-2-3-4 the last atom
      // gets (3, 2, 1). From the fourth atom on the three are thus distinct and earlier, as
      // Zmatrix_to_Cartesian needs.
      if (p.Earlier(n2, n1) > 0)
        n3 = p.Nearest(n2, i, n1, n2);
      else if (p.Earlier(n1, n2) > 0)
        n3 = p.Nearest(n1, i, n1, n2);
      else if (p.Earlier(i, n1, n2) > 0)
        n3 = p.Nearest(i, i, n1, n2);
      if (n3 == SIZE_MAX) n3 = Lowest_Other(i, n1, n2);
    }
    const auto number = [](std::size_t k) { return k == SIZE_MAX ? 0 : static_cast<int32_t>(k + 1); };
    refs[i] = {number(n1), number(n2), number(n3)};
  }
  mol.Atom_Links = std::move(refs);
}

void Cartesian_to_Zmatrix(Molecule& mol, Molecule* out, const Cell_Type* cell, std::optional<float> dmin,
                          std::optional<float> dmax) {
  static constexpr Checks checks{
      "Cartesian_to_Zmatrix", "C",
      "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Zmatrix: Not atoms are defined"};
  if (!Begin(mol, out, checks)) return;
  if (mol.Atom_Count < 3) {
    Set_Err_Molecule("Error in Cartesian_to_Zmatrix: You need at least three atoms");
    return;
  }
  // Missing links are derived in the input itself, even when a separate output is given, so mol
  // may come back renumbered and with links, also after a later failure. The copy is made only
  // afterwards, so that both have the same atom order.
  if (!mol.Links_Valid) {
    Connectivity(mol, dmin, dmax);
    if (Err_Molecule) {
      Set_Err_Molecule("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    mol.Links_Valid = true;
  }
  Molecule work = mol;
  // Cartesian positions are read from mol while Z values are written into work, so no atom's
  // position is lost before later atoms refer to it.
  const std::vector<Vec3R>& x = mol.Atom_Coord;
  std::vector<Vec3R>& z = work.Atom_Coord;
  z[0] = {0.0f, 0.0f, 0.0f};
  work.Atom_Links[0] = {0, 0, 0};
  const Vec3R x21 = Minus(x[1], x[0]);
  z[1] = {Norm(x21), 0.0f, 0.0f};
  work.Atom_Links[1] = {1, 0, 0};
  // Mirrors the two cases of Zmatrix_to_Cartesian: the angle is at atom 1 or at atom 2, and the
  // links are rewritten accordingly.
  if (work.Atom_Links[2][0] == 1) {
    const Vec3R x31 = Minus(x[2], x[0]);
    const float d = Norm(x31);
    z[2] = {d, Angle_Between(x31, x21), 0.0f};
    work.Atom_Links[2] = {1, 2, 0};
  } else {
    const Vec3R x32 = Minus(x[2], x[1]), x12 = Minus(x[0], x[1]);
    const float d = Norm(x32);
    z[2] = {d, Angle_Between(x32, x12), 0.0f};
    work.Atom_Links[2] = {2, 1, 0};
  }

  if (mol.In_Crystal) {
    const Mat3R m = mol.Has_Matrix ? mol.Orient_Matrix : [&] {
      Mat3R built{};
      Get_Matrix_PhiTheChi(mol.Angle_Kind, mol.Angles[0], mol.Angles[1], mol.Angles[2], built);
      return built;
    }();
    // A Z-matrix rebuilds with atom 1 at the origin, atom 2 on x and atom 3 in the xy plane. The
    // columns of e are the axes of that frame in the old coordinates, so m times e is the
    // orientation that keeps the molecule where it was in the crystal.
    const Vec3R e1 = Scaled(x21, Norm(x21));
    const Vec3R nrm = Cross_Product_sp(e1, Minus(x[2], x[0]));
    const Vec3R e3 = Scaled(nrm, Norm(nrm));
    const Vec3R e2 = Cross_Product_sp(e3, e1);
    Mat3R e{};
    for (int k = 0; k < 3; ++k) e[k] = {e1[k], e2[k], e3[k]};
    const Mat3R r = vdl::math3d::Mat_Mul(m, e);
    work.Orient_Matrix = r;
    work.Has_Matrix = true;
    // NaN marks angles that the call has not written; the stored angles are then left alone and
    // the matrix stands by itself.
    constexpr float unset = std::numeric_limits<float>::quiet_NaN();
    float phi = unset, theta = unset, chi = unset;
    vdl::geometry::Get_PhiTheChi(r, phi, theta, chi, "D");
    if (!std::isnan(phi)) {
      // The angles are kept in the molecule's own convention, so that they
      // give back the matrix with its Angle_Kind.
      if (work.Angle_Kind == "E")
        work.Angles = {phi - 90.0f, theta, chi + 90.0f};
      else
        work.Angles = {phi, theta, chi};
    }
    if (cell) {
      // Atom 1 becomes the local origin, so Centre moves to its place in the crystal. That shift
      // needs the cell; without one the atom may lie no further than about 0.003 from the origin
      // (the limit is on the squared length), and Centre stays.
      const Vec3R shift = vdl::math3d::Mat_Vec(cell->Orth_Cr_cel, vdl::math3d::Mat_Vec(m, x[0]));
      for (int k = 0; k < 3; ++k) work.Centre[k] = mol.Centre[k] + shift[k];
    } else if (Dot(x[0], x[0]) > 1.0e-5f) {
      Set_Err_Molecule(
          "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ");
      return;
    }
  }

  const auto n = static_cast<std::size_t>(mol.Atom_Count);
  for (std::size_t i = 3; i < n; ++i) {
    const Vec3I& r = mol.Atom_Links[i];
    bool ok = true;
    // Here a zero link is refused too, since the distance, angle and torsion each need a real
    // atom.
    for (const int32_t k : r) ok = ok && k >= 1 && k <= mol.Atom_Count;
    if (!ok) {
      Set_Err_Molecule("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                       mol.Atom_Label[i]);
      return;
    }
    const auto at = [&](int32_t k) { return x[static_cast<std::size_t>(k - 1)]; };
    Get_Z_From_Cartesian(z[i], x[i], at(r[0]), at(r[1]), at(r[2]));
  }
  work.Coord_Kind = "Z";
  Deliver(work, mol, out);
}

void Spherical_to_ZMatrix(Molecule& mol, Molecule* out, const Cell_Type* cell) {
  static constexpr Chain chain{
      {"Spherical_to_ZMatrix", "S",
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_ZMatrix: No atoms are defined"},
      "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!",
      "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"};
  // The cell may be null; the second step then fails for a molecule in a crystal whose first atom
  // is away from the origin.
  Run_Chain(
      mol, out, chain, [](Molecule& w) { Spherical_to_Cartesian(w); },
      [cell](Molecule& w) { Cartesian_to_Zmatrix(w, nullptr, cell); });
}

void Zmatrix_to_Fractional(Molecule& mol, const Cell_Type& cell, Molecule* out) {
  static constexpr Chain chain{
      {"Zmatrix_to_Fractional", "Z",
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Fractional: No atoms found"},
      "",
      "",
      false};
  // The steps are not tested, so the result is delivered even after an error. A molecule outside a
  // crystal comes out in Cartesian coordinates with the second step's error set; a caller has to
  // look at Err_Molecule before taking the result as fractional.
  Run_Chain(
      mol, out, chain, [](Molecule& w) { Zmatrix_to_Cartesian(w); },
      [&cell](Molecule& w) { Cartesian_to_Fractional(w, cell); });
}

void Spherical_to_Fractional(Molecule& mol, const Cell_Type& cell, Molecule* out) {
  static constexpr Chain chain{
      {"Spherical_to_Fractional", "S",
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Fractional: No atoms are defined"},
      "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!",
      "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!"};
  Run_Chain(
      mol, out, chain, [](Molecule& w) { Spherical_to_Cartesian(w); },
      [&cell](Molecule& w) { Cartesian_to_Fractional(w, cell); });
}

void Zmatrix_to_Spherical(Molecule& mol, Molecule* out) {
  static constexpr Chain chain{
      {"Zmatrix_to_Spherical", "Z",
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Spherical: No atoms found"},
      "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!",
      "Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!"};
  // The first step puts atom 1 at the origin and atom 2 on x, so the spherical coordinates are
  // relative to atom 1: an atom 2 at distance 1.5 has r = 1.5, theta 90 and phi 0.
  Run_Chain(
      mol, out, chain, [](Molecule& w) { Zmatrix_to_Cartesian(w); },
      [](Molecule& w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Spherical(Molecule& mol, const Cell_Type& cell, Molecule* out) {
  static constexpr Chain chain{
      {"Fractional_to_Spherical", "F",
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Spherical: No atoms are defined"},
      "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!",
      "Error in Fractional_to_Spherical: Intermediate procedure fail (II)!"};
  // Outside a crystal, three first atoms that define no frame fail this chain at step one,
  // although the same conversion to Cartesian alone still delivers its result.
  Run_Chain(
      mol, out, chain, [&cell](Molecule& w) { Fractional_to_Cartesian(w, cell); },
      [](Molecule& w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Zmatrix(Molecule& mol, const Cell_Type& cell, Molecule* out) {
  static constexpr Chain chain{
      {"Fractional_to_Zmatrix", "F",
       "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Zmatrix: No atoms are defined"},
      "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!",
      "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"};
  // Both steps get the cell, so a molecule in a crystal may have its first atom away from Centre:
  // the second step moves Centre onto it.
  Run_Chain(
      mol, out, chain, [&cell](Molecule& w) { Fractional_to_Cartesian(w, cell); },
      [&cell](Molecule& w) { Cartesian_to_Zmatrix(w, nullptr, &cell); });
}

}  // namespace vdl::molecules
