/*
 * Checks changes of cell and setting: Transform_Points_To_Cell on labelled points,
 * Number_Point_Orbits on symmetry-related ones, and Change_Structure_Setting on atoms first
 * expanded over the cell by Expanded. The point transformation reports failure through an integer
 * argument, the structure change through the shared Err_Geometry flag. That flag outlasts a call,
 * so it is cleared with Init_Err_Geometry where an earlier error could be mistaken for a new one.
 */
#include "vdl/geometry/point_sets.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::geometry;
using symmetry_testing::Group;

Labelled_Point_Set Points(const std::vector<std::pair<std::string, Vec3R>>& pts) {
  Labelled_Point_Set s;
  int32_t status = 0;
  Allocate_Labelled_Point_Set(static_cast<int32_t>(pts.size()), s, status);
  s.Point_Count = static_cast<int32_t>(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    s.Point_Labels[i] = pts[i].first;
    s.Point_Coords[i] = pts[i].second;
  }
  return s;
}

const Mat3R Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(PointSets, TransformIntoNewCells) {
  Labelled_Point_Set none;
  int32_t status = 0;
  Allocate_Labelled_Point_Set(0, none, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(none.Point_Labels.empty());

  const Labelled_Point_Set src = Points(
      {{"A", {0.25f, -0.5f, 1.75f}}, {"B", {0.5f, 0.5f, 0.5f}}, {"C", {1.25f, 0.5f, 0.75f}}});
  Labelled_Point_Set t;
  int32_t fail = 0;
  // Coordinates are reduced to the cell: A goes from (0.25, -0.5, 1.75) to (0.25, 0.5, 0.75),
  // where C lands too. C is dropped, and the labels get the running number of the points kept.
  Transform_Points_To_Cell(Identity, {0, 0, 0}, src, t, fail);
  EXPECT_EQ(fail, 0);
  ASSERT_EQ(t.Point_Count, 2);  // C is A moved by a lattice vector
  EXPECT_EQ(t.Point_Labels[0], "A_1");
  EXPECT_EQ(t.Point_Labels[1], "B_2");
  EXPECT_EQ(t.Point_Coords[0], (Vec3R{0.25f, 0.5f, 0.75f}));

  // Doubling a halves x and leaves room for a copy one old cell further: 0.25 / 2 = 0.125 and 1.25
  // / 2 = 0.625.
  Transform_Points_To_Cell({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0},
                           Points({{"A", {0.25f, 0.5f, 0.5f}}}), t, fail);
  ASSERT_EQ(t.Point_Count, 2);
  EXPECT_FLOAT_EQ(t.Point_Coords[0][0], 0.125f);
  EXPECT_FLOAT_EQ(t.Point_Coords[1][0], 0.625f);

  const Labelled_Point_Set before = t;
  // The second row is twice the first, so the matrix has no inverse; the call fails and t keeps
  // its earlier points.
  Transform_Points_To_Cell({{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, {0, 0, 0}, src, t, fail);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(t.Point_Coords, before.Point_Coords);
}

TEST(PointSets, OrbitNumbers) {
  Labelled_Point_Set s = Points(
      {{"a", {0, 0, 0}}, {"b", {0.5f, 0.5f, 0.5f}}, {"c", {0.25f, 0, 0}}, {"d", {1, 0, 0}}});
  // The centring (1/2, 1/2, 1/2) carries a into b, and d is a plus a lattice vector, so these
  // three share orbit 1 and c opens orbit 2.
  Number_Point_Orbits(Group("I 1"), s);
  EXPECT_EQ(s.Point_Tags, (std::vector<int32_t>{1, 1, 2, 1}));
}

vdl::atoms::Atom_Equiv_Positions_List Expanded(const vdl::symmetry::Space_Group& g,
                                               const std::vector<std::pair<std::string, Vec3R>>& atoms) {
  vdl::atoms::Atom_List list;
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(atoms.size()), list);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    list.Atoms[i].Label = atoms[i].first;
    list.Atoms[i].Coords = atoms[i].second;
  }
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({5, 6, 7}, {90, 90, 90}, cell);
  vdl::atoms::Atom_Equiv_Positions_List e;
  vdl::atoms::Write_Atoms_Conventional_Cell(g, cell, list, e);
  return e;
}

TEST(ChangeSetting, SameSettingSplitSitesAndFailures) {
  const auto pmmm = Group("P m m m");
  const auto old = Expanded(pmmm, {{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O2", {0.5f, 0.0f, 0.5f}}});
  vdl::atoms::Atom_List n;
  Init_Err_Geometry();
  Change_Structure_Setting(pmmm, old, Identity, {0, 0, 0}, n);
  ASSERT_FALSE(Err_Geometry);
  // Fe1 is in a general position, so the 8 operators give 8 atoms and its occupancy is 8/8. O2 at
  // (1/2, 0, 1/2) is fixed by all of them up to lattice vectors, giving 1/8 = 0.125.
  ASSERT_EQ(n.N_Atoms, 2);
  EXPECT_EQ(n.Atoms[0].Label, "Fe1");
  EXPECT_EQ(n.Atoms[0].Multiplicity, 8);
  EXPECT_FLOAT_EQ(n.Atoms[0].Occ, 1.0f);
  EXPECT_EQ(n.Atoms[1].Label, "O2");
  EXPECT_EQ(n.Atoms[1].Multiplicity, 1);
  EXPECT_FLOAT_EQ(n.Atoms[1].Occ, 0.125f);

  // c doubled in P1: each site becomes two independent ones; "IT" with the
  // symmetric matrix is the same change; the debug listing is written.
  const auto p1 = Group("P 1");
  const auto one = Expanded(p1, {{"Fe1", {0.1f, 0.2f, 0.3f}}});
  const Mat3R double_c{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
  Change_Structure_Setting(p1, one, double_c, {0, 0, 0}, n, "IT", true);
  ASSERT_EQ(n.N_Atoms, 2);
  EXPECT_EQ(n.Atoms[0].Label, "Fe1");
  EXPECT_EQ(n.Atoms[1].Label, "Fe1a");
  // z is halved: 0.3 / 2 = 0.15, and the copy one old cell up is at 1.3 / 2 = 0.65.
  EXPECT_NEAR(n.Atoms[0].Coords[2], 0.15f, 1e-6);
  EXPECT_NEAR(n.Atoms[1].Coords[2], 0.65f, 1e-6);
  std::ifstream debug{std::string(Debug_Listing_File)};
  std::string first;
  std::getline(debug, first);
  EXPECT_EQ(first, "  Debugging SIMILAR calculations  ");
  std::remove(std::string(Debug_Listing_File).c_str());

  // Unlike Transform_Points_To_Cell, which keeps the old points, a singular matrix leaves the
  // output list empty here.
  Change_Structure_Setting(p1, one, {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, {0, 0, 0}, n);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, Setting_Inversion_Message);
  EXPECT_EQ(n.N_Atoms, 0);
  Init_Err_Geometry();
  Change_Structure_Setting(p1, vdl::atoms::Atom_Equiv_Positions_List{}, Identity, {0, 0, 0}, n);
  EXPECT_EQ(Err_Geometry_Mess, " Error allocating PL for        0 values");
}

}  // namespace
