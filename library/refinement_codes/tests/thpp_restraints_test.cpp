// DFIX, AFIX and TFIX directives written from cctbx's pair tables of thpp
// (P 1 21/n 1): each restraint stored decodes, through its symmetry codes,
// to the distance, angle or torsion angle that cctbx finds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "test_groups.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace rc = vdl::refinement_codes;
namespace sym = vdl::symmetry;

namespace {

using V3 = std::array<double, 3>;

// What the fixture file supplies. The restraint lines refer to atoms by their 1-based position in
// the atom list, so the order of the atoms must be kept.
struct Fixture {
  // a, b, c, then alpha, beta, gamma in degrees, as Cartesian unpacks them.
  std::array<double, 6> cell{};
  std::string group;
  vdl::atoms::Atom_List atoms;
  std::vector<std::string> dfix, afix, tfix;  // fixture lines, tag cut off
};

// Sorts the lines by their leading tag. Sites are gathered first because the atom list is
// allocated once, with its final size.
Fixture Load() {
  Fixture f;
  std::ifstream in(std::string(QS_TEST_DATA) + "/thpp_restraints.txt");
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot stand in
  // a function that returns a Fixture.
  EXPECT_TRUE(in) << "missing fixture";
  std::vector<std::pair<std::string, vdl::atoms::Vec3R>> sites;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    std::string rest;
    std::getline(s, rest);
    if (tag == "CELL") {
      std::istringstream r(rest);
      for (auto& p : f.cell) r >> p;
    } else if (tag == "GROUP") {
      // The rest of the line still begins with the blank after the tag; the symbol is taken
      // without it. The other tags are read through streams, which skip blanks.
      f.group = rest.substr(1);
    } else if (tag == "A") {
      std::istringstream r(rest);
      std::string label;
      vdl::atoms::Vec3R x{};
      r >> label >> x[0] >> x[1] >> x[2];
      sites.emplace_back(label, x);
    } else if (tag == "D") {
      f.dfix.push_back(rest);
    } else if (tag == "N") {
      f.afix.push_back(rest);
    } else if (tag == "T") {
      f.tfix.push_back(rest);
    }
  }
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(sites.size()), f.atoms);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    f.atoms.Atoms[i].Label = sites[i].first;
    f.atoms.Atoms[i].Coords = sites[i].second;
  }
  return f;
}

// The symmetry code "_n.klm" of an operator text in the group: the operator
// with the same rotation and a translation that differs by a lattice vector.
std::string Code_Of(const std::string& text, const sym::Space_Group& g) {
  // Rotations are compared exactly and translations modulo 1. If the group has the translation
  // (0.5, 0.5, 0.5) and the text gives (-0.5, 0.5, 1.5), the lattice vector is (-1, 0, 1).
  sym::Rot3 r{};
  sym::Vec3R t{};
  sym::Read_Op_String(text, 1, r, &t);
  for (std::size_t n = 0; n < g.Operators.size(); ++n) {
    const auto& op = g.Operators[n];
    if (op.Rotation != r) continue;
    sym::Vec3R lattice{};
    bool whole = true;
    for (std::size_t i = 0; i < 3; ++i) {
      lattice[i] = t[i] - op.Translation[i];
      // The tolerance absorbs float rounding in the difference of two fractions.
      whole = whole && std::fabs(lattice[i] - std::round(lattice[i])) < 1e-5f;
    }
    if (!whole) continue;
    if (n == 0 && lattice == sym::Vec3R{}) return "";
    // Symmetry codes number the operators from 1, the vector from 0.
    return sym::Get_Sym_Code(static_cast<int32_t>(n + 1), lattice);
  }
  // The failure is recorded without stopping, so all the operators that find no match are reported
  // in one run.
  ADD_FAILURE() << "no operator for " << text;
  return "";
}

// Cartesian position of atom n (1-based) moved by its symmetry code.
V3 Cartesian(const Fixture& f, const sym::Space_Group& g, int32_t n, const std::string& code) {
  // The inverse of Code_Of: the code yields the operator number k and the lattice vector t, which
  // is added after the operator has acted.
  int32_t k = 0;
  sym::Vec3R t{};
  sym::Read_Sym_Code(code, k, t);
  const auto moved = sym::Apply_Op(g.Operators[static_cast<std::size_t>(k - 1)],
                                   f.atoms.Atoms[static_cast<std::size_t>(n - 1)].Coords);
  V3 x{};
  for (std::size_t i = 0; i < 3; ++i) x[i] = static_cast<double>(moved[i]) + t[i];
  const double d = M_PI / 180.0;
  const auto [a, b, c, al, be, ga] = f.cell;
  const double cg = std::cos(ga * d), sg = std::sin(ga * d), cb = std::cos(be * d), ca = std::cos(al * d);
  // The volume of a cell with these angles and unit edges. For a monoclinic cell, with alpha =
  // gamma = 90, it reduces to sin(beta).
  const double v = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  // The a axis lies along X and b in the XY plane. With alpha = gamma = 90 the result is (a x + c
  // z cos(beta), b y, c z sin(beta)).
  return {a * x[0] + b * cg * x[1] + c * cb * x[2], b * sg * x[1] + c * (ca - cb * cg) / sg * x[2],
          c * v / sg * x[2]};
}

V3 Minus(const V3& p, const V3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
double Dot(const V3& p, const V3& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
V3 Cross(const V3& p, const V3& q) {
  return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
double Degrees(double r) { return r * 180.0 / M_PI; }

}  // namespace

TEST(Restraints, PairTablesOfThppAgainstCctbx) {
  Fixture f = Load();
  const auto g = refcodes_test::Group(f.group);
  // Turns a 1-based atom number of the fixture into the label that the directives use.
  const auto label = [&](const std::string& n) {
    return f.atoms.Atoms[static_cast<std::size_t>(std::stoi(n) - 1)].Label;
  };
  // The directives, and the fixture's values in their order.
  std::string text;
  // Values are kept in the order of their directives, because stored restraint i is later compared
  // with value i.
  std::vector<double> distances, angles, torsions;
  for (const auto& l : f.dfix) {
    std::istringstream s(l);
    std::string i, j, op;
    double d = 0;
    s >> i >> j >> op >> d;
    // to_string keeps six decimals, an error of at most 5e-7, far below the tolerances used later.
    // The first atom carries no code; only the second is moved.
    text += "dfix " + std::to_string(d) + " 0.01 " + label(i) + " " + label(j) + Code_Of(op, g) + "\n";
    distances.push_back(d);
  }
  for (const auto& l : f.afix) {
    std::istringstream s(l);
    std::string i, j, k, op2, op3;
    double a = 0;
    s >> i >> j >> k >> op2 >> op3 >> a;
    // The apex of the angle is the second atom, and op2 and op3 belong to the second and third.
    text += "afix " + std::to_string(a) + " " + label(i) + " " + label(j) + Code_Of(op2, g) + " " + label(k) +
            Code_Of(op3, g) + "\n";
    angles.push_back(a);
  }
  for (const auto& l : f.tfix) {
    std::istringstream s(l);
    std::string i, j, k, m, op2, op3, op4;
    double t = 0;
    s >> i >> j >> k >> m >> op2 >> op3 >> op4 >> t;
    text += "tfix " + std::to_string(t) + " 1.0 " + label(i) + " " + label(j) + Code_Of(op2, g) + " " +
            label(k) + Code_Of(op3, g) + " " + label(m) + Code_Of(op4, g) + "\n";
    torsions.push_back(t);
  }
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  // The restraint stores are prepared from the same lines before Read_Refinement_Codes enters the
  // restraints.
  rc::Allocate_Restraints(lines);
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, f.atoms, g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  // The loops below index the stores by the fixture's counts, so a mismatch has to end the test
  // here.
  ASSERT_EQ(rc::Distance_Restraints.Count, static_cast<int32_t>(distances.size()));
  ASSERT_EQ(rc::Angle_Restraints.Count, static_cast<int32_t>(angles.size()));
  ASSERT_EQ(rc::Torsion_Restraints.Count, static_cast<int32_t>(torsions.size()));
  int with_codes = 0;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    const auto& r = rc::Distance_Restraints.Items[i];
    with_codes += r.Sym_Code.empty() ? 0 : 1;
    const V3 d = Minus(Cartesian(f, g, r.Atoms[1], r.Sym_Code), Cartesian(f, g, r.Atoms[0], ""));
    EXPECT_NEAR(std::sqrt(Dot(d, d)), distances[i], 1e-4) << "distance " << i + 1;
  }
  for (std::size_t i = 0; i < angles.size(); ++i) {
    const auto& r = rc::Angle_Restraints.Items[i];
    with_codes += r.Sym_Codes[1].empty() ? 0 : 1;
    // Codes are stored from the second atom on, so Sym_Codes[0] goes with Atoms[1] and
    // Sym_Codes[1] with Atoms[2].
    const V3 v = Cartesian(f, g, r.Atoms[1], r.Sym_Codes[0]);
    const V3 p = Minus(Cartesian(f, g, r.Atoms[0], ""), v),
             q = Minus(Cartesian(f, g, r.Atoms[2], r.Sym_Codes[1]), v);
    // Dividing by both lengths leaves the cosine, so the bond lengths do not matter.
    const double a = Degrees(std::acos(Dot(p, q) / std::sqrt(Dot(p, p) * Dot(q, q))));
    EXPECT_NEAR(a, angles[i], 1e-3) << "angle " << i + 1;
    // The target kept with the restraint is checked apart from the geometry: one shows that the
    // number was read, the other that atoms and codes were.
    EXPECT_NEAR(r.Obs, angles[i], 1e-3);
  }
  for (std::size_t i = 0; i < torsions.size(); ++i) {
    const auto& r = rc::Torsion_Restraints.Items[i];
    with_codes += r.Sym_Codes[2].empty() ? 0 : 1;
    const V3 x1 = Cartesian(f, g, r.Atoms[0], ""), x2 = Cartesian(f, g, r.Atoms[1], r.Sym_Codes[0]),
             x3 = Cartesian(f, g, r.Atoms[2], r.Sym_Codes[1]),
             x4 = Cartesian(f, g, r.Atoms[3], r.Sym_Codes[2]);
    // Successive bond vectors along the chain; their direction fixes the sign of the torsion
    // angle.
    const V3 b1 = Minus(x2, x1), b2 = Minus(x3, x2), b3 = Minus(x4, x3);
    // The two arguments are proportional to the sine and cosine of the torsion angle, and the
    // factor |b2| gives them the same scale. Unlike an arc cosine this keeps the sign: a planar
    // cis chain gives 0, a trans chain 180 in size.
    const double t = Degrees(
        std::atan2(std::sqrt(Dot(b2, b2)) * Dot(b1, Cross(b2, b3)), Dot(Cross(b1, b2), Cross(b2, b3))));
    EXPECT_NEAR(t, torsions[i], 1e-3) << "torsion " << i + 1;
    EXPECT_NEAR(r.Obs, torsions[i], 1e-3);
  }
  EXPECT_GT(with_codes, 20);  // operators other than the identity are met
}
