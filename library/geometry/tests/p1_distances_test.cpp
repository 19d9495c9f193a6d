/*
 * Checks P1_dist, which fills a neighbour table, and Write_Symmetry_Distances, which lists
 * symmetry operators and contacts, on cells where the contacts can be worked out by hand. Listings
 * are captured as lines and compared by index, so a line added to or removed from the output
 * shifts the expected positions. Failures are read from the shared Err_Geometry state.
 */
#include "vdl/geometry/p1_distances.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::geometry;
using symmetry_testing::Group;
using vdl::atoms::Cell_Atom_Table;
using vdl::cell::Cell_Type;
using vdl::cell::Vec3R;

Cell_Type Cell(Vec3R l) {
  Cell_Type c;
  vdl::cell::Set_Crystal_Cell(l, {90, 90, 90}, c);
  return c;
}

Cell_Atom_Table Table(const std::vector<std::pair<std::string, Vec3R>>& atoms, int32_t room = 1) {
  Cell_Atom_Table t;
  vdl::atoms::Allocate_Cell_Atom_Table(static_cast<int32_t>(atoms.size()), room, 3.0f, t);
  t.N_Atoms = static_cast<int32_t>(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    t.Labels[i] = atoms[i].first;
    t.Coords[i] = atoms[i].second;
  }
  return t;
}

TEST(P1Dist, NeighboursDistinctDistancesAndMatrix) {
  const auto p1 = Group("P 1");
  const Cell_Type thin = Cell({2.5f, 10, 10});
  Cell_Atom_Table t = Table({{"Fe_1", {0, 0, 0}}});
  // Only the edge of 2.5 is shorter than the limit of 3.0, so the neighbours are the atom's own
  // images at -a and +a. Both are stored, with the 1-based atom index 1, but they count as one
  // distinct distance.
  const auto lines = fixture::Capture([&](int unit) { P1_dist(3.0f, thin, p1, t, unit); });
  ASSERT_FALSE(Err_Geometry);
  ASSERT_EQ(t.N_Neighbours[0], 2);
  EXPECT_EQ(t.Neighbour_Index[0], (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(t.Translations[0][0], (Vec3R{-1, 0, 0}));
  EXPECT_EQ(t.Translations[0][1], (Vec3R{1, 0, 0}));
  EXPECT_FLOAT_EQ(t.Distances[0][1], 2.5f);
  EXPECT_EQ(t.N_Distances, 1);
  EXPECT_EQ(t.Pair_Labels[0], "Fe  Fe");
  EXPECT_EQ(lines[3], "    Distances less than  3.0000  to atom: Fe_1    0.0000  0.0000  0.0000");
  EXPECT_EQ(lines[12],
            "    1   1   (Fe_1  )-(Fe_1  ):    2.5000  (-1,0,0)            -1.0000  0.0000  0.0000");
  EXPECT_EQ(lines[17], " Neighbouring matrix");
  EXPECT_EQ(lines[20], "       1");
  EXPECT_EQ(lines[22], "  1    2");

  // Without "_" the pair test never matches: two entries. Without a unit
  // the table is filled the same way.
  Cell_Atom_Table u = Table({{"Fe1", {0, 0, 0}}});
  P1_dist(3.0f, thin, p1, u);
  EXPECT_EQ(u.N_Distances, 2);
  EXPECT_EQ(u.Distances, t.Distances);

  // Two oxygens at one distance from Si: one distinct distance, and O
  // towards Si adds nothing.
  Cell_Atom_Table s = Table({{"Si_1", {0, 0, 0}}, {"O_1", {0.16f, 0, 0}}, {"O_2", {0, 0.16f, 0}}});
  // Si-O is 0.16 * 10 = 1.6, inside the limit of 1.7.
  P1_dist(1.7f, Cell({10, 10, 10}), p1, s);
  EXPECT_EQ(s.N_Distances, 1);  // O-O, 2.26 angstrom, lies beyond dmax
  EXPECT_EQ(s.Pair_Labels[0], "Si  O");
}

TEST(P1Dist, NeighbourLimit) {
  // dmax 3.0 allows 45 neighbours; a cubic lattice of 1 angstrom has many more.
  Cell_Atom_Table t = Table({{"H_1", {0, 0, 0}}}, 200);
  t.N_Atoms = 1;
  // 122 lattice points lie within 3 angstrom of the atom. The excess is reported and the neighbour
  // count stays 0, so the distances of a failed call are not to be used.
  P1_dist(3.0f, Cell({1, 1, 1}), Group("P 1"), t);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, Too_Many_Connected_Message);
  EXPECT_EQ(t.Distances[0].size(), 45u);
  EXPECT_EQ(t.N_Neighbours[0], 0);
}

TEST(SymmetryDistances, InversionBlockAndNeighbourLines) {
  vdl::atoms::Atom_List one;
  vdl::atoms::Allocate_Atom_List(1, one);
  one.Atoms[0].Label = "Cu1";
  one.Atoms[0].Coords = {0.1f, 0.2f, 0.3f};
  const Cell_Type cell = Cell({4, 5, 6});
  const auto mmm = fixture::Capture(
      [&](int u) { Write_Symmetry_Distances(u, 0.5f, cell, Group("P m m m"), one); });
  EXPECT_EQ(mmm[0], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(mmm[1].substr(0, 9), " => SYMM(");
  EXPECT_EQ(mmm[1].substr(35, 14), " => SYMM( 6): ");
  EXPECT_EQ(mmm[3], std::string(80, ' '));
  const auto pbar1 = fixture::Capture(
      [&](int u) { Write_Symmetry_Distances(u, 4.5f, cell, Group("P -1"), one); });
  // Operators stand two to a line in columns of 35 characters, padded to 80. Operator 2 takes the
  // right column, like operator 6 above, and the left one stays blank.
  EXPECT_EQ(pbar1[1],
            std::string(35, ' ') + vdl::Padded(" => SYMM( 2): -x,-y,-z", 35) + std::string(10, ' '));
  EXPECT_EQ(pbar1[2], std::string(80, ' '));
  // Cu1 and its image through the centre, 2 |(0.4, 1.0, 1.8)| apart.
  bool found = false;
  for (const auto& l : pbar1) found = found || l.rfind("    1   1   2   (Cu1  )-(Cu1  ):    4.1952", 0) == 0;
  EXPECT_TRUE(found);
}

}  // namespace
