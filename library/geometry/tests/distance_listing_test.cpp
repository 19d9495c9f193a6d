/*
 * Checks the distance and angle writers against independently computed numbers and expected output
 * lines. The tests set up a cell, a space group and atoms, run a writer, then look at the global
 * Coordination_Table, the captured listing or the files written. The table shows the latest run,
 * so it has to be examined before the next call. File names carry the process id, which keeps
 * parallel runs apart.
 */
#include "vdl/geometry/distance_listing.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::geometry;
using vdl::atoms::Atom_List;
using vdl::cell::Cell_Type;
using vdl::symmetry::Space_Group;

using symmetry_testing::Group;

// x goes to Coords and s to Coords_Sigma, both as fractions of the cell edges.
struct Site {
  std::string label;
  Vec3R x, s;
};

Atom_List Atoms(const std::vector<Site>& sites) {
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    list.Atoms[i].Label = sites[i].label;
    list.Atoms[i].Coords = sites[i].x;
    list.Atoms[i].Coords_Sigma = sites[i].s;
  }
  return list;
}

// |z - x| in the metric of the six parameters, in double: no Cartesian
// frame at all.
double Metric_Distance(const std::array<double, 6>& p, const std::array<double, 3>& dx) {
  const double d2r = 0.017453292519943295;
  const double ca = std::cos(p[3] * d2r), cb = std::cos(p[4] * d2r), cg = std::cos(p[5] * d2r);
  // The metric tensor, g[i][j] = a_i . a_j, makes the squared length dx g dx. With right angles
  // only the diagonal counts: an edge of 10 and dx = (0.1, 0, 0) give a distance of 1.
  const double g[3][3] = {{p[0] * p[0], p[0] * p[1] * cg, p[0] * p[2] * cb},
                          {p[0] * p[1] * cg, p[1] * p[1], p[1] * p[2] * ca},
                          {p[0] * p[2] * cb, p[1] * p[2] * ca, p[2] * p[2]}};
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += dx[i] * g[i][j] * dx[j];
  return std::sqrt(s);
}

// The standard deviations of the distances, in both Cartesian frames,
// against central differences of the distance over the six cell parameters
// and the coordinates of both ends.
TEST(DistanceListing, SigmasAgreeWithFiniteDifferencesInBothFrames) {
  const Space_Group g = Group("P 1 21/c 1");
  const Atom_List atoms = Atoms({{"Fe1", {0.1f, 0.2f, 0.3f}, {0.0004f, 0.0007f, 0.0003f}},
                                 {"O1", {0.32f, 0.15f, 0.41f}, {0.002f, 0.0015f, 0.001f}}});
  const Vec3R l{5.1f, 6.2f, 7.3f}, a{90.0f, 101.3f, 90.0f};
  // Among the angles only beta has a standard deviation, as monoclinic symmetry fixes the other
  // two at 90 degrees.
  const Vec3R sl{0.002f, 0.003f, 0.004f}, sa{0.0f, 0.05f, 0.0f};
  for (const char* frame : {"A", "C"}) {
    SCOPED_TRACE(frame);
    Cell_Type cell;
    vdl::cell::Set_Crystal_Cell(l, a, cell, frame, sl, sa);
    Write_Distances_And_Restraints(3.2f, 0.0f, cell, g, atoms);
    ASSERT_FALSE(Err_Geometry);
    const auto& t = Coordination_Table;
    int checked = 0;
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t n = 0; n < t.Neighbour_Count[static_cast<std::size_t>(i)]; ++n) {
        const auto ii = static_cast<std::size_t>(i);
        const auto nn = static_cast<std::size_t>(n);
        const auto& xi = atoms.Atoms[static_cast<std::size_t>(i)];
        // Atom and operator numbers in the table start at 1.
        const auto& xj = atoms.Atoms[static_cast<std::size_t>(t.Neighbour_Atom[ii][nn] - 1)];
        const auto& op = g.Operators[static_cast<std::size_t>(t.Neighbour_Op[ii][nn] - 1)];
        std::array<double, 3> z{};
        // Rebuilds the neighbour's position as R x + t plus the stored lattice translation. It is
        // done in double because the differences below divide by 2e-5, which would magnify
        // single-precision rounding.
        for (int r = 0; r < 3; ++r) {
          z[r] = op.Translation[r] + t.Neighbour_Translation[ii][nn][r];
          for (int c = 0; c < 3; ++c) z[r] += op.Rotation[r][c] * static_cast<double>(xj.Coords[c]);
        }
        std::array<double, 6> p{l[0], l[1], l[2], a[0], a[1], a[2]};
        const std::array<double, 6> sp{sl[0], sl[1], sl[2], sa[0], sa[1], sa[2]};
        auto dist = [&](const std::array<double, 6>& q, const std::array<double, 3>& zz,
                        const std::array<double, 3>& xx) {
          return Metric_Distance(q, {zz[0] - xx[0], zz[1] - xx[1], zz[2] - xx[2]});
        };
        std::array<double, 3> x{xi.Coords[0], xi.Coords[1], xi.Coords[2]};
        const double d0 = dist(p, z, x);
        EXPECT_NEAR(t.Neighbour_Dist[ii][nn], d0, 2e-5);
        double var = 0, h = 1e-5;
        for (int k = 0; k < 6; ++k) {
          auto up = p, dn = p;
          up[static_cast<std::size_t>(k)] += h;
          dn[static_cast<std::size_t>(k)] -= h;
          // Angle derivatives are per degree and the angle sigmas are in degrees, so no conversion
          // is needed. The squares are added without covariances.
          const double dd = (dist(up, z, x) - dist(dn, z, x)) / (2 * h);
          var += dd * dd * sp[static_cast<std::size_t>(k)] * sp[static_cast<std::size_t>(k)];
        }
        for (int m = 0; m < 3; ++m) {
          auto zu = z, zd = z, xu = x, xd = x;
          zu[static_cast<std::size_t>(m)] += h;
          zd[static_cast<std::size_t>(m)] -= h;
          xu[static_cast<std::size_t>(m)] += h;
          xd[static_cast<std::size_t>(m)] -= h;
          const double dz = (dist(p, zu, x) - dist(p, zd, x)) / (2 * h);
          const double dx = (dist(p, z, xu) - dist(p, z, xd)) / (2 * h);
          // The sigmas of xj are used unrotated for its image z. That holds because the operators
          // of P 1 21/c 1 change only the signs of coordinates; a group that mixes axes would need
          // the sigmas carried through the rotation. Both ends count as independent, even for an
          // atom and its own image.
          var += dz * dz * xj.Coords_Sigma[m] * xj.Coords_Sigma[m] +
                 dx * dx * xi.Coords_Sigma[m] * xi.Coords_Sigma[m];
        }
        // The tolerance is 0.2 percent plus a floor for tiny sigmas: 0.01 may be off by about
        // 2.1e-5.
        EXPECT_NEAR(t.Neighbour_Dist_Sigma[ii][nn], std::sqrt(var), 2e-3 * std::sqrt(var) + 1e-6)
            << i << " " << n;
        ++checked;
      }
    // Guards against an almost empty table, which would pass the loop above by comparing next to
    // nothing.
    EXPECT_GE(checked, 3);
  }
}

// A file that cannot be opened gives no lines, so checks for expected lines then fail.
std::vector<std::string> Read_File(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l == text) return true;
  return false;
}

bool Starts(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.rfind(text, 0) == 0) return true;
  return false;
}

// Rutile: the listing, the restraints file (one line per independent
// distance) and the CIF loops with the atoms' own labels.
TEST(DistanceListing, ListingRestraintsAndCif) {
  const Space_Group g = Group("P 42/m n m");
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({4.5937f, 4.5937f, 2.9587f}, {90, 90, 90}, cell, std::nullopt,
                              Vec3R{0.0002f, 0.0002f, 0.0003f}, Vec3R{0, 0, 0});
  const Atom_List atoms = Atoms(
      {{"Ti", {0, 0, 0}, {0, 0, 0}}, {"O_apical", {0.3053f, 0.3053f, 0}, {0.0003f, 0.0003f, 0}}});
  const std::string dir = ::testing::TempDir() + std::to_string(::getpid()) + "_";
  const std::string restraints = dir + "rutile.tpcr", cif = dir + "rutile_geom.cif";
  // The test opens the CIF unit itself and closes it before reading the file back; the restraints
  // file is handed over by name and unit in the options.
  records::Open(81, cif, {records::Open_Status::Replace, records::Open_Action::Write});
  Restraint_Options o;
  o.Restraints_Unit = 82;
  o.Cif_Unit = 81;
  o.Restraints_File = restraints;
  o.Restraint_Distance_Limit = 2.1f;
  const auto listing = fixture::Capture(
      [&](int unit) { Write_Distances_And_Restraints(2.5f, 2.5f, cell, g, atoms, unit, o); });
  records::Close(81);
  ASSERT_FALSE(Err_Geometry) << Err_Geometry_Mess;
  EXPECT_TRUE(Has(listing, "    Distances less than  2.5000  to atom:  Ti     0.0000  0.0000  0.0000"));
  // Ti has 2 apical O at 1.98 and 4 equatorial at 1.95 angstrom.
  EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 6);
  const auto r = Read_File(restraints);
  // The two are the equatorial distance 1.9464 and the apical one 1.9834, both under the limit of
  // 2.1.
  EXPECT_TRUE(Has(r, "=> Total number of independent distances:     2"));
  EXPECT_TRUE(Has(r, "=> Total number of independent distance restraints:     2"));
  const auto c = Read_File(cif);
  EXPECT_TRUE(Has(c, "_symmetry_space_group_name_H-M       'P 42/m n m'"));
  int bonds = 0, angles = 0;
  for (const auto& l : c) {
    // Angle lines can start with "O_apical Ti" as well but have seven fields; four blanks single
    // out the distance lines.
    const bool five = std::count(l.begin(), l.end(), ' ') == 4;
    if (five && (l.rfind("Ti O_apical ", 0) == 0 || l.rfind("O_apical Ti ", 0) == 0)) ++bonds;
    if (l.rfind("O_apical Ti O_apical ", 0) == 0) ++angles;
  }
  EXPECT_EQ(bonds, 6 + 3);  // six from Ti, three from O
  EXPECT_GT(angles, 0);
  // The digits after the operator number are 5 plus the translation along each axis: 4_455 is
  // operator 4 shifted by (-1, 0, 0). The bracket gives the uncertainty in the last decimal, here
  // 0.0009.
  EXPECT_TRUE(Has(c, "Ti O_apical 1.9464(9) 4_455 ?"));
  EXPECT_TRUE(Has(c, "O_apical Ti O_apical 180.00(13) 1_555 3_555 ?"));
  // Operator 2 sends O to (0.1947, 0.8053, 0.5) and the translation (0, -1, -1) brings it to the
  // printed place. The restraints file writes the same image as _2.544, with the label uncut.
  EXPECT_TRUE(Starts(listing,
                     "    1   2   2  ( Ti   )-(O_apic): 1.9464(9)    0.1947 -0.1947 -0.5000  (0,-1,-1)    "
                     "-y+1/2,x+1/2,z+1/2"));
  EXPECT_TRUE(Has(r, "DFIX   1.94637  0.00090  Ti  O_apical_2.544"));
  EXPECT_TRUE(Has(r, "AFIX   130.531    0.048  Ti  O_apical  Ti_2.554"));
}

TEST(DistanceListing, NamesCodesAndFullTable) {
  // Names are padded or cut to six characters.
  EXPECT_EQ(Listing_Name("O"), "  O   ");
  EXPECT_EQ(Listing_Name("Fe1"), " Fe1  ");
  EXPECT_EQ(Listing_Name("O1_long"), "O1_lon");
  // A long cell axis against a short one: images six cells away stay
  // within reach and get codes beyond a single digit.
  const Space_Group p1 = Group("P 1");
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({1.0f, 20, 20}, {90, 90, 90}, cell);
  const Atom_List one = Atoms({{"H", {0, 0, 0}, {0, 0, 0}}});
  const std::string cif = ::testing::TempDir() + std::to_string(::getpid()) + "_chain.cif";
  records::Open(83, cif, {records::Open_Status::Replace, records::Open_Action::Write});
  Restraint_Options o;
  o.Cif_Unit = 83;
  Write_Distances_And_Restraints(6.0f, 0.0f, cell, p1, one, std::nullopt, o);
  records::Close(83);
  ASSERT_FALSE(Err_Geometry);
  // Images from -6 to +6 along a, without 0, make 12, so a distance of exactly 6.0 counts; the 20
  // angstrom axes add none.
  EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 12);
  const auto c = Read_File(cif);
  // A shift of -6 gives 5 - 6 = -1, no single digit, so dots separate the numbers; +4 gives 9,
  // which still fits the short form.
  EXPECT_TRUE(Has(c, "H H 6.00000 1_-1.5.5 ?"));
  EXPECT_TRUE(Has(c, "H H 4.00000 1_955 ?"));

  // More neighbours than the table holds (room for two): the error names
  // the atom and the listing stops.
  vdl::cell::Set_Crystal_Cell({0.3f, 20, 20}, {90, 90, 90}, cell);
  // H has at least four neighbours within 0.4: its own images at 0.3 on either side and those of D
  // at 0.291 and 0.309.
  Write_Distances_And_Restraints(0.4f, 0.0f, cell, p1,
                                 Atoms({{"H", {0, 0, 0}, {0, 0, 0}}, {"D", {0.03f, 0, 0}, {0, 0, 0}}}));
  EXPECT_TRUE(Err_Geometry);
  // The name is the padded one, with leading blanks kept and trailing ones dropped.
  EXPECT_EQ(Err_Geometry_Mess, std::string(Too_Many_Distances_Message) + "  H");
  EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 2);
}

}  // namespace

namespace {

// The listing without standard deviations: centring vectors combined with
// the reduced operators (translations carry them), names of 5 characters.
TEST(DistancesAndAngles, CentredGroupAndAngles) {
  const Space_Group f = Group("F m -3 m");
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({5.6402f, 5.6402f, 5.6402f}, {90, 90, 90}, cell);
  const Atom_List nacl = Atoms({{"Na", {0, 0, 0}, {0, 0, 0}}, {"Chloride", {0.5f, 0.5f, 0.5f}, {0, 0, 0}}});
  const auto lines = fixture::Capture(
      [&](int u) { Write_Distances_And_Angles(3.0f, 3.0f, cell, f, nacl, u); });
  ASSERT_FALSE(Err_Geometry);
  const auto& t = Coordination_Table;
  // Without centring, the operators put Cl 4.885 away at the nearest. The six at a/2 need a
  // centring vector: (1/2, 1/2, 1/2) + (0, 1/2, 1/2) = (1/2, 1, 1), which the translation (0, -1,
  // -1) moves to (1/2, 0, 0).
  ASSERT_EQ(t.Neighbour_Count[0], 6);
  for (int32_t n = 0; n < 6; ++n) {
    EXPECT_NEAR(t.Neighbour_Dist[0][static_cast<std::size_t>(n)], 2.8201f, 1e-4);
    EXPECT_EQ(t.Neighbour_Atom[0][static_cast<std::size_t>(n)], 2);
  }
  EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
  EXPECT_TRUE(Starts(lines, "    1   2   1  (Na   )-(Chlor):   2.8201   "));
  // Two Cl at right angles around Na are 2.8201 * sqrt(2) = 3.9882 apart, in keeping with the
  // 90.000 expected below.
  EXPECT_TRUE(
      Has(lines, "     Atm-1   Atm-2   Atm-3            d12 =  2.8201  d23 =  2.8201   d13 =  3.9882"));
  EXPECT_TRUE(Has(lines, "    (Chlor)-(Na   )-(Chlor):  90.000"));
  // The same structure with sigmas gives the same neighbours and distances.
  Write_Distances_And_Restraints(3.0f, 0.0f, cell, f, nacl);
  EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 6);
}

}  // namespace
