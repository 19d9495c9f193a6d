// Sites: their atoms from one position or given one by one, and the vector
// and permutation representations of a site.
#include <cmath>
#include <string>

#include "modalis/analysis/analysis.hpp"
#include "modalis/analysis/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace modalis::analysis {

namespace {

using detail::Out;
using detail::U;
namespace sym = vdl::symmetry;
constexpr double Two_Pi = 6.283185307179586;

// The rotation acts first and the translation is added to it, both in fractions of the cell axes.
// The result is not folded into the cell, so an image may lie outside 0 to 1.
Vec3R Apply(const Gk_Operator& g, const Vec3R& x) {
  Vec3R y{};
  for (std::size_t i = 0; i < 3; ++i) {
    y[i] = g.translation[i];
    for (std::size_t j = 0; j < 3; ++j) y[i] += static_cast<float>(g.rotation[i][j]) * x[j];
  }
  return y;
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

std::string Fractions(const Vec3R& v) {
  const std::array<float, 3> a{v[0], v[1], v[2]};
  return std::string(vdl::Used(vdl::strings::Vector_To_Fractions_Short(a)));
}

std::string Atom_Label(std::string_view label, int32_t n) {
  return std::string(vdl::Used(label)) + "_" + std::to_string(n);
}

// Positions are compared modulo the lattice named by lattice_letter, so two atoms that differ by
// such a vector count as one.
bool Is_Lattice(const Run& run, const Vec3R& v) { return sym::Is_Lattice_Vector(v, run.opt.lattice_letter); }

// The first atom of the site whose position differs from the image by a
// lattice vector, with that difference; -1 when none does.
int32_t Find_Returning_Vectors(const Run& run, const Site& site, const Vec3R& image, Vec3R& d) {
  // d is overwritten on every pass. After -1 it holds the difference from the last atom and must
  // not be used.
  for (std::size_t i = 0; i < site.atoms.size(); ++i) {
    d = Minus(site.atoms[i].pos, image);
    if (Is_Lattice(run, d)) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

namespace detail {

void Write_Site_Atoms(const Run& run, int unit, int32_t s) {
  Out(unit, "(a,i2)", {"                 X       Y       Z           for site: ", s + 1});
  for (const Atom& a : run.sites[U(s)].atoms)
    Out(unit, "(a,a8,a,3f8.4,2a)",
        {" -> ", vdl::Padded(a.label, 8), ": ", a.pos[0], a.pos[1], a.pos[2], "  : ", a.op_text});
}

void Write_Atom_List(const Run& run, int unit) {
  for (std::size_t s = 0; s < run.sites.size(); ++s) Write_Site_Atoms(run, unit, static_cast<int32_t>(s));
}

}  // namespace detail

// Rebuilds the site's atoms from pos: each orbit operator is applied to it, the image is folded
// into the cell, and it is kept if no stored atom equals it modulo the lattice. The stored atoms
// are numbered from 1 in the order they are found. Returns false, through Fatal, when the orbit
// outgrows Max_Site_Atoms.
bool Set_Site_Orbit(Run& run, std::string_view label, const Vec3R& pos, Site& site) {
  site.atoms.clear();
  Atom first;
  first.pos = pos;
  first.label = Atom_Label(label, 1);
  // With no operators read yet, the first atom still gets the identity's text.
  const std::string s1 = run.ops.empty() ? std::string("x,y,z") : std::string(vdl::Used(run.ops[0].symbol));
  first.op_text = "(" + s1 + ")";
  first.op_xyz = s1;
  site.atoms.push_back(first);
  const auto& centring = run.lg.space_group.Centring_Vectors;
  const std::vector<Gk_Operator>& ops = Orbit_Operators(run);
  // Operator 0 is skipped because the first atom, pos itself, already stands for it. This relies
  // on the list beginning with the identity.
  for (std::size_t m = 1; m < ops.size(); ++m) {
    const Gk_Operator& g = ops[m];
    Vec3R y = Apply(g, pos), L{};
    // Folds y into 0 <= y < 1 while L collects the shift, so that y = image + L throughout. The
    // image (1.4, -0.1, 0.1) has floors 1, -1 and 0, which gives y = (0.4, 0.9, 0.1) and L = (-1,
    // 1, 0).
    for (std::size_t i = 0; i < 3; ++i) {
      float f = std::floor(y[i]);
      y[i] -= f;
      if (y[i] >= 1.0f) {  // a tiny negative value rounds up to 1
        y[i] -= 1.0f;
        // f has to follow y, or L would no longer be the shift between them. For -1e-9 the floor
        // is -1 and y rounds to 1; both end at 0.
        f += 1.0f;
      }
      L[i] -= f;
    }
    if (run.opt.lattice_letter != "P" && centring.size() >= 2) {
      // Entry 0 is passed over as the null vector. The first centring vector that leaves no
      // negative component is subtracted, and L takes the same step. With (1/2, 1/2, 1/2), y =
      // (0.75, 0.5, 0.5) becomes (0.25, 0, 0), while (0.75, 0.5, 0.25) stays.
      for (std::size_t c = 1; c < centring.size(); ++c) {
        const Vec3R t = Minus(y, centring[c]);
        if (t[0] >= 0.0f && t[1] >= 0.0f && t[2] >= 0.0f) {
          y = t;
          L = Minus(L, centring[c]);
          break;
        }
      }
    }
    bool known = false;
    // On a special position several operators give the same atom. The first of them supplies its
    // text and the later ones add nothing, so the list holds the distinct atoms of the orbit.
    for (const Atom& a : site.atoms) known = known || Is_Lattice(run, Minus(y, a.pos));
    if (known) continue;
    if (static_cast<int32_t>(site.atoms.size()) >= Max_Site_Atoms)
      return Fatal(run, " => The site " + std::string(vdl::Used(label)) + " has more than 48 atoms");
    Atom a;
    const std::string sym_text(vdl::Used(g.symbol));
    if (!run.opt.reduce_to_cell) {
      a.op_text = "(" + sym_text + ")";
      // Taking L off again restores the image as the operator gives it, which matches op_xyz with
      // the operator's own translation.
      a.pos = Minus(y, L);
      a.op_xyz = sym::Get_Op_Text(g.rotation, g.translation);
    } else {
      a.op_text = "(" + sym_text + ") + " + Fractions(L);
      a.pos = y;
      // The shift goes into the translation, so that op_xyz applied to the first atom gives the
      // stored position inside the cell.
      const Vec3R t{g.translation[0] + L[0], g.translation[1] + L[1], g.translation[2] + L[2]};
      a.op_xyz = sym::Get_Op_Text(g.rotation, t);
    }
    a.op_xyz = vdl::strings::Remove_Blanks(a.op_xyz);
    a.label = Atom_Label(label, static_cast<int32_t>(site.atoms.size()) + 1);
    site.atoms.push_back(a);
  }
  return true;
}

// Checks atoms given one by one: every one must be the image of the first under some orbit
// operator, up to a lattice vector. On the way it writes into each atom the operator that reaches
// it. A site without atoms passes.
bool Check_Site_Sublattice(Run& run, int32_t s) {
  Site& site = run.sites[U(s)];
  const std::size_t na = site.atoms.size();
  if (na == 0) return true;
  std::vector<bool> found(na, false);
  std::size_t count = 0;
  const Vec3R x1 = site.atoms[0].pos;
  const std::vector<Gk_Operator>& ops = Orbit_Operators(run);
  // Stops as soon as all atoms are reached. An atom keeps the first operator that leads to it, and
  // one operator claims at most one atom.
  for (std::size_t o = 0; o < ops.size() && count < na; ++o) {
    const Gk_Operator& g = ops[o];
    const Vec3R y = Apply(g, x1);
    for (std::size_t j = 0; j < na; ++j) {
      if (found[j]) continue;
      // The given position is image + d, so d is added to the translation below, and op_xyz then
      // leads from the first atom to the position as it was given.
      const Vec3R d = Minus(site.atoms[j].pos, y);
      if (!Is_Lattice(run, d)) continue;
      found[j] = true;
      ++count;
      site.atoms[j].op_text = "(" + std::string(vdl::Used(g.symbol)) + ") + " + Fractions(d);
      const Vec3R t{g.translation[0] + d[0], g.translation[1] + d[1], g.translation[2] + d[2]};
      site.atoms[j].op_xyz = vdl::strings::Remove_Blanks(sym::Get_Op_Text(g.rotation, t));
      break;
    }
  }
  if (count == na) return true;
  (void)records::Write_Record(Listing_Unit, "");
  (void)records::Write_Record(Listing_Unit, "");
  // All atoms that no operator reached are listed, not just the first.
  Out(Listing_Unit, "(a,i2)", {" Fatal error: analysis for site ", s + 1});
  for (std::size_t j = 0; j < na; ++j)
    if (!found[j])
      Out(Listing_Unit, "(a,3f8.4,a,3f8.4,a)",
          {" => The atom at (", site.atoms[j].pos[0], site.atoms[j].pos[1], site.atoms[j].pos[2],
           ") does not belong to the same sublattice as that of (", x1[0], x1[1], x1[2], ")"});
  return Fatal(run, " => The program has finished with errors!", false);
}

// Fills run.rep for site s: for every operator the vector matrix, the permutation of the atoms
// with phases, and both characters. run.rep is overwritten by each call, so it describes the last
// site calculated. The atoms must be closed under run.ops modulo the lattice; otherwise the call
// fails and leaves run.rep partly filled.
bool Calc_Site_Representations(Run& run, int32_t s) {
  const int u = Listing_Unit;
  const Site& site = run.sites[U(s)];
  const std::size_t na = site.atoms.size(), n = run.ops.size();
  Site_Representation& rep = run.rep;
  rep.vec_rep.assign(n, Rot3{});
  rep.char_vec.assign(n, 0.0f);
  rep.char_perm_re.assign(n, 0.0f);
  rep.char_perm_im.assign(n, 0.0f);
  rep.perm_atom.assign(n, std::vector<int32_t>(na, 0));
  rep.ret_vector.assign(n, std::vector<Vec3R>(na, Vec3R{}));
  rep.atom_phase.assign(n, std::vector<float>(na, 0.0f));
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "     ========================== ");
  Out(u, "(a,i2)", {"     CALCULATIONS FOR SITE :", s + 1});
  (void)records::Write_Record(u, "     ========================== ");
  (void)records::Write_Record(u, "");
  const bool lo = run.opt.long_output;
  if (lo) {
    (void)records::Write_Record(u, std::string(80, '='));
    (void)records::Write_Record(u, "       Sym.Op.     Atoms Numbers, phases and returning Vectors");
    (void)records::Write_Record(u, "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
    (void)records::Write_Record(u, std::string(80, '='));
  }
  std::vector<char> sign(na, '+');
  const Vec3R& k = run.opt.kvec;
  for (std::size_t g = 0; g < n; ++g) {
    const Gk_Operator& op = run.ops[g];
    std::string rot_symbol;
    sym::Get_Rotation_Symbol(op.rotation, rot_symbol);
    // Axial vectors take the determinant as an extra factor. For the inversion the rotation has
    // trace -3 and det is -1, so the axial character is 3 and the polar one -3.
    const int32_t h = run.opt.polar_vectors ? 1 : op.det;
    int32_t tr = 0;
    for (std::size_t a = 0; a < 3; ++a) {
      for (std::size_t b = 0; b < 3; ++b) rep.vec_rep[g][a][b] = h * op.rotation[a][b];
      tr += op.rotation[a][a];
    }
    rep.char_vec[g] = static_cast<float>(h * tr);
    for (std::size_t j = 0; j < na; ++j) {
      const Vec3R image = Apply(op, site.atoms[j].pos);
      Vec3R d{};
      const int32_t i = Find_Returning_Vectors(run, site, image, d);
      // An image outside the site (a SUBL block short of some atoms of the
      // orbit) leaves no permutation to take characters from.
      if (i < 0)
        return Fatal(run, " => Site " + std::to_string(s + 1) + ": operator " + std::to_string(g + 1) + " (" +
                              std::string(vdl::Used(op.symbol)) + ") takes atom " + site.atoms[j].label +
                              " to" + records::Formatted_Text("(3f8.4)", {image[0], image[1], image[2]}) +
                              ", which is no atom of the site up to a lattice vector: give every atom of the"
                              " orbit");
      rep.perm_atom[g][j] = i;
      rep.ret_vector[g][j] = d;
      // The phase is in turns, not radians; Two_Pi comes in with the sine and cosine.
      const float ph = k[0] * d[0] + k[1] * d[1] + k[2] * d[2];
      rep.atom_phase[g][j] = ph;
      const double c = std::cos(Two_Pi * static_cast<double>(ph)),
                   sn = std::sin(Two_Pi * static_cast<double>(ph));
      if (run.opt.k_equiv_minus_k) {
        // When k is equivalent to -k, k.d is a multiple of 1/2 and the cosine is 1 or -1. Rounding
        // removes the float error, so the characters are whole numbers: k = (0.5, 0, 0) with d =
        // (-1, 0, 0) gives -1.
        const float x = static_cast<float>(std::lround(c));
        if (x > 0) sign[j] = '+';
        if (x < 0) sign[j] = '-';
        // An atom carried to another one stands off the diagonal of the permutation matrix and
        // adds nothing to its character.
        if (U(i) == j) rep.char_perm_re[g] += x;
      } else if (U(i) == j) {
        rep.char_perm_re[g] += static_cast<float>(c);
        // The matrix element is exp(-2 pi i k.d), hence the minus sign: a phase of 0.25 adds -i.
        rep.char_perm_im[g] += static_cast<float>(-sn);
      }
    }
    // The results for this operator are complete here; the rest of the loop writes the long
    // listing.
    if (!lo) continue;
    std::string vec_text;
    sym::Get_Rotation_Text(rep.vec_rep[g], vec_text);
    Out(u, "(a,a10,a,a30,a,a)",
        {" ", vdl::Padded(op.label, 10), ": ", vdl::Padded(op.symbol, 30), " : ", rot_symbol});
    // Four atoms go on a line. The widths keep the columns in step: 13 characters of heading and
    // 11 of number, or 11 blanks and 13, both end at column 24, and each further atom takes 16.
    for (std::size_t f = 0; f < na; f += 4) {
      const std::size_t l = std::min(na, f + 4);
      std::string atoms = f == 0 ? "       Atoms:" : "           ";
      std::string phase = "       Phase:";
      std::string vec = "      Vector:";
      for (std::size_t j = f; j < l; ++j) {
        const int32_t w = j == f ? (f == 0 ? 11 : 13) : 16;
        atoms += records::Formatted_Text("(i" + std::to_string(w) + ")", {rep.perm_atom[g][j] + 1});
        if (run.opt.k_equiv_minus_k)
          phase += (j == f ? std::string(10, ' ') : std::string(15, ' ')) + sign[j];
        else
          phase += records::Formatted_Text("(f13.4)", {rep.atom_phase[g][j]}) + "   ";
        vec += "    " + records::Formatted_Text("(3f4.1)", {rep.ret_vector[g][j][0], rep.ret_vector[g][j][1],
                                                            rep.ret_vector[g][j][2]});
      }
      (void)records::Write_Record(u, atoms);
      (void)records::Write_Record(u, phase);
      (void)records::Write_Record(u, vec);
    }
    (void)records::Write_Record(u, "      Vector Representation: " + vec_text);
    // The total character is the product of the vector and permutation characters. The vector
    // character is real, so it scales the real and imaginary parts separately.
    if (run.opt.k_equiv_minus_k)
      (void)records::Write_Record(
          u, "      Ch(V): " + detail::Fixed_Or_Wider(rep.char_vec[g], 4, 1) +
                 "  Chr(P): " + detail::Fixed_Or_Wider(rep.char_perm_re[g], 4, 1) +
                 "  Chr(T): " + detail::Fixed_Or_Wider(rep.char_vec[g] * rep.char_perm_re[g], 4, 1));
    else
      (void)records::Write_Record(
          u, "      Ch(V): " + detail::Fixed_Or_Wider(rep.char_vec[g], 6, 3) +
                 " Chr(P): " + detail::Fixed_Or_Wider(rep.char_perm_re[g], 6, 3) +
                 " Chi(P): " + detail::Fixed_Or_Wider(rep.char_perm_im[g], 6, 3) +
                 " Chr(T): " + detail::Fixed_Or_Wider(rep.char_vec[g] * rep.char_perm_re[g], 6, 3) +
                 " Chi(T): " + detail::Fixed_Or_Wider(rep.char_vec[g] * rep.char_perm_im[g], 6, 3));
    (void)records::Write_Record(u, std::string(80, '-'));
  }
  return true;
}

}  // namespace modalis::analysis
