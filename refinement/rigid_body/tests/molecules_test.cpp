// Z-matrix molecules: placement of a hand-made chain checked by the
// IUPAC dihedral of the placed atoms (the suite's torsion has the opposite
// sign) and read back into its Z-matrix; torsions above 180 degrees; the
// reference checks; the placement in a cell.
#include "qd/rigid_body/molecules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"

namespace {

namespace rb = qd::rigid_body;
using V3 = rb::V3;

double Iupac_Dihedral(const V3& p1, const V3& p2, const V3& p3, const V3& p4) {
  const auto sub = [](const V3& a, const V3& b) {
    return std::array<double, 3>{double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
  };
  const auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                 a[0] * b[1] - a[1] * b[0]};
  };
  const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const auto b1 = sub(p2, p1), b2 = sub(p3, p2), b3 = sub(p4, p3);
  // Blondel and Karplus: atan2(|b2| b1.(b2 x b3), (b1 x b2).(b2 x b3)).
  const double nb2 = std::sqrt(dot(b2, b2));
  return std::atan2(nb2 * dot(b1, cross(b2, b3)), dot(cross(b1, b2), cross(b2, b3))) * 180.0 /
         3.141592653589793;
}

// A chain of seven atoms; torsions on both sides of 180 degrees.
rb::Molecule_RB Chain() {
  rb::Molecule_RB m;
  rb::Init_Molecule_RB(m, 7);
  m.Type = "ZISO";
  const std::array<V3, 7> z = {V3{0, 0, 0},
                               V3{1.53f, 0, 0},
                               V3{1.52f, 111.0f, 0},
                               V3{1.47f, 109.5f, 186.0f},
                               V3{1.33f, 121.0f, 354.9f},
                               V3{1.24f, 118.0f, 185.0f},
                               V3{1.09f, 107.0f, -62.5f}};
  const std::array<std::array<int32_t, 3>, 7> c = {
      std::array<int32_t, 3>{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}, {5, 4, 3}, {5, 4, 6}};
  for (std::size_t i = 0; i < 7; ++i) {
    m.Coords[i] = z[i];
    m.Conn[i] = c[i];
  }
  return m;
}

TEST(Molecules, ZmatrixPlacesTheChainAndReadsItBack) {
  const rb::Molecule_RB z = Chain();
  rb::Molecule_RB m = z;
  ASSERT_EQ(rb::Check_Zmatrix_References(m), 0);
  rb::Zmatrix_to_Cartesian_RB(m);
  EXPECT_EQ(m.Type, "CISO");
  for (std::size_t k = 3; k < 7; ++k) {
    const auto& c = m.Conn[k];
    const V3& p = m.Coords[k];
    const V3 &a = m.Coords[static_cast<std::size_t>(c[0] - 1)],
             &b = m.Coords[static_cast<std::size_t>(c[1] - 1)],
             &d = m.Coords[static_cast<std::size_t>(c[2] - 1)];
    const float t = rb::Reduced_Torsion(z.Coords[k][2]);
    EXPECT_NEAR(Iupac_Dihedral(p, a, b, d), -t, 1e-3) << k;
    const V3 back = rb::Get_Zmatrix_Coords(p, a, b, d);
    EXPECT_NEAR(back[0], z.Coords[k][0], 1e-5) << k;
    EXPECT_NEAR(back[1], z.Coords[k][1], 1e-3) << k;
    EXPECT_NEAR(back[2], t, 2e-3) << k;
  }
  // Atom 3 bonded to atom 2 (N1 = 2) lies at the bond angle from the 2-1 bond.
  EXPECT_EQ((m.Conn[2]), (std::array<int32_t, 3>{2, 1, 0}));
}

TEST(Molecules, TorsionsAreTakenInTheHalfOpenTurn) {
  for (const auto& [in, out] :
       {std::pair{300.0f, -60.0f}, std::pair{-180.0f, 180.0f}, std::pair{540.0f, 180.0f},
        std::pair{186.0f, -174.0f}, std::pair{-62.5f, -62.5f}})
    EXPECT_NEAR(rb::Reduced_Torsion(in), out, 1e-4) << in;
  rb::Molecule_RB a = Chain(), b = Chain();
  a.Coords[3][2] = 300.0f;
  b.Coords[3][2] = -60.0f;
  rb::Zmatrix_to_Cartesian_RB(a);
  rb::Zmatrix_to_Cartesian_RB(b);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.Coords[3][k], b.Coords[3][k], 1e-5);
}

TEST(Molecules, ReferencesMustBeEarlierDistinctAtoms) {
  struct Case {
    std::size_t atom;
    std::array<int32_t, 3> conn;
    int32_t bad;
  };
  for (const Case& c : {Case{3, {4, 3, 2}, 4}, Case{3, {3, 0, 2}, 4}, Case{3, {3, 3, 2}, 4},
                        Case{6, {5, 4, 7}, 7}, Case{2, {3, 0, 0}, 3}, Case{1, {1, 0, 0}, 0}}) {
    rb::Molecule_RB m = Chain();
    m.Conn[c.atom] = c.conn;
    EXPECT_EQ(rb::Check_Zmatrix_References(m), c.bad) << c.atom;
  }
}

// In the crystal: the centre plus the rotated frame; one atom lies at the
// centre, the second along the rotated x axis.
TEST(Molecules, FractionalPositionsAreCentrePlusRotatedFrame) {
  rb::Molecule_RB m = Chain();
  m.Centre = {0.25f, 0.5f, 0.125f};
  rb::Group g;
  g.Theta = 0.4f;
  g.Phi = -0.9f;
  g.Chi = 1.3f;
  rb::Set_Group_Matrices(g);
  m.Euler = g.M_Rot;
  rb::Zmatrix_to_Cartesian_RB(m);
  const rb::M3 orth{{{0.1f, 0.0f, 0.0f}, {0.0f, 0.125f, 0.0f}, {0.0f, 0.0f, 0.2f}}};
  rb::Molecule_RB f = m;
  rb::Cartesian_to_Fractional_RB(f, orth);
  EXPECT_TRUE(f.In_Xtal);
  EXPECT_EQ(f.Type[0], 'F');
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(f.Coords[0][k], m.Centre[k]);
  const float d = 1.53f;
  const std::array<float, 3> scale = {0.1f, 0.125f, 0.2f};
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(f.Coords[1][k], m.Centre[k] + scale[k] * d * g.M_Rot[k][0], 1e-6);
}

}  // namespace

namespace {

// A Cartesian molecule (atom 1 off the frame origin) turned into a
// Z-matrix and placed again: every atom where it was in the crystal.
TEST(Molecules, CartesianToZmatrixAndBackKeepsTheAtoms) {
  rb::Molecule_RB m = Chain();
  rb::Zmatrix_to_Cartesian_RB(m);
  for (rb::V3& v : m.Coords) v = {v[1] + 0.7f, -v[0] + 0.2f, v[2] - 0.4f};  // another frame
  rb::Group g;
  g.Theta = 1.1f;
  g.Phi = 0.35f;
  g.Chi = -0.8f;
  rb::Set_Group_Matrices(g);
  m.Euler = g.M_Rot;
  m.Centre = {0.3f, 0.6f, 0.2f};
  m.Is_Connect = false;
  const rb::M3 orth{{{0.11f, 0.02f, 0.0f}, {0.0f, 0.13f, 0.01f}, {0.0f, 0.0f, 0.09f}}};
  rb::Molecule_RB ref = m;
  rb::Cartesian_to_Fractional_RB(ref, orth);
  rb::Cartesian_to_Zmatrix_RB(m, orth, 0.6f, 1.7f);
  ASSERT_FALSE(rb::RB_Err) << rb::RB_Err_Mess;
  EXPECT_EQ(m.Type[0], 'Z');
  EXPECT_EQ(m.Conn[3], (std::array<int32_t, 3>{3, 2, 1}));
  rb::Zmatrix_to_Cartesian_RB(m);
  rb::Cartesian_to_Fractional_RB(m, orth);
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(m.Coords[i][k], ref.Coords[i][k], 2e-5) << i;
  // Too few atoms leave the molecule as it was, with the error set.
  rb::Molecule_RB two;
  rb::Init_Molecule_RB(two, 2);
  rb::Cartesian_to_Zmatrix_RB(two, orth);
  EXPECT_TRUE(rb::RB_Err);
}

// Bonds by distance: two atoms labelled H are never bonded, H1 and H2 are;
// an atom without an earlier bonded atom refers to atom 1.
TEST(Molecules, ConnectivityFollowsTheBonds) {
  rb::Molecule_RB m;
  rb::Init_Molecule_RB(m, 4);
  m.Labels = {"C1", "H", "H", "C2"};
  m.Coords = {V3{0, 0, 0}, V3{1.0f, 0, 0}, V3{1.0f, 1.0f, 0}, V3{5.0f, 0, 0}};
  rb::Connectivity_RB(m);
  EXPECT_FALSE(rb::RB_Err);
  EXPECT_EQ(m.Conn[2][0], 1);  // H(3) nearest bonded earlier atom is C1, not H(2)
  EXPECT_EQ(m.Conn[3][0], 1);  // C2 bonded to nothing before it
  m.Labels = {"C1", "H1", "H2", "C2"};
  rb::Connectivity_RB(m);
  EXPECT_EQ(m.Conn[2][0], 2);
}

// The derivatives of the placed chain over every distance, bond angle and
// torsion (radians) against central differences of the placement.
TEST(Molecules, PositionDerivativesMatchCentralDifferences) {
  const rb::Molecule_RB m = Chain();
  const std::vector<V3> d = rb::Zmatrix_Position_Derivs(m);
  const std::size_t n = 7;
  ASSERT_EQ(d.size(), n * n * 3);
  const auto placed = [&](std::size_t j, std::size_t c, double step) {
    rb::Molecule_RB p = m;
    p.Coords[j][c] += static_cast<float>(c == 0 ? step : step * 57.29577951308232);
    rb::Zmatrix_to_Cartesian_RB(p);
    return p.Coords;
  };
  for (std::size_t j = 1; j < n; ++j)
    for (std::size_t c = 0; c < 3; ++c) {
      const double h = 1e-2;
      const std::vector<V3> up = placed(j, c, h), down = placed(j, c, -h);
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < 3; ++i)
          EXPECT_NEAR(d[(k * n + j) * 3 + c][i], (up[k][i] - down[k][i]) / (2.0 * h), 2e-3)
              << "atom " << k + 1 << " coordinate " << c << " of atom " << j + 1 << " axis " << i;
    }
}

// The listing of a Z-matrix molecule with all three tensors and of a
// Cartesian one (lower-case letter) with an atom of type ZE that the
// geometrical centre leaves out of its sum but counts, line for line.
TEST(Molecules, ListingLayout) {
  rb::Molecule_RB z;
  rb::Init_Molecule_RB(z, 2);
  z.Name = "Chain of two  ";
  z.Type = "ZTLS";
  z.Centre = {0.25f, -0.5f, 0.125f};
  z.Orient = {30.0f, 45.5f, -120.0f};
  z.T = {0.01f, 0.02f, 0.03f, 0.001f, -0.002f, 0.003f};
  z.L = {1.5f, 2.5f, 3.5f, 0.1f, 0.2f, -0.3f};
  z.S = {{{0.11f, 0.12f, 0.13f}, {0.21f, 0.22f, 0.23f}, {0.31f, 0.32f, 0.33f}}};
  z.Labels = {"C1", "O12345"};
  z.Types = {"C", "O-2"};
  z.Coords = {V3{0, 0, 0}, V3{1.43f, 0, 0}};
  z.Conn = {{0, 0, 0}, {1, 0, 0}};
  z.Biso = {1.2f, 2.25f};
  z.Occ = {1.0f, 0.5f};
  z.Euler = {{{1, 0, 0}, {0, 0.6f, -0.8f}, {0, 0.8f, 0.6f}}};
  rb::Molecule_RB c = z;
  c.Name = "Cartesian";
  c.Type = "c";
  c.Types = {"ZE", "N"};
  c.Coords = {V3{9.0f, 9.0f, 9.0f}, V3{1.0f, 2.0f, -3.0f}};
  const std::string path = fixture::Scratch_Dir() + "/molecule.lst";
  ASSERT_EQ(records::Open(41, path), records::Ok);
  rb::Write_Molecule_Info_RB(z, 41);
  rb::Write_Molecule_Info_RB(c, 41);
  records::Close(41);
  std::ifstream got(path), want(QS_TEST_DATA "/molecule_listing.txt");
  ASSERT_TRUE(want.good());
  std::string g, w;
  int line = 0;
  while (std::getline(want, w)) {
    ++line;
    ASSERT_TRUE(std::getline(got, g)) << "line " << line;
    EXPECT_EQ(g, w) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, g)) << "extra line " << g;
}

// The cimetidine molecule of a published example: its Z-matrix and its
// Cartesian heavy atoms.
struct Cimetidine {
  rb::Molecule_RB z, cart;
  std::array<double, 6> cell{};
};

Cimetidine Read_Cimetidine() {
  Cimetidine c;
  std::ifstream in(QS_TEST_DATA "/cimetidine.txt");
  std::vector<std::string> labels, types;
  std::vector<V3> zc, xyz;
  std::vector<std::array<int32_t, 3>> conn;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "cell") {
      for (double& v : c.cell) is >> v;
    } else if (tag == "zatom") {
      std::string label, type;
      std::array<int32_t, 3> r{};
      V3 v{};
      is >> label >> type >> r[0] >> v[0] >> r[1] >> v[1] >> r[2] >> v[2];
      labels.push_back(label);
      types.push_back(type);
      conn.push_back(r);
      zc.push_back(v);
    } else if (tag == "pdb") {
      std::string label;
      V3 v{};
      is >> label >> v[0] >> v[1] >> v[2];
      xyz.push_back(v);
    }
  }
  const int32_t n = static_cast<int32_t>(zc.size());
  rb::Init_Molecule_RB(c.z, n);
  c.z.Type = "ZISO";
  c.z.Labels = labels;
  c.z.Types = types;
  c.z.Coords = zc;
  c.z.Conn = conn;
  c.z.Euler = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  c.cart = c.z;
  c.cart.Type = "CISO";
  c.cart.Coords = xyz;
  c.cart.Is_Connect = false;
  return c;
}

using D33 = std::array<std::array<double, 3>, 3>;

// The orthogonal matrix nearest to h (its polar factor, by Newton's
// iteration X = (X + X^-t) / 2).
D33 Polar_Factor(D33 x) {
  for (int it = 0; it < 60; ++it) {
    D33 cof{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        cof[i][j] = x[(i + 1) % 3][(j + 1) % 3] * x[(i + 2) % 3][(j + 2) % 3] -
                    x[(i + 1) % 3][(j + 2) % 3] * x[(i + 2) % 3][(j + 1) % 3];
    const double det = x[0][0] * cof[0][0] + x[0][1] * cof[0][1] + x[0][2] * cof[0][2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) x[i][j] = 0.5 * (x[i][j] + cof[i][j] / det);  // X^-t = cof / det
  }
  return x;
}

// The best fit of p onto q by an orthogonal map about their centroids:
// the r.m.s. distance left and whether the map keeps the hand (a proper
// rotation) or mirrors.
std::pair<double, bool> Fit(const std::vector<V3>& p, const std::vector<V3>& q) {
  const std::size_t n = p.size();
  std::array<double, 3> cp{}, cq{};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      cp[k] += p[i][k] / static_cast<double>(n);
      cq[k] += q[i][k] / static_cast<double>(n);
    }
  D33 h{};  // sum of (q - cq)(p - cp)^t: the map R maximising sum q.(R p)
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = 0; b < 3; ++b) h[a][b] += (q[i][a] - cq[a]) * (p[i][b] - cp[b]);
  const D33 r = Polar_Factor(h);
  const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                     r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                     r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < 3; ++a) {
      double v = cq[a] - q[i][a];
      for (std::size_t b = 0; b < 3; ++b) v += r[a][b] * (p[i][b] - cp[b]);
      s += v * v;
    }
  return {std::sqrt(s / static_cast<double>(n)), det > 0.0};
}

// Placed from its Z-matrix (torsions 186.0, 354.9, 185.0, 359.1 among
// them), cimetidine is the mirror image of the published Cartesian
// molecule (the torsion here turns the other way round): a proper
// rotation fits it onto the mirrored atoms within 0.005 A, while the
// molecule as published fits only through a reflection.
TEST(Molecules, CimetidinePlacedFromItsZmatrixIsThePublishedMoleculeMirrored) {
  const Cimetidine c = Read_Cimetidine();
  ASSERT_EQ(c.z.N_Atoms, 17);
  ASSERT_EQ(rb::Check_Zmatrix_References(c.z), 0);
  rb::Molecule_RB m = c.z;
  rb::Zmatrix_to_Cartesian_RB(m);
  std::vector<V3> mirrored = c.cart.Coords;
  for (V3& v : mirrored) v[2] = -v[2];
  const auto [rms, proper] = Fit(m.Coords, mirrored);
  EXPECT_LT(rms, 0.005);
  EXPECT_TRUE(proper);
  const auto [rms_direct, proper_direct] = Fit(m.Coords, c.cart.Coords);
  EXPECT_LT(rms_direct, 0.005);
  EXPECT_FALSE(proper_direct);
}

// The published Cartesian molecule, turned into a Z-matrix (its bonds
// found from the distances) and placed in the P 21/a cell, puts every
// atom back where it was; every atom refers to the atom it is bonded to in
// the published Z-matrix.
TEST(Molecules, CimetidineToZmatrixAndBackKeepsTheAtoms) {
  const Cimetidine c = Read_Cimetidine();
  rb::Molecule_RB m = c.cart;
  const double deg = 3.141592653589793 / 180.0;
  const double a = c.cell[0], b = c.cell[1], cc = c.cell[2], beta = c.cell[4] * deg;
  // Cartesian to fractional of the monoclinic cell (a along x, b along y).
  const rb::M3 orth{
      {{static_cast<float>(1.0 / a), 0.0f, static_cast<float>(-std::cos(beta) / (a * std::sin(beta)))},
       {0.0f, static_cast<float>(1.0 / b), 0.0f},
       {0.0f, 0.0f, static_cast<float>(1.0 / (cc * std::sin(beta)))}}};
  rb::Group g;
  g.Theta = 0.7f;
  g.Phi = -2.1f;
  g.Chi = 0.4f;
  rb::Set_Group_Matrices(g);
  m.Euler = g.M_Rot;
  m.Centre = {0.42f, 0.13f, 0.71f};
  rb::Molecule_RB ref = m;
  rb::Cartesian_to_Fractional_RB(ref, orth);
  rb::Cartesian_to_Zmatrix_RB(m, orth, 0.6f, 1.9f);
  ASSERT_FALSE(rb::RB_Err) << rb::RB_Err_Mess;
  for (std::size_t i = 1; i < c.z.Conn.size(); ++i) EXPECT_EQ(m.Conn[i][0], c.z.Conn[i][0]) << i + 1;
  rb::Zmatrix_to_Cartesian_RB(m);
  rb::Cartesian_to_Fractional_RB(m, orth);
  // Within 0.005 A: single-precision bond angles and torsions near 180
  // degrees (an arc cosine there) leave a few thousandths along the chain.
  for (std::size_t i = 0; i < ref.Coords.size(); ++i) {
    const double du = m.Coords[i][0] - ref.Coords[i][0], dv = m.Coords[i][1] - ref.Coords[i][1],
                 dw = m.Coords[i][2] - ref.Coords[i][2];
    const double x = a * du + cc * std::cos(beta) * dw, y = b * dv, z = cc * std::sin(beta) * dw;
    EXPECT_LT(std::sqrt(x * x + y * y + z * z), 0.005) << c.z.Labels[i];
  }
}

}  // namespace
