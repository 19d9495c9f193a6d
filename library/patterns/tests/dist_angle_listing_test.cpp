/*
 * Runs the distance and angle listing on small crystals and checks it two ways: the text lines
 * captured from the output unit, and the shared Coordination_Table that the same call fills. The
 * table is global, so its rows must be read before another calculation replaces them. Err_Geometry
 * is tested first, since the table means nothing after a failed run. Expected values come from
 * plain geometry in two tests and from a reference file in the third.
 */
#include "vdl/patterns/dist_angle_listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::patterns;
using vdl::geometry::Coordination_Table;

vdl::atoms::Atom_List Atoms(const std::vector<std::pair<std::string, vdl::cell::Vec3R>>& sites) {
  vdl::atoms::Atom_List list;
  for (const auto& [label, x] : sites) {
    vdl::atoms::Atom a;
    a.Label = label;
    a.Coords = x;
    list.Atoms.push_back(a);
  }
  // Set after the loop so that the count agrees with the vector's size.
  list.N_Atoms = static_cast<std::int32_t>(list.Atoms.size());
  return list;
}

vdl::cell::Cell_Type Cubic(float a) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({a, a, a}, {90, 90, 90}, cell);
  return cell;
}

TEST(DistAngleListing, RockSaltOctahedron) {
  const auto fm3m = symmetry_testing::Group("F m -3 m");
  const auto atoms = Atoms({{"Sodium", {0, 0, 0}}, {"Cl", {0.5f, 0.5f, 0.5f}}});
  const auto lines = fixture::Capture(
      [&](int unit) { Calc_Dist_Angle_Listing(3.0f, 3.0f, Cubic(5.64f), fm3m, atoms, unit); });
  ASSERT_FALSE(vdl::geometry::Err_Geometry) << vdl::geometry::Err_Geometry_Mess;
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(Coordination_Table.Neighbour_Count[i], 6);
    for (float d : Coordination_Table.Neighbour_Dist[i]) EXPECT_NEAR(d, 2.82f, 1e-4);
    // Neighbour_Atom numbers atoms from 1 while i counts from 0: row 0 must hold 2 and row 1 must
    // hold 1.
    for (std::int32_t k : Coordination_Table.Neighbour_Atom[i])
      EXPECT_EQ(k, 2 - static_cast<std::int32_t>(i));
  }
  // Fifteen angles at each atom: twelve of 90 and three of 180 degrees.
  std::int32_t right = 0, straight = 0;
  for (const auto& l : lines) {
    // Labels are printed in five characters, so "Sodium" is cut to "Sodiu" and "Cl" is padded. The
    // prefix is 28 characters long, which is why substr(28) below yields just the angle.
    if (l.rfind("    (Cl   )-(Sodiu)-(Cl   ):", 0) == 0 || l.rfind("    (Sodiu)-(Cl   )-(Sodiu):", 0) == 0) {
      right += l.substr(28) == "  90.000";
      straight += l.substr(28) == " 180.000";
    }
  }
  // Two atoms with 15 angles each; an angle printed with another value would leave the sum short.
  EXPECT_EQ(right + straight, 30);
  EXPECT_EQ(straight, 6);
  const auto dist = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("    Distances less than", 0) == 0;
  });
  // Stops the test here if no line matched, as the end iterator must not be dereferenced.
  ASSERT_NE(dist, lines.end());
  EXPECT_EQ(*dist, "    Distances less than  3.0000  to atom: Sodiu  0.0000  0.0000  0.0000");
}

TEST(DistAngleListing, LatticeNeighboursAndAtomsAtOnePlace) {
  const auto p1 = symmetry_testing::Group("P 1");
  // Two atoms at one place: both count, and their pair makes no angle.
  const auto atoms = Atoms({{"A", {0.5f, 0.5f, 0.5f}}, {"B", {0.5f, 0.5f, 0.5f}}});
  const auto lines = fixture::Capture(
      [&](int unit) { Calc_Dist_Angle_Listing(3.5f, 3.5f, Cubic(3.0f), p1, atoms, unit); });
  ASSERT_FALSE(vdl::geometry::Err_Geometry);
  // Six lattice images of A and six of B, B itself at distance 0 left out.
  EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 12);
  for (const auto& l : lines) EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
  // Without a unit the table is filled all the same.
  Calc_Dist_Angle_Listing(3.5f, 3.5f, Cubic(3.0f), p1, atoms);
  EXPECT_EQ(Coordination_Table.Neighbour_Count[1], 12);
}

}  // namespace

namespace {

// The neighbours of the PbSO4 sites against cctbx's pair tables
// (tools/patterns/make_pbso4_distances.py).
TEST(DistAngleListing, PbSO4AgainstPairTables) {
  const auto atoms = Atoms({{"Pb", {0.188f, 0.25f, 0.167f}},
                            {"S", {0.063f, 0.25f, 0.684f}},
                            {"O1", {0.908f, 0.25f, 0.595f}},
                            {"O2", {0.194f, 0.25f, 0.543f}},
                            {"O3", {0.081f, 0.027f, 0.809f}}});
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({8.478f, 5.398f, 6.958f}, {90, 90, 90}, cell);
  Calc_Dist_Angle_Listing(3.0f, 0.0f, cell, symmetry_testing::Group("P n m a"), atoms);
  ASSERT_FALSE(vdl::geometry::Err_Geometry);
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_distances.txt");
  std::string line;
  std::getline(in, line);
  // Atoms must stand in the file's order: rows are matched by position, and the label serves only
  // the failure messages.
  for (std::size_t i = 0; i < 5; ++i) {
    std::string label;
    std::int32_t count = 0;
    in >> label >> count;
    ASSERT_EQ(Coordination_Table.Neighbour_Count[i], count) << label;
    std::vector<float> ours(Coordination_Table.Neighbour_Dist[i].begin(),
                            Coordination_Table.Neighbour_Dist[i].begin() + count);
    // The reference distances are compared one by one in ascending order, so the table's own order
    // doesn't matter.
    std::sort(ours.begin(), ours.end());
    for (float d : ours) {
      double expect = 0;
      in >> expect;
      EXPECT_NEAR(d, expect, 1e-4) << label;
    }
  }
}

}  // namespace
