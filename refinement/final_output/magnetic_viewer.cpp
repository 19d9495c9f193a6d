// The magnetic block of the viewer file: lattice, propagation vectors, the
// operators on positions and moments, and the Fourier components of every
// magnetic atom.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/mode_structures.hpp"
#include "qd/final_output/viewer_lines.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/moment_helpers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace qd::final_output {

namespace {

// Width to which Display_Of fits the group text. The atom writers trim trailing blanks before
// output, so the padding does not reach the file.
constexpr std::size_t Work_Length = 132;

// A stored symmetry line as its first word, one blank and the rest without
// blanks ("SYMM  x, y, z" gives "SYMM x,y,z").
std::string Normalised(const std::string& line) {
  // A blank or empty line gives an empty string, and a line of one word comes back without a
  // trailing blank, so callers must not assume that a second word exists.
  const auto b = line.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const std::string s = line.substr(b);
  const auto e = s.find(' ');
  if (e == std::string::npos) return s;
  std::string rest;
  // The part taken here starts with the separating blank itself, which is dropped with the others;
  // the return puts exactly one back. Symmetry_Lines relies on that fixed layout when it reads an
  // operator by column.
  for (char c : s.substr(e))
    if (c != ' ') rest += c;
  return s.substr(0, e) + " " + rest;
}

// The display text of an atom: its comment after "#" up to the first end
// keyword, with the colour rule; ENVELOP instead sets the group text.
std::string Display_Of(const std::string& info, bool poly, std::string& group) {
  // Keywords are searched in the upper-case copy but the text is cut from the padded original, so
  // the two must keep equal positions. This way the result keeps the case the user typed.
  const std::string text = vdl::Padded(info, Info_Length);
  const std::string upper = vdl::strings::Upper_Copy(text);
  // ENVELOP is tested first and wins over any "#" text on the same atom. In all other cases group
  // is left untouched, so a caller that does not clear it carries the last group text on to later
  // atoms.
  if (const auto env = upper.find("ENVELOP"); env != std::string::npos) {
    group = vdl::Fit(text.substr(env), Work_Length);
    return std::string();
  }
  const auto h = upper.find('#');
  const std::size_t start = h == std::string::npos ? 0 : h + 1;
  std::size_t end = Info_Length;
  for (const char* key : {"BOND", "CONN", "POLY"}) {
    // POLY ends the text only when poly is set. The break leaves the whole loop, so POLY has to
    // stay last in the key list.
    if (!poly && key[0] == 'P') break;
    if (const auto at = upper.find(key); at != std::string::npos) {
      end = at;
      break;
    }
  }
  // A keyword standing before the "#" gives an end below the start, for example BOND at 0 and "#"
  // at 10 give end 0 and start 11. The test then yields an empty text instead of a wrapped
  // unsigned length.
  return Colour_Rule(end > start ? text.substr(start, end - start) : std::string());
}

}  // namespace

// Writes the K lines that the SKP lines refer to by number, so their order must stay that of
// Prop_Vectors. A phase without vectors still gets one zero vector, which gives column 1 something
// to point to.
void Vector_Lines(const Phase_Control& pc, int unit) {
  if (pc.Nvk == 0) {
    records::Write_Record(unit, "K     0.00000   0.00000   0.00000");
    return;
  }
  // With the sign flag 'Y' the first half of the vectors is written and the rest left out: Nvk = 4
  // gives two K lines.
  const int32_t n = pc.Nvk_Sign == 'Y' ? pc.Nvk / 2 : pc.Nvk;
  for (int32_t v = 0; v < n; ++v) {
    const Vec3R& k = pc.Prop_Vectors[static_cast<std::size_t>(v)];
    records::Write_Formatted(unit, "(a,3f10.5)", {"K  ", k[0], k[1], k[2]});
  }
}

// Writes the stored operators, then, for a phase with Cen equal to 2 and centric_pass set, the
// same list again combined with the inversion. Without stored lines, or with Isy equal to -2, it
// writes the identity pair alone; in the second case Expanded_Atoms lists the images itself.
void Symmetry_Lines(const Phase_Control& pc, int unit, bool centric_pass) {
  // The count and the array are separate, so the smaller of the two bounds the loops.
  const auto n = static_cast<std::size_t>(
      std::min<int32_t>(pc.N_Sym_Lines, static_cast<int32_t>(pc.Sym_Lines.size())));
  if (n == 0 || pc.Isy == -2) {
    records::Write_Record(unit, "SYMM  x,y,z");
    records::Write_Record(unit, "MSYM  u,v,w,0.0");
    return;
  }
  for (std::size_t l = 0; l < n; ++l) records::Write_Record(unit, Normalised(pc.Sym_Lines[l]));
  if (pc.Cen != 2 || !centric_pass) return;
  for (std::size_t l = 0; l < n; ++l) {
    const std::string line = Normalised(pc.Sym_Lines[l]);
    // Lines other than SYMM, such as the MSYM lines, are repeated unchanged in the second pass: a
    // magnetic moment is an axial vector and inversion does not reverse it.
    if (vdl::strings::Upper_Copy(line.substr(0, 4)) != "SYMM") {
      records::Write_Record(unit, line);
      continue;
    }
    vdl::symmetry::Rot3 r{};
    Vec3R t{};
    // Normalised has left a single blank after the first word, so the operator text begins in
    // column 6, counted from one.
    vdl::symmetry::Read_Op_String(line, 6, r, &t, false);
    // Only the rotation changes sign and the translation stays, which is the operator applied
    // after an inversion through the origin: x,y,z+1/2 becomes -x,-y,-z+1/2.
    for (auto& row : r)
      for (int32_t& x : row) x = -x;
    records::Write_Record(unit, "SYMM " + vdl::symmetry::Get_Op_Text(r, t));
  }
}

namespace {

// The real and imaginary components of atom a along the crystal axes.
void Components(const Phase_Control& pc, const Atom_Params& a, Vec3R& re, Vec3R& im) {
  // Takes value numbers counted from one, as the rest of the code does, and shifts them to the
  // array index.
  const auto v = [&](int32_t c) { return a.Value[static_cast<std::size_t>(c - 1)]; };
  const Mat3R& m = pc.Cell.Orth_Cr_cel;
  const Vec3R& s = pc.Cell.Cell_Lengths;
  // Here values 6 and 7 are the lengths of the real and imaginary parts, and 8 to 10 are three
  // angles in degrees. The vectors u and w are the first two columns of one rotation, scaled by
  // those lengths, so they stay perpendicular. With all angles zero, u is (mr, 0, 0) and w is (0,
  // mi, 0).
  if (pc.Hel == 2) {
    constexpr float d = 3.14159265358979f / 180.0f;
    const float mr = v(6), mi = v(7), chi = v(8) * d, phi = v(9) * d, theta = v(10) * d;
    const Vec3R u{mr * (std::cos(phi) * std::cos(theta) * std::cos(chi) - std::sin(phi) * std::sin(chi)),
                  mr * (std::sin(phi) * std::cos(theta) * std::cos(chi) + std::cos(phi) * std::sin(chi)),
                  -mr * std::sin(theta) * std::cos(chi)};
    const Vec3R w{mi * (-std::cos(phi) * std::cos(theta) * std::sin(chi) - std::sin(phi) * std::cos(chi)),
                  mi * (std::cos(phi) * std::cos(chi) - std::sin(phi) * std::cos(theta) * std::sin(chi)),
                  mi * std::sin(theta) * std::sin(chi)};
    // Each row of the matrix gives one component of the Cartesian vector on a crystal axis, which
    // is then multiplied by the length of that axis.
    for (std::size_t i = 0; i < 3; ++i) {
      re[i] = s[i] * (m[i][0] * u[0] + m[i][1] * u[1] + m[i][2] * u[2]);
      im[i] = s[i] * (m[i][0] * w[0] + m[i][1] * w[1] + m[i][2] * w[2]);
    }
  } else if (pc.Jbt == Jbt_Magnetic_Spherical || pc.Jbt == Jbt_Crystal_Magnetic_Spherical) {
    // Spherical phases store three values for the real part and three for the imaginary part; both
    // go through the same conversion.
    vdl::magnetic::Sph_Moment_To_Vector(v(6), v(7), v(8), m, s, re);
    vdl::magnetic::Sph_Moment_To_Vector(v(9), v(10), v(11), m, s, im);
  } else {
    // In the remaining phases the values are already components along the axes and are copied as
    // they stand.
    re = {v(6), v(7), v(8)};
    im = {v(9), v(10), v(11)};
  }
}

Vec3R Turned(const Mat3R* r, const Vec3R& v) {
  // A null rotation means no turn, so callers can pass style.Rotation without testing it.
  if (r == nullptr) return v;
  Vec3R out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = (*r)[i][0] * v[0] + (*r)[i][1] * v[1] + (*r)[i][2] * v[2];
  return out;
}

// The position of atom k as the block draws it: moved with the domain when
// the style carries a translation.
Vec3R Drawn_Position(int32_t k, const Block_Style& style) {
  const Vec3R x{Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)};
  // The translation decides whether the position moves at all: with a rotation but no translation
  // the atom stays in place, although its moments are still turned by the callers. With a
  // translation the result is the rotated position plus the shift.
  if (style.Translation == nullptr) return x;
  Vec3R r = Turned(style.Rotation, x);
  for (std::size_t i = 0; i < 3; ++i) r[i] += (*style.Translation)[i];
  return r;
}

// Number of the K line an atom belongs to, at least 1. A Vek of -2 gives 2 when the style takes
// absolute values and 1 when it does not; zero gives 1 in both cases.
int32_t Vector_Column(const Atom_Params& a, const Block_Style& style) {
  const int32_t v = style.Abs_Vek ? std::abs(a.Vek) : a.Vek;
  return v > 0 ? v : 1;
}

}  // namespace

// Writes one MATOM and SKP pair for each atom and each operator, with the symmetry already
// applied. The block's own operator list must therefore be the identity alone, or the images would
// be generated twice.
void Expanded_Atoms(int32_t ph, int32_t atom_offset, int unit, const Block_Style& style) {
  const Phase_Control& pc = Phase(ph);
  int32_t offset = 0;
  // The basis functions of all phases are numbered in one sequence, so the sets of the earlier
  // phases are skipped: MagMat values of 2 and -1 before this phase give an offset of 3.
  for (int32_t q = 1; q < ph; ++q) offset += std::abs(Phase(q).MagMat);
  std::string group;
  const int32_t nsym = std::min<int32_t>(pc.Nsym, static_cast<int32_t>(pc.Spg.Operators.size()));
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    if (a.N_t == 0 || a.N_t == 2) continue;
    // Clearing before Display_Of limits a group text to its own atom. When the style lets it
    // persist, the text holds until another atom sets a new one.
    if (!style.Group_Persists) group.clear();
    const std::string display = Display_Of(a.Atom_Info, style.Poly, group);
    // A Mag below 1 selects the first set of the phase, so an offset of 3 with Mag 0 gives set 4.
    const int32_t irrep = offset + std::max(a.Mag, 1);
    // Any domain move is made before the operators of the loop below act on the position, so it is
    // needed once per atom.
    const Vec3R r = Drawn_Position(k, style);
    for (int32_t s = 1; s <= nsym; ++s) {
      const auto& op = pc.Spg.Operators[static_cast<std::size_t>(s - 1)];
      Vec3R x{};
      for (std::size_t i = 0; i < 3; ++i)
        x[i] = static_cast<float>(op.Rotation[i][0]) * r[0] + static_cast<float>(op.Rotation[i][1]) * r[1] +
               static_cast<float>(op.Rotation[i][2]) * r[2] + op.Translation[i];
      Vec3R re{}, im{};
      // The basis functions are tabulated per operator, so these components already belong to
      // image s and are not turned by op. The style's rotation is the only one applied to them.
      Basis_Components(pc, irrep, s, k, re, im);
      re = Turned(style.Rotation, re);
      im = Turned(style.Rotation, im);
      std::string label;
      // Each image gets a label of its own by appending the operator number, counted from 1, with
      // blanks removed: atom Fe1 under operator 3 becomes Fe1_3.
      for (char ch : vdl::Trimmed(a.Atom_Label, vdl::Trim::Trailing) + "_" + std::to_string(s))
        if (ch != ' ') label += ch;
      // Labels are padded to ten characters, while a longer one is kept whole so that the operator
      // number at its end is not cut off.
      records::Write_Formatted(unit, "(a,a,2x,a,2x,3f9.5,a)",
                               {"MATOM ", vdl::Padded(label, std::max<std::size_t>(label.size(), 10)),
                                Magnetic_Element(a.Atom_Type), x[0], x[1], x[2],
                                "  SCALE 1.0 GROUP " + vdl::Trimmed(group, vdl::Trim::Trailing)});
      records::Write_Formatted(
          unit, "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5,a)",
          {"SKP         ", Vector_Column(a, style), style.Expanded_Set_One ? 1 : a.Mag, re[0], re[1], re[2],
           im[0], im[1], im[2], Atom_Value(k, At_MagPh), "  " + vdl::Trimmed(display, vdl::Trim::Trailing)});
    }
  }
}

// Writes the atoms once each and leaves their images to the operators listed earlier in the block.
// With magnetic_only set, atoms whose N_t is not 1 are passed over.
void Plain_Atoms(int32_t ph, int32_t atom_offset, int unit, const Block_Style& style, bool magnetic_only) {
  const Phase_Control& pc = Phase(ph);
  std::string group;
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    if (magnetic_only && a.N_t != 1) continue;
    if (!style.Group_Persists) group.clear();
    const std::string display = Display_Of(a.Atom_Info, style.Poly, group);
    Vec3R re{}, im{};
    // Mode phases supply a single real moment, and im keeps its zero start value.
    if (pc.Jbt == Jbt_Magnetic_Modes)
      re = Mode_Moment(ph, k);
    else
      Components(pc, a, re, im);
    re = Turned(style.Rotation, re);
    im = Turned(style.Rotation, im);
    // An atom whose coordinates differ from those of an earlier one by less than 0.001 in sum
    // writes no MATOM line of its own, only a further SKP line; x of 0.2500 and 0.2503 with equal
    // y and z counts as the same site. Under magnetic_only, earlier atoms that were passed over do
    // not count, since they wrote no MATOM line.
    bool same_site = false;
    for (int32_t j = atom_offset + 1; style.Same_Site && j < k && !same_site; ++j)
      same_site = (!magnetic_only || Atom(j).N_t == 1) &&
                  std::fabs(Atom_Value(j, At_X) - Atom_Value(k, At_X)) +
                          std::fabs(Atom_Value(j, At_Y) - Atom_Value(k, At_Y)) +
                          std::fabs(Atom_Value(j, At_Z) - Atom_Value(k, At_Z)) <
                      0.001f;
    const Vec3R x = Drawn_Position(k, style);
    if (!same_site)
      records::Write_Formatted(
          unit, "(a,a,2x,a,2x,3f9.5,a)",
          {"MATOM ", vdl::Padded(a.Atom_Label, Label_Length), Magnetic_Element(a.Atom_Type), x[0], x[1], x[2],
           "  SCALE 1.0 GROUP " + vdl::Trimmed(group, vdl::Trim::Trailing)});
    records::Write_Formatted(
        unit, "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5,a)",
        {"SKP         ", Vector_Column(a, style), a.Mag, re[0], re[1], re[2], im[0], im[1], im[2],
         Atom_Value(k, At_MagPh), "  " + vdl::Trimmed(display, vdl::Trim::Trailing)});
  }
}

namespace {

// The block's first lines: lattice and propagation vectors.
void Block_Start(const Phase_Control& pc, int unit) {
  // Opens the brace that the caller must close after writing its atoms. Operators have to follow
  // these lines and precede the atoms.
  records::Write_Record(unit, " ");
  records::Write_Record(unit, "{");
  records::Write_Record(unit, pc.Shubnikov_Phase
                                  ? std::string("LATTICE  P")
                                  : "LATTICE " + vdl::symmetry::Symbol_Lattice_Letter(pc.Spg_Symbol));
  Vector_Lines(pc, unit);
}

// The user-model variant: one cone per atom, oriented for the whole phase
// by the angles of its first atom.
void User_Model_Block(int32_t ph, int32_t atom_offset, int unit, bool poly) {
  const Phase_Control& pc = Phase(ph);
  // With Irf equal to 0 a zero vector is written first, which makes the phase's own vector number
  // 2. The SKP lines below use that numbering, so both places must change together.
  const bool zero_vector = Phase_Pat(ph, 1).Irf == 0;
  if (zero_vector) records::Write_Record(unit, "K     0.00000   0.00000   0.00000");
  const Vec3R& k = pc.Prop_Vectors[0];
  records::Write_Formatted(unit, "(a,3f10.5)", {"K  ", k[0], k[1], k[2]});
  records::Write_Record(unit, "SYMM  x,y,z");
  records::Write_Record(unit, "MSYM  u,v,w,0.0");
  constexpr float d = 3.14159265358979f / 180.0f;
  // The local names are crossed with the field names: theta holds the turn about z and phi the
  // tilt away from z, and the vectors below are built to match. Without atoms both angles are
  // zero.
  const float theta = pc.Nat > 0 ? Atom_Value(atom_offset + 1, At_Cone_Phi) * d : 0.0f;
  const float phi = pc.Nat > 0 ? Atom_Value(atom_offset + 1, At_Cone_Theta) * d : 0.0f;
  const Vec3R& s = pc.Cell.Cell_Lengths;
  const Mat3R& m = pc.Cell.Orth_Cr_cel;
  // Before the scaling by the cell lengths these are three perpendicular unit vectors. The third
  // is the cone axis and the first two span the plane in which the moment turns. With both angles
  // zero they lie along x, y and z.
  const std::array<Vec3R, 3> e{Vec3R{std::cos(theta) * std::cos(phi) * s[0],
                                     std::sin(theta) * std::cos(phi) * s[1], -std::sin(phi) * s[2]},
                               Vec3R{-std::sin(theta) * s[0], std::cos(theta) * s[1], 0.0f},
                               Vec3R{std::cos(theta) * std::sin(phi) * s[0],
                                     std::sin(theta) * std::sin(phi) * s[1], std::cos(phi) * s[2]}};
  auto along = [&](const Vec3R& u, float f) {
    Vec3R r{};
    for (std::size_t i = 0; i < 3; ++i) r[i] = f * (m[i][0] * u[0] + m[i][1] * u[1] + m[i][2] * u[2]);
    return r;
  };
  // The group text is not cleared between atoms here, so one ENVELOP text serves the following
  // atoms until another replaces it.
  std::string group;
  for (int32_t j = atom_offset + 1; j <= atom_offset + pc.Nat; ++j) {
    const Atom_Params& a = Atom(j);
    const std::string display = Display_Of(a.Atom_Info, poly, group);
    // The angle psi splits the moment: amp*sin(psi) turns in the plane of the first two vectors
    // and amp*cos(psi) stays along the axis. At 90 degrees nothing is left on the axis, and at 0
    // all of it lies there.
    const float amp = Atom_Value(j, At_Mom), psi = Atom_Value(j, At_Phic) * d;
    const Vec3R ra = along(e[0], amp * std::sin(psi)), rb = along(e[1], amp * std::sin(psi)),
                rc = along(e[2], amp * std::cos(psi));
    // The phase is the scalar product of vector and position plus the two stored phases. For k =
    // (0, 0, 0.25) and z = 0.5 the product contributes 0.125.
    const float phase = Atom_Value(j, At_X) * k[0] + Atom_Value(j, At_Y) * k[1] + Atom_Value(j, At_Z) * k[2] +
                        Atom_Value(j, At_Mom_Phase) + Atom_Value(j, At_MagPh);
    records::Write_Formatted(
        unit, "(a,a,2x,a,2x,3f9.5,a)",
        {"MATOM ", vdl::Padded(a.Atom_Label, Label_Length), Magnetic_Element(a.Atom_Type),
         Atom_Value(j, At_X), Atom_Value(j, At_Y), Atom_Value(j, At_Z),
         "  SCALE 1.0 GROUP " + vdl::Trimmed(group, vdl::Trim::Trailing)});
    const char* skp = "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5,a)";
    // With the extra zero vector, the constant part along the axis goes to vector 1 and the
    // turning part, with its phase, to vector 2. Otherwise only the turning part is written, on
    // vector 1. The display text goes on the first SKP line of the atom.
    if (zero_vector) {
      records::Write_Formatted(unit, skp,
                               {"SKP         ", 1, 1, rc[0], rc[1], rc[2], 0.0f, 0.0f, 0.0f, 0.0f,
                                "  " + vdl::Trimmed(display, vdl::Trim::Trailing)});
      records::Write_Formatted(unit, "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5)",
                               {"SKP         ", 2, 1, ra[0], ra[1], ra[2], rb[0], rb[1], rb[2], phase});
    } else {
      records::Write_Formatted(unit, skp,
                               {"SKP         ", 1, 1, ra[0], ra[1], ra[2], rb[0], rb[1], rb[2], phase,
                                "  " + vdl::Trimmed(display, vdl::Trim::Trailing)});
    }
  }
}

}  // namespace

// Sums coefficient times basis function for atom k under operator op. The outputs are cleared
// first, so nothing the caller left in them is added.
void Basis_Components(const Phase_Control& pc, int32_t irrep, int32_t op, int32_t k, Vec3R& re, Vec3R& im) {
  re = {};
  im = {};
  const int32_t nbas = std::min(pc.N_Bas, Max_Atom_Coefficients);
  for (int32_t j = 1; j <= nbas; ++j) {
    // The first six coefficients are values 6 to 11 and the later ones start at 13: j = 6 reads
    // value 11 and j = 7 reads value 13. Value 12 is stepped over.
    const float c = Atom_Value(k, j <= 6 ? 5 + j : 6 + j);
    const std::size_t b = Basis_Index(irrep, j, op);
    // An index beyond the end of a table gives a zero vector, so a missing basis function adds
    // nothing.
    const Vec3R br = b < Basr.size() ? Basr[b] : Vec3R{};
    const Vec3R bi = b < Basi.size() ? Basi[b] : Vec3R{};
    const bool imaginary = pc.Ri_Indicator[static_cast<std::size_t>(j - 1)] == 1;
    // For an imaginary coefficient i*c, the product with br + i*bi is -c*bi + i*c*br, hence the
    // exchange of parts and the minus sign.
    for (std::size_t i = 0; i < 3; ++i) {
      re[i] += imaginary ? -c * bi[i] : c * br[i];
      im[i] += imaginary ? c * br[i] : c * bi[i];
    }
  }
}

// The element field of a magnetic species: its form-factor name without
// the leading letter, a digit in second place clearing the rest, then
// first letter upper case and second lower case (MFE3 gives Fe).
std::string Magnetic_Element(const std::string& species) {
  // The result is always four characters wide, with trailing blanks, even for a short or empty
  // name.
  std::string e = vdl::Padded(vdl::Padded(species, 4).substr(1, 2), 4);
  // One-letter elements have their charge in second place: MV3 first gives "V3" and then "V"
  // followed by blanks. The cast matters because the character functions are undefined for
  // negative char values.
  if (std::isdigit(static_cast<unsigned char>(e[1])) != 0) e.replace(1, 3, "   ");
  e[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(e[0])));
  e[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
  return e;
}

void Write_Magnetic_Block(int32_t ph, int32_t atom_offset, int unit, int32_t mode) {
  const Phase_Control& pc = Phase(ph);
  const bool poly = mode > 0;
  // User-model phases leave before Block_Start because User_Model_Block writes its own vectors and
  // operators.
  if (std::abs(pc.Jbt) == Abs_Jbt_User_Magnetic) {
    records::Write_Record(unit, " ");
    records::Write_Record(unit, "{");
    records::Write_Record(unit, "LATTICE " + vdl::symmetry::Symbol_Lattice_Letter(pc.Spg_Symbol));
    User_Model_Block(ph, atom_offset, unit, poly);
    records::Write_Record(unit, "}");
    return;
  }
  Block_Start(pc, unit);
  Symmetry_Lines(pc, unit, true);
  Block_Style style;
  style.Poly = poly;
  // Symmetry_Lines has written just the identity for this case, so the atoms have to be listed
  // with all their images.
  if (pc.Isy == -2) {
    Expanded_Atoms(ph, atom_offset, unit, style);
    records::Write_Record(unit, "}");
    return;
  }
  Plain_Atoms(ph, atom_offset, unit, style, false);
  records::Write_Record(unit, "}");
}

// Writes the crystal part first (symmetry, cell, atoms, bonds) and then the magnetic block in
// braces to the same unit. All atoms of the phase appear in the crystal part; for phases drawn by
// Plain_Atoms the block holds those with N_t equal to 1.
void Write_Combined_Qst(int32_t ph, int32_t atom_offset, int unit) {
  const Phase_Control& pc = Phase(ph);
  records::Write_Record(unit, "!   FILE for QD_Studio: generated automatically by Quandrel ");
  records::Write_Record(unit, "!Title: " + vdl::Trimmed(pc.Phase_Name, vdl::Trim::Trailing));
  const auto stored = static_cast<std::size_t>(
      std::min<int32_t>(pc.N_Sym_Lines, static_cast<int32_t>(pc.Sym_Lines.size())));
  if (pc.Isy == -1) {
    for (std::size_t l = 0; l < stored; ++l) {
      const std::string& line = pc.Sym_Lines[l];
      // Generators act on positions, so the moment lines are left out. From the others the first
      // word is replaced: "SYMM x,y,z" becomes "GENR x,y,z".
      if (line.find("MSYM") != std::string::npos) continue;
      const std::string n = Normalised(line);
      const auto b = n.find(' ');
      records::Write_Record(unit, "GENR " + (b == std::string::npos ? std::string() : n.substr(b + 1)));
    }
    if (pc.Cen == 2) records::Write_Record(unit, "GENR -x,-y,-z");
    // The stored operators do not carry the lattice centring, so its translations are added as
    // generators. A letter not listed here, such as P, needs none.
    switch (vdl::symmetry::Symbol_Lattice_Letter(pc.Spg_Symbol)[0]) {
      case 'A': records::Write_Record(unit, "GENR x,y+1/2,z+1/2"); break;
      case 'B': records::Write_Record(unit, "GENR x+1/2,y,z+1/2"); break;
      case 'C': records::Write_Record(unit, "GENR x+1/2,y+1/2,z"); break;
      case 'I': records::Write_Record(unit, "GENR x+1/2,y+1/2,z+1/2"); break;
      case 'R':
        records::Write_Record(unit, "GENR x+2/3,y+1/3,z+1/3");
        records::Write_Record(unit, "GENR x+1/3 ,y+2/3,z+2/3");
        break;
      // Two translations are enough for F: their sum is (1, 1/2, 1/2), which is the third one,
      // y+1/2 and z+1/2, after removing a whole cell.
      case 'F':
        records::Write_Record(unit, "GENR x+1/2,y+1/2,z");
        records::Write_Record(unit, "GENR x+1/2,y,z+1/2");
        break;
      default: break;
    }
  } else if (pc.Isy == 2) {
    records::Write_Record(unit, "!Symmetry Operators of the Shubnikov Group: " +
                                    vdl::Trimmed(pc.Mag_Spg.BNS_Symbol, vdl::Trim::Trailing));
    for (const std::string& t : pc.Spg.Operator_Texts)
      records::Write_Record(unit, "SYMM  " + vdl::Trimmed(t, vdl::Trim::Trailing));
  } else {
    records::Write_Record(unit, "SPACEG " + detail::File_Group_Symbol(pc.Spg_Symbol, pc.Shubnikov_Phase));
  }
  Cell_View_Lines(pc, unit, true);
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    const Vec3R x = pc.Jbt == Jbt_Magnetic_Modes
                        ? Mode_Position(ph, k)
                        : Vec3R{Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)};
    Atom_Line(a, a.N_t == 1 ? Magnetic_Element(a.Atom_Type) : Crystal_Element(a.Atom_Type), x[0], x[1], x[2],
              unit);
  }
  Bond_Lines(atom_offset, pc.Nat, unit);

  Block_Start(pc, unit);
  // The operators without their inversion images, each with its
  // time-reversal sign; the sign of the inversion follows the last.
  const bool centric = pc.Spg.Centrosymmetry_Code == 2;
  const auto listed = static_cast<int32_t>(std::min(pc.Spg.Operators.size(), pc.Spg.Operator_Texts.size()));
  // Keeping m below Max_Time_Rev leaves room for the inversion's sign at Time_Rev[m]. In a centric
  // group m is at most half the list, so that m + i stays inside it: with 8 operators m is at most
  // 4 and the last index used is 7.
  const int32_t m = std::min({pc.Nsym, Max_Time_Rev - 1, centric ? listed / 2 : listed});
  // The sources are tried in order: the magnetic group's own texts, the stored lines, the
  // time-reversal signs, and at last the identity.
  if (pc.Isy == 2) {
    const auto n = std::min(pc.Mag_Spg.Sym_Op_Texts.size(), pc.Mag_Spg.Mag_Op_Texts.size());
    for (std::size_t i = 0; i < n; ++i) {
      records::Write_Record(unit, "SYMM  " + vdl::Trimmed(pc.Mag_Spg.Sym_Op_Texts[i], vdl::Trim::Trailing));
      records::Write_Record(
          unit, "MSYM  " + vdl::Trimmed(pc.Mag_Spg.Mag_Op_Texts[i], vdl::Trim::Trailing) + ",0.0");
    }
  } else if (stored > 0 && pc.Isy != -2) {
    Symmetry_Lines(pc, unit, true);
  } else if (pc.Time_Rev[0] == 1 && m > 0) {
    // Writes one operator and its moment counterpart; op counts from zero, and sign is the time
    // reversal applied to the moment.
    auto pair = [&](int32_t op, int32_t sign) {
      const auto i = static_cast<std::size_t>(op);
      records::Write_Record(unit, "SYMM " + vdl::Trimmed(pc.Spg.Operator_Texts[i], vdl::Trim::Trailing));
      records::Write_Record(unit,
                            "MSYM " +
                                vdl::Trimmed(vdl::magnetic::Get_Moment_Symop_Text(pc.Spg.Operators[i], sign),
                                             vdl::Trim::Trailing) +
                                ",0.0");
    };
    for (int32_t i = 0; i < m; ++i) pair(i, pc.Time_Rev[static_cast<std::size_t>(i)]);
    // The second half of the list is taken as the inversion images in the same order as the first
    // half. The sign of an image is the product of both signs, so -1 for the inversion and -1 for
    // the operator give 1.
    if (centric)
      for (int32_t i = 0; i < m; ++i)
        pair(m + i, pc.Time_Rev[static_cast<std::size_t>(m)] * pc.Time_Rev[static_cast<std::size_t>(i)]);
  } else {
    records::Write_Record(unit, "SYMM  x,y,z");
    records::Write_Record(unit, "MSYM  u,v,w,0.0");
  }
  Block_Style style;
  style.Poly = pc.Isy == -2;
  if (pc.Isy == -2)
    Expanded_Atoms(ph, atom_offset, unit, style);
  else
    Plain_Atoms(ph, atom_offset, unit, style, true);
  records::Write_Record(unit, "}");
}

}  // namespace qd::final_output
