/*
 * Checks the conversions of a molecule between Cartesian, spherical, fractional and Z-matrix
 * coordinates, together with the orientation matrix, the choice of reference atoms and the search
 * for connectivity that they rest on. Small molecules with positions worked out by hand pin
 * values, error messages and what a failure leaves behind; real molecules go through round trips
 * and are compared by shape, by fractional position or with cctbx. The conversions share one error
 * flag that most of them only set, so the tests clear it with Init_Err_Molecule where an earlier
 * failure could be mistaken for a new one.
 */
#include "vdl/molecules/conversions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "molecule_fixture.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace {

using namespace vdl::molecules;
using fixture::Cartesian_Molecule;
using vdl::cell::Cell_Type;

// The tolerance is absolute and applies to each component; a tolerance of 0 asks for equality.
void Expect_Near3(const Vec3R& got, const Vec3R& want, float tol, const std::string& what = {}) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " component " << k;
}

// Only the letter of the kind is changed, not the numbers, so each triple is read as that kind's
// own: radius and two angles for S, or distance, angle and torsion for Z. Every atom is carbon,
// and the molecule is not placed in a crystal unless the test sets In_Crystal.
Molecule Of_Kind(const std::string& kind, const std::vector<Vec3R>& coords) {
  Molecule m = Cartesian_Molecule("T", std::vector<std::string>(coords.size(), "C"), coords);
  m.Coord_Kind = kind;
  return m;
}

Cell_Type Cell(float a, float b, float c, float al, float be, float ga, const char* frame = "C") {
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({a, b, c}, {al, be, ga}, cell, frame);
  return cell;
}

TEST(MoleculeConversions, SphericalToCartesianValuesAndContract) {
  // The triples are radius, angle from z and azimuth. The first gives x = sin 60 cos 30 = 0.75, y
  // = sin 60 sin 30 = 0.433 and z = cos 60 = 0.5. The last lies on the z axis, where the azimuth
  // of 77 has no effect.
  Molecule m = Of_Kind("S", {{1, 60, 30}, {1, 90, 0}, {1.5, 90, 90}, {2, 0, 77}});
  Molecule out;
  Init_Err_Molecule();
  Spherical_to_Cartesian(m, &out);
  ASSERT_FALSE(Err_Molecule);
  EXPECT_EQ(m.Coord_Kind, "S");
  EXPECT_EQ(out.Coord_Kind, "C");
  Expect_Near3(out.Atom_Coord[0], {0.75f, 0.4330127f, 0.5f}, 1e-6f);
  // Nothing is snapped to zero: the cosine of 90 degrees is not 0.
  EXPECT_FLOAT_EQ(out.Atom_Coord[1][2], 6.123234e-17f);
  // This is 1.5 times the 6.123e-17 above, the cosine of 90 degrees in double precision.
  EXPECT_FLOAT_EQ(out.Atom_Coord[2][0], 9.184851e-17f);
  Expect_Near3(out.Atom_Coord[3], {0, 0, 2}, 1e-7f);
  EXPECT_EQ(out.Atom_Label, m.Atom_Label);

  // Refused: a lower-case letter, no atoms; the output comes back empty and
  // the input unchanged.
  Molecule lower = Of_Kind("s", {{1, 2, 3}});
  Spherical_to_Cartesian(lower, &out);
  EXPECT_TRUE(Err_Molecule);
  EXPECT_EQ(Err_Molecule_Mess,
            "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates");
  EXPECT_EQ(out.Atom_Count, 0);
  EXPECT_TRUE(out.Atom_Coord.empty());
  EXPECT_EQ(lower.Coord_Kind, "s");
  Molecule empty;
  // The kind is set to S so that the call gets past the check of the kind and is refused for
  // having no atoms.
  empty.Coord_Kind = "S";
  Spherical_to_Cartesian(empty);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Spherical_to_Cartesian: No atoms are defined");

  // A success leaves an earlier failure standing; in place without output.
  Spherical_to_Cartesian(m);
  EXPECT_TRUE(Err_Molecule);
  EXPECT_EQ(m.Coord_Kind, "C");

  // A count that the arrays do not hold is refused, not read past.
  Init_Err_Molecule();
  Molecule broken = Of_Kind("S", {{1, 2, 3}});
  broken.Atom_Count = 5;
  Spherical_to_Cartesian(broken);
  EXPECT_TRUE(Err_Molecule);
}

TEST(MoleculeConversions, OrientationMatrix) {
  Mat3R p{}, e{}, l{};
  // The polar matrix is a turn by the third angle about z, then by the second about y, then by the
  // first about z. Its last column is therefore (sin 20 cos 10, sin 20 sin 10, cos 20) = (0.3368,
  // 0.0594, 0.9397).
  Get_Matrix_PhiTheChi("P", 10, 20, 30, p);
  const Mat3R want{{{0.7146101f, -0.6130920f, 0.3368241f},
                    {0.6337184f, 0.7712805f, 0.0593912f},
                    {-0.2961981f, 0.1710101f, 0.9396926f}}};
  for (int i = 0; i < 3; ++i) Expect_Near3(p[i], want[i], 2e-7f);
  Get_Matrix_PhiTheChi("E", 10, 20, 30, e);
  Mat3R p2{};
  // Euler angles equal polar ones with 90 added to the first and taken from the third: (10, 20,
  // 30) becomes (100, 20, -60). Only a capital E selects them; the lower-case e below gives the
  // polar matrix.
  Get_Matrix_PhiTheChi("P", 100, 20, -60, p2);
  EXPECT_EQ(e, p2);
  Get_Matrix_PhiTheChi("e", 10, 20, 30, l);
  EXPECT_EQ(l, p);
  Mat3R id{};
  Get_Matrix_PhiTheChi("E", 0, 0, 0, id);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(id[i][j], i == j ? 1.0f : 0.0f, 1e-7f);
  Mat3R r{};
  Get_Matrix_PhiTheChi("P", -121.5f, 143.25f, 17.75f, r);
  const Mat3R rrt = vdl::math3d::Mat_Mul(r, vdl::math3d::Transpose(r));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(rrt[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
  // The product with the transpose would also be the identity for a reflection; the determinant of
  // +1 rules that out.
  EXPECT_NEAR(vdl::math3d::Determinant_R3(r), 1.0f, 1e-6f);
}

// Six atoms with a chain connectivity; orders list the input positions of
// the atoms as they stand in the result.
TEST(MoleculeConversions, FixReferenceReordersAndRenumbers) {
  // The fields o, x and xy are the input positions of the atoms to stand first, second and third;
  // the others follow in their old order. With o = 4, x = 2 and xy = 6 the result is 4, 2, 6, 1,
  // 3, 5.
  struct Case {
    int32_t o, x, xy;
    bool links;
    std::vector<int> order;
    std::vector<Vec3I> refs;
  };
  const std::vector<Case> cases{
      {4, 2, 6, true, {4, 2, 6, 1, 3, 5}, {{5, 2, 4}, {4, 1, 1}, {6, 5, 4}, {1, 1, 1}, {4, 2, 1}, {5, 4, 2}}},
      {3, 1, 2, true, {3, 1, 2, 4, 5, 6}, {{3, 2, 1}, {1, 1, 1}, {2, 1, 1}, {3, 2, 1}, {4, 3, 2}, {5, 4, 3}}},
      {5, 6, 1, true, {5, 6, 1, 2, 3, 4}, {{6, 5, 4}, {6, 5, 4}, {1, 1, 1}, {3, 1, 1}, {4, 3, 1}, {5, 4, 3}}},
      {5,
       6,
       1,
       false,
       {5, 6, 1, 2, 3, 4},
       {{4, 3, 2}, {5, 4, 3}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}},
  };
  for (const Case& c : cases) {
    // Each atom's x is its own input position, so the x values of the result spell out the new
    // order directly.
    Molecule m = Of_Kind("C", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    m.Atom_Links = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}, {5, 4, 3}};
    // When this is false the references travel with their atoms unchanged, zeros included, as the
    // last case shows. When it is true they are rewritten and a 0 becomes 1.
    m.Links_Valid = c.links;
    Molecule out;
    const Molecule before = m;
    Fix_Reference(m, &out, c.o, c.x, c.xy);
    ASSERT_FALSE(Err_Molecule) << Err_Molecule_Mess;
    EXPECT_EQ(m.Atom_Coord, before.Atom_Coord);
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_EQ(out.Atom_Coord[k][0], static_cast<float>(c.order[k])) << c.o << c.x << c.xy << " at " << k;
      EXPECT_EQ(out.Atom_Links[k], c.refs[k]) << c.o << c.x << c.xy << " at " << k;
    }
  }
  // Positions left out default to 1, 2 and 3. Thus o = 2 alone clashes with the default x, and o =
  // 3 alone with the default xy. The pair 4, 4 is refused as equal although the molecule has only
  // three atoms; for position 7 the wording is left open.
  struct Bad {
    std::optional<int32_t> o, x, xy;
    std::string message;
  };
  const std::string same = "The atom defining origin and X axis is the same";
  const std::string plane = "The atom defining the Plane XY is equal to the origin or that define the X axis";
  for (const Bad& b :
       std::vector<Bad>{{2, {}, {}, same}, {3, {}, {}, plane}, {1, 4, 4, plane}, {7, 2, 3, ""}}) {
    Molecule m = Of_Kind("C", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // The output starts as a full molecule, so its count of 0 afterwards shows that the failing
    // call emptied it.
    Molecule out = m;
    Fix_Reference(m, &out, b.o, b.x, b.xy);
    EXPECT_TRUE(Err_Molecule);
    if (!b.message.empty()) {
      EXPECT_EQ(Err_Molecule_Mess, b.message);
    }
    EXPECT_EQ(out.Atom_Count, 0);
    EXPECT_EQ(m.Atom_Coord[0][0], 1.0f);
  }
  Molecule none;
  Fix_Reference(none);
  EXPECT_FALSE(Err_Molecule);  // cleared on entry; nothing to do in place
  Molecule out;
  Fix_Reference(none, &out);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Fix_Reference: The optional variable was not dimensioned!");
}

TEST(MoleculeConversions, FixOrientCartesianPutsTheMoleculeInItsFrame) {
  // Seen from the first atom, the second lies along (0,0,1) and the third along (1,0,0); these
  // become the new x and y axes, and their cross product (0,1,0) becomes z. The axes are the
  // columns of t, so a new position is the transpose of t times the old one less the first atom:
  // the second atom's offset (0,0,2) becomes (2,0,0).
  Molecule m = Of_Kind("C", {{1, 2, 3}, {1, 2, 5}, {4, 2, 3}, {1, 5, 3}});
  Mat3R t{};
  Molecule out;
  Fix_Orient_Cartesian(m, &out, std::nullopt, std::nullopt, std::nullopt, &t);
  ASSERT_FALSE(Err_Molecule);
  Expect_Near3(out.Atom_Coord[1], {2, 0, 0}, 1e-6f);
  Expect_Near3(out.Atom_Coord[2], {0, 3, 0}, 1e-6f);
  Expect_Near3(out.Atom_Coord[3], {0, 0, 3}, 1e-6f);
  Expect_Near3(t[0], {0, 1, 0}, 1e-7f);  // columns (0,0,1), (1,0,0), (0,1,0)
  Expect_Near3(t[2], {1, 0, 0}, 1e-7f);
  EXPECT_EQ(m.Atom_Coord[0], (Vec3R{1, 2, 3}));

  // The third atom is not at a right angle here. Its part across x, (0,1,1), gives the y axis, so
  // its own position becomes (1, 1.414, 0), and the fourth atom's (0,0,1) splits equally between y
  // and z.
  Molecule n = Of_Kind("C", {{0, 0, 0}, {2, 0, 0}, {1, 1, 1}, {0, 0, 1}});
  Fix_Orient_Cartesian(n);
  Expect_Near3(n.Atom_Coord[2], {1, 1.41421f, 0}, 1e-5f);
  Expect_Near3(n.Atom_Coord[3], {0, 0.70711f, 0.70711f}, 1e-5f);

  // Collinear reference atoms fix no frame: refused, molecule unchanged.
  Molecule line = Of_Kind("C", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}});
  Fix_Orient_Cartesian(line, &out);
  EXPECT_TRUE(Err_Molecule);
  EXPECT_EQ(out.Atom_Count, 0);
  EXPECT_EQ(line.Atom_Coord[3], (Vec3R{0, 1, 0}));
  // Two atoms: reordered only.
  Molecule two = Of_Kind("C", {{1, 1, 1}, {2, 2, 2}});
  // The flag set by the collinear case needs no clearing first, because the reference-frame step
  // clears it on entry.
  Fix_Orient_Cartesian(two);
  EXPECT_FALSE(Err_Molecule);
  EXPECT_EQ(two.Atom_Coord[1], (Vec3R{2, 2, 2}));
}

TEST(MoleculeConversions, ConnectivityChoosesReferencesFromDistances) {
  // An empty order means that the positions are not checked. The references are 1-based and 0
  // means none: atom 1 has none, atom 2 one, atom 3 two and later atoms three.
  struct Case {
    std::string what;
    std::vector<std::string> species;
    std::vector<Vec3R> xyz;
    std::vector<float> order;  // x of the atoms as they stand afterwards
    std::vector<Vec3I> refs;
  };
  const float h = 0.629f;
  // In "fallbacks" the last atom lies 1.0 from atom 1, 2.88 from atom 4 and 2.97 from atom 2,
  // hence 1, 4, 2. In "methane" atom 5 is equally far from the other hydrogens and takes the
  // lowest numbers, 2 and 3. In "renumbered" the atom at 3.2 moves behind the one at 1.5, which it
  // can then refer to. The isolated atom goes last and refers to 1 before 2, although 2 is nearer.
  const std::vector<Case> cases{
      {"square chain",
       {"C", "C", "C", "C"},
       {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {3, 1.5f, 0}},
       {},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}},
      {"fallbacks",
       {"C", "C", "C", "C", "C"},
       {{0, 0, 0}, {2.8f, 0, 0}, {5.6f, 0, 0}, {0, 2.7f, 0}, {0, 0, 1}},
       {},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}, {1, 4, 2}}},
      {"methane",
       {"C", "H", "H", "H", "H"},
       {{0, 0, 0}, {h, h, h}, {-h, -h, h}, {-h, h, -h}, {h, -h, -h}},
       {},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}, {1, 2, 3}}},
      {"renumbered",
       {"C", "C", "C"},
       {{0, 0, 0}, {3.2f, 0, 0}, {1.5f, 0, 0}},
       {0, 1.5f, 3.2f},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      {"isolated atom last",
       {"C", "C", "C"},
       {{0, 0, 0}, {9, 0, 0}, {1.5f, 0, 0}},
       {0, 1.5f, 9},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      {"window edges", {"C", "C"}, {{0, 0, 0}, {0.6f, 0, 0}}, {}, {{0, 0, 0}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    Molecule m = Cartesian_Molecule("T", c.species, c.xyz);
    Init_Err_Molecule();
    Connectivity(m);
    ASSERT_FALSE(Err_Molecule) << c.what;
    EXPECT_EQ(m.Atom_Links, c.refs) << c.what;
    for (std::size_t k = 0; k < c.order.size(); ++k) EXPECT_EQ(m.Atom_Coord[k][0], c.order[k]) << c.what;
  }
  Molecule f = Of_Kind("F", {{0, 0, 0}});
  Connectivity(f);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Connectivity: the input molecule is not in Cartesian coordinates");
}

TEST(MoleculeConversions, ZmatrixToCartesianPlacesEveryAtom) {
  // The third atom is 1.5 from its reference at an angle of 120. From atom 1 that gives x = 1.5
  // cos 120 = -0.75, and from atom 2 it gives 1.5 + 0.75 = 2.25. A reference of 0 or 7 is taken as
  // 2.
  for (const auto& [n1, x] :
       std::vector<std::pair<int32_t, float>>{{1, -0.75f}, {2, 2.25f}, {0, 2.25f}, {7, 2.25f}}) {
    // The values that the first two atoms do not need are filled with nonsense, as are their
    // references: atom 1 must still land on the origin, and atom 2 on the x axis at its distance.
    Molecule m = Of_Kind("Z", {{5, 60, 30}, {1.5f, 33, 44}, {1.5f, 120, 0}});
    m.Atom_Links = {{2, 3, 4}, {3, 3, 3}, {n1, 0, 0}};
    Zmatrix_to_Cartesian(m);
    Expect_Near3(m.Atom_Coord[0], {0, 0, 0}, 0);
    Expect_Near3(m.Atom_Coord[1], {1.5f, 0, 0}, 0);
    Expect_Near3(m.Atom_Coord[2], {x, 1.299038f, 0}, 1e-6f);
    EXPECT_EQ(m.Atom_Links[2], (n1 == 1 ? Vec3I{1, 2, 0} : Vec3I{2, 1, 0}));
  }
  // Torsions are taken in (-180, 180]: 270 places as -90, -270 as 90.
  for (const auto& [tau, want] : std::vector<std::pair<float, Vec3R>>{{90, {1.5f, 1.5f, -1.5f}},
                                                                      {-90, {1.5f, 1.5f, 1.5f}},
                                                                      {0, {0, 1.5f, 0}},
                                                                      {180, {3, 1.5f, 0}},
                                                                      {270, {1.5f, 1.5f, 1.5f}},
                                                                      {-270, {1.5f, 1.5f, -1.5f}}}) {
    // Atoms 1 to 3 form a right angle at (1.5, 0, 0) with atom 3 at (1.5, 1.5, 0). A torsion of 0
    // puts atom 4 on the side of atom 1, at x = 0; 180 puts it opposite, at x = 3; and 90 puts it
    // below the plane.
    Molecule m = Of_Kind("Z", {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, tau}});
    m.Atom_Links = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    Zmatrix_to_Cartesian(m);
    Expect_Near3(m.Atom_Coord[3], want, 2e-6f, "tau " + std::to_string(tau));
  }
  // A zero reference leaves the atom's values; one beyond the atoms is
  // refused before anything changes.
  Molecule m = Of_Kind("Z", {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, 45}});
  m.Atom_Links = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 1}};
  Zmatrix_to_Cartesian(m);
  EXPECT_EQ(m.Atom_Coord[3], (Vec3R{1.5f, 90, 45}));
  Init_Err_Molecule();
  // The call above converted m in place and changed its kind, so the letter must be restored;
  // otherwise the next call would be refused for the kind and not for the reference 9.
  m.Coord_Kind = "Z";
  m.Atom_Links[3] = {3, 2, 9};
  Zmatrix_to_Cartesian(m);
  EXPECT_TRUE(Err_Molecule);
  EXPECT_EQ(m.Coord_Kind, "Z");
  Molecule z = Of_Kind("z", {{0, 0, 0}});
  Zmatrix_to_Cartesian(z);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix");
}

TEST(MoleculeConversions, CartesianToZmatrixValuesAndFailures) {
  Molecule m = Of_Kind("C", {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 0}});
  m.Atom_Links = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}};
  m.Links_Valid = true;
  Molecule z;
  Init_Err_Molecule();
  Cartesian_to_Zmatrix(m, &z);
  ASSERT_FALSE(Err_Molecule);
  Expect_Near3(z.Atom_Coord[3], {1, 90, -90}, 1e-5f);
  EXPECT_EQ(z.Atom_Links[2], (Vec3I{2, 1, 0}));
  EXPECT_EQ(m.Coord_Kind, "C");

  struct Bad {
    std::string kind;
    int atoms;
    std::vector<Vec3I> links;
    std::string message;
  };
  // Without links the connectivity is left to the conversion. The two cases with links have a good
  // chain for four atoms and spoil only the third reference of the fifth, once with 0 and once
  // with 6, one beyond the last atom. The message names the atom by its label, C5.
  const std::vector<Bad> bad{
      {"c", 4, {}, "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
      {"C", 0, {}, "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"C", 2, {}, "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
      {"C",
       5,
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {1, 2, 0}},
       "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C5"},
      {"C",
       5,
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {1, 2, 6}},
       "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C5"},
  };
  for (const Bad& b : bad) {
    std::vector<Vec3R> xyz;
    // The points lie on a parabola, so no three are in line and the reference atoms always fix a
    // frame; only the defect under test can cause the failure.
    for (int i = 0; i < b.atoms; ++i)
      xyz.push_back({1.4f * static_cast<float>(i), 0.3f * static_cast<float>(i * i), 0});
    Molecule c = Cartesian_Molecule("T", std::vector<std::string>(xyz.size(), "C"), xyz);
    c.Coord_Kind = b.kind;
    if (!b.links.empty()) {
      c.Atom_Links = b.links;
      c.Links_Valid = true;
    }
    Molecule out = m;
    Init_Err_Molecule();
    Cartesian_to_Zmatrix(c, &out);
    EXPECT_TRUE(Err_Molecule);
    EXPECT_EQ(Err_Molecule_Mess, b.message);
    EXPECT_EQ(out.Atom_Count, 0);
  }
  // In a crystal without a cell the first atom must lie at the origin.
  for (const auto& [x1, ok] : std::vector<std::pair<float, bool>>{{0.003f, true}, {0.004f, false}}) {
    Molecule c = Of_Kind("C", {{x1, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}});
    c.In_Crystal = true;
    Init_Err_Molecule();
    Cartesian_to_Zmatrix(c);
    EXPECT_EQ(Err_Molecule, !ok) << Err_Molecule_Mess;
  }
}

// The Euler convention survives the move to the frame of the first three
// atoms: the angles stored give back the new orientation matrix with the
// molecule's own Angle_Kind.
TEST(MoleculeConversions, CartesianToZmatrixKeepsTheAngleConvention) {
  const Cell_Type cell = Cell(10.3941f, 18.8189f, 6.82493f, 90, 106.437f, 90);
  for (const char* kind : {"E", "P"}) {
    Molecule c = fixture::Real_Molecules()[0];
    c.In_Crystal = true;
    c.Angle_Kind = kind;
    c.Angles = {30, 60, -45};
    c.Centre = {0.25f, 0.5f, 0.125f};
    Molecule z;
    Init_Err_Molecule();
    Cartesian_to_Zmatrix(c, &z, &cell);
    ASSERT_FALSE(Err_Molecule) << Err_Molecule_Mess;
    Mat3R again{};
    // The matrix is rebuilt from the stored angles alone. If they had been written in the other
    // convention, the kind could still match but the matrix would not.
    Get_Matrix_PhiTheChi(z.Angle_Kind, z.Angles[0], z.Angles[1], z.Angles[2], again);
    EXPECT_EQ(z.Angle_Kind, kind);
    for (int i = 0; i < 3; ++i) Expect_Near3(again[i], z.Orient_Matrix[i], 2e-6f, kind);
  }
}

// Cartesian -> Z-matrix -> Cartesian keeps every interatomic distance of
// real molecules (the connectivity is searched, atoms possibly renumbered).
TEST(MoleculeConversions, ZmatrixRoundTripOfRealMolecules) {
  // The molecule is taken by value because the conversion writes to its input even when an output
  // is given: the connectivity it finds, with any new order of the atoms, is stored in c. That is
  // why the result can be compared with c atom by atom and label by label.
  for (Molecule c : fixture::Real_Molecules()) {
    Molecule z;
    Init_Err_Molecule();
    Cartesian_to_Zmatrix(c, &z);
    ASSERT_FALSE(Err_Molecule) << c.Mol_Name << ": " << Err_Molecule_Mess;
    EXPECT_TRUE(c.Links_Valid);
    // Index i is atom i + 1, so a reference of at most i points to an earlier atom: for i = 3,
    // atom 4 may refer to atoms 1 to 3. This is what lets the way back place the atoms one after
    // another.
    for (std::size_t i = 1; i < z.Atom_Links.size(); ++i)
      for (const int32_t r : z.Atom_Links[i]) EXPECT_LE(r, static_cast<int32_t>(i)) << c.Mol_Name;
    Molecule back;
    Zmatrix_to_Cartesian(z, &back);
    fixture::Expect_Same_Shape(c, back, 1e-4f, c.Mol_Name);
    EXPECT_EQ(back.Atom_Label, c.Atom_Label);
  }
}

// Fractional positions of cimetidine placed in two cells by three
// orientations and centres, against cctbx's fractionalisation; and back.
TEST(MoleculeConversions, PlacementAgreesWithCctbx) {
  const Molecule cim = fixture::Real_Molecules()[0];
  std::ifstream in(fixture::Data("placement.txt"));
  std::string line, key;
  std::getline(in, line);
  Cell_Type cell;
  Molecule m;
  std::size_t atom = 0;
  int placements = 0;
  // Closes the placement being read: every atom must have had its line, and the fractional
  // molecule must convert back to the original Cartesian one. With no atoms read since the last
  // heading there is nothing to close. A failed ASSERT leaves only the lambda, but the placement
  // then goes uncounted and the total at the end fails too.
  auto finish = [&] {
    if (atom == 0) return;
    ASSERT_EQ(atom, cim.Atom_Coord.size());
    Molecule back;
    Fractional_to_Cartesian(m, cell, &back);
    for (std::size_t i = 0; i < atom; ++i) Expect_Near3(back.Atom_Coord[i], cim.Atom_Coord[i], 2e-5f);
    ++placements;
  };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> key;
    if (key == "cell") {
      // This must come before the cell is replaced, because the conversion back needs the cell in
      // which the atoms were placed. Setting atom to 0 afterwards keeps the next "place" line from
      // closing the same placement twice.
      finish();
      float p[6];
      for (float& v : p) s >> v;
      cell = Cell(p[0], p[1], p[2], p[3], p[4], p[5], "A");
      atom = 0;
    } else if (key == "place") {
      finish();
      m = cim;
      m.In_Crystal = true;
      m.Angle_Kind = "P";
      s >> m.Angles[0] >> m.Angles[1] >> m.Angles[2] >> m.Centre[0] >> m.Centre[1] >> m.Centre[2];
      Init_Err_Molecule();
      // The conversion runs once per placement, in place; the atom lines that follow are then
      // compared with its result in order.
      Cartesian_to_Fractional(m, cell);
      ASSERT_FALSE(Err_Molecule);
      EXPECT_TRUE(m.Has_Matrix);
      atom = 0;
    } else {
      Vec3R want{};
      s >> want[0] >> want[1] >> want[2];
      Expect_Near3(m.Atom_Coord[atom], want, 3e-6f, line);
      ++atom;
    }
  }
  // No heading follows the last placement, so it is closed here. Two cells with three orientations
  // each make 6.
  finish();
  EXPECT_EQ(placements, 6);

  Molecule free_mol = cim;
  Cartesian_to_Fractional(free_mol, cell);
  EXPECT_EQ(Err_Molecule_Mess,
            "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
}

// A free fractional molecule becomes Cartesian in the frame of its first
// three atoms, with its shape.
TEST(MoleculeConversions, FreeFractionalMoleculeTakesItsOwnFrame) {
  const Cell_Type cell = Cell(7.123f, 9.871f, 11.402f, 78.35f, 101.2f, 95.66f);
  const Molecule cim = fixture::Real_Molecules()[0];
  Molecule f = cim;
  // The cell matrix takes Cartesian positions to fractional ones. It is applied directly because
  // Cartesian_to_Fractional refuses a molecule that is not in a crystal.
  for (Vec3R& x : f.Atom_Coord) x = vdl::math3d::Mat_Vec(cell.Orth_Cr_cel, x);
  f.Coord_Kind = "F";
  Molecule c;
  Fractional_to_Cartesian(f, cell, &c);
  ASSERT_FALSE(Err_Molecule);
  fixture::Expect_Same_Shape(cim, c, 1e-4f, "free");
  // The frame puts atom 1 at the origin, atom 2 on the x axis and atom 3 in the xy plane on the
  // side of positive y.
  EXPECT_EQ(c.Atom_Coord[0], (Vec3R{0, 0, 0}));
  EXPECT_NEAR(c.Atom_Coord[1][1], 0, 1e-5f);
  EXPECT_NEAR(c.Atom_Coord[2][2], 0, 1e-5f);
  EXPECT_GT(c.Atom_Coord[2][1], 0);
}

// Every conversion between the four kinds, chained round the whole family,
// returns each real molecule with its shape and, placed in a crystal, with
// the fractional positions of its atoms.
TEST(MoleculeConversions, EveryChainReturnsTheMolecule) {
  const Cell_Type cell = Cell(10.3941f, 18.8189f, 6.82493f, 90, 106.437f, 90);
  for (Molecule start : fixture::Real_Molecules()) {
    start.In_Crystal = true;
    start.Angle_Kind = "E";
    start.Angles = {17.5f, 64.0f, -33.0f};
    start.Centre = {0.3f, 0.4f, 0.1f};
    // The search may reorder the atoms, so it runs before the reference positions in frac0 are
    // taken. With the links then marked valid, later steps need not search again, and the atoms
    // keep one order through the whole chain.
    Connectivity(start);
    start.Links_Valid = true;
    Molecule frac0 = start;
    Init_Err_Molecule();
    Cartesian_to_Fractional(frac0, cell);

    Molecule m = start;
    using Step = std::pair<std::string, std::function<void(Molecule&)>>;
    // The twelve steps cover each ordered pair of the four kinds once. Each starts from the kind
    // the one before it produced, so a step cannot be moved or removed alone. The steps that end
    // in a Z-matrix receive the cell because they move the molecule to a new frame, and its centre
    // and angles must follow.
    const std::vector<Step> steps{
        {"C->S", [](Molecule& x) { Cartesian_to_Spherical(x); }},
        {"S->Z", [&](Molecule& x) { Spherical_to_ZMatrix(x, nullptr, &cell); }},
        {"Z->S", [](Molecule& x) { Zmatrix_to_Spherical(x); }},
        {"S->F", [&](Molecule& x) { Spherical_to_Fractional(x, cell); }},
        {"F->S", [&](Molecule& x) { Fractional_to_Spherical(x, cell); }},
        {"S->C", [](Molecule& x) { Spherical_to_Cartesian(x); }},
        {"C->Z", [&](Molecule& x) { Cartesian_to_Zmatrix(x, nullptr, &cell); }},
        {"Z->F", [&](Molecule& x) { Zmatrix_to_Fractional(x, cell); }},
        {"F->Z", [&](Molecule& x) { Fractional_to_Zmatrix(x, cell); }},
        {"Z->C", [](Molecule& x) { Zmatrix_to_Cartesian(x); }},
        {"C->F", [&](Molecule& x) { Cartesian_to_Fractional(x, cell); }},
        {"F->C", [&](Molecule& x) { Fractional_to_Cartesian(x, cell); }},
    };
    for (const auto& [name, step] : steps) {
      Init_Err_Molecule();
      step(m);
      ASSERT_FALSE(Err_Molecule) << start.Mol_Name << " " << name << ": " << Err_Molecule_Mess;
      const std::string what = start.Mol_Name + " after " + name;
      fixture::Expect_Same_Shape(start, fixture::As_Cartesian(m, cell), 1e-4f, what);
      // The check works on a copy so that m goes on to the next step in the kind it has reached.
      // Comparing fractional positions adds what the shape cannot show: that centre and
      // orientation were carried along. Along the cell edge of 18.8 the tolerance of 2e-5 is about
      // 0.0004.
      Molecule f = m;
      if (f.Coord_Kind == "S") Spherical_to_Fractional(f, cell);
      if (f.Coord_Kind == "Z") Zmatrix_to_Fractional(f, cell);
      if (f.Coord_Kind == "C") Cartesian_to_Fractional(f, cell);
      for (std::size_t i = 0; i < f.Atom_Coord.size(); ++i)
        Expect_Near3(f.Atom_Coord[i], frac0.Atom_Coord[i], 2e-5f, what);
    }
    EXPECT_EQ(m.Coord_Kind, "C");
    EXPECT_EQ(m.Atom_Label, start.Atom_Label);
  }
}

TEST(MoleculeConversions, ChainsReportWhichStepFailed) {
  const Cell_Type cell = Cell(5, 6, 7, 90, 90, 90);
  // Two atoms convert to Cartesian, so the first step succeeds and the failure belongs to step
  // (II). The input must keep its kind S even though the intermediate result was Cartesian.
  Molecule s = Of_Kind("S", {{0, 0, 0}, {1.5f, 90, 0}});  // two atoms: no Z-matrix
  Molecule out = s;
  Init_Err_Molecule();
  Spherical_to_ZMatrix(s, &out);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
  EXPECT_EQ(out.Atom_Count, 0);
  EXPECT_EQ(s.Coord_Kind, "S");
  // A free molecule cannot be placed in the cell.
  Init_Err_Molecule();
  Spherical_to_Fractional(s, cell);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
  // A flag left set stops the spherical chains at their first step.
  Spherical_to_Fractional(s, cell);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!");
  // Zmatrix_to_Fractional delivers what its steps made.
  Molecule z = Of_Kind("Z", {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}});
  Init_Err_Molecule();
  // Called in place on a free molecule: the step to Cartesian succeeds, the step into the cell
  // fails, and the molecule is left Cartesian instead of returning to Z.
  Zmatrix_to_Fractional(z, cell);
  EXPECT_TRUE(Err_Molecule);
  EXPECT_EQ(z.Coord_Kind, "C");
  for (const auto& [kind, message] : std::vector<std::pair<std::string, std::string>>{
           {"f", "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates"},
           {"F", "Error in Fractional_to_Spherical: No atoms are defined"}}) {
    Molecule f;
    f.Coord_Kind = kind;
    // The lower-case case is given an atom so that only its letter is at fault, while the F case
    // stays without atoms. The flag is still set from before, but each refusal writes its own
    // message over the last.
    if (kind == "f") f = Of_Kind("f", {{0, 0, 0}});
    Fractional_to_Spherical(f, cell);
    EXPECT_EQ(Err_Molecule_Mess, message);
  }
  Molecule one = Of_Kind("F", {{0.1f, 0.2f, 0.3f}});
  Init_Err_Molecule();
  Fractional_to_Zmatrix(one, cell);
  EXPECT_EQ(Err_Molecule_Mess, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
  EXPECT_EQ(one.Coord_Kind, "F");
}

TEST(MoleculeConversions, SingleAtomZmatrixHelpersInvertEachOther) {
  const Vec3R a{0.1f, -0.2f, 0.3f}, b{1.5f, 0.1f, 0.2f}, c{2.1f, 1.3f, -0.4f};
  // Each triple is the distance to a, the angle at a towards b and the torsion towards c. A
  // torsion of 180 must come back as 180 and not as -180, although both describe the same point,
  // as the last check confirms.
  for (const Vec3R& z :
       std::vector<Vec3R>{{1.4f, 109.5f, 60}, {1.2f, 120, 180}, {1.1f, 95, -170}, {1.0f, 45, 0}}) {
    Vec3R p{}, back{};
    Get_Cartesian_From_Z(z, p, a, b, c);
    Get_Z_From_Cartesian(back, p, a, b, c);
    Expect_Near3(back, z, 2e-3f);
  }
  Vec3R p180{}, m180{};
  Get_Cartesian_From_Z({1.2f, 120, 180}, p180, a, b, c);
  Get_Cartesian_From_Z({1.2f, 120, -180}, m180, a, b, c);
  Expect_Near3(p180, m180, 1e-6f);
}

}  // namespace
