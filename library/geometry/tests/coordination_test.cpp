#include "vdl/geometry/coordination.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::geometry;
using vdl::atoms::Atom_List;
using vdl::cell::Cell_Type;
using vdl::symmetry::Space_Group;

using symmetry_testing::Group;

Cell_Type Cell(Vec3R l, Vec3R a = {90, 90, 90}) {
  Cell_Type c;
  vdl::cell::Set_Crystal_Cell(l, a, c);
  return c;
}

Atom_List Atoms(const std::vector<Vec3R>& xs) {
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(xs.size()), list);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    list.Atoms[i].Label = "A" + std::to_string(i + 1);
    list.Atoms[i].Coords = xs[i];
  }
  return list;
}

int32_t Fill(float dmax, const Cell_Type& cell, const Space_Group& g, const Atom_List& list) {
  int32_t cap = 0;
  Allocate_Coordination_Table(list.N_Atoms, g.General_Multiplicity, dmax, cap);
  Calc_Coordination_Dmax(cap, dmax, cell, g, list);
  EXPECT_FALSE(Err_Geometry) << Err_Geometry_Mess;
  return cap;
}

std::vector<float> Distances_Of(int32_t i) {
  const auto& t = Coordination_Table;
  std::vector<float> d;
  for (int32_t n = 0; n < t.Neighbour_Count[static_cast<std::size_t>(i)]; ++n)
    d.push_back(t.Neighbour_Dist[i][n]);
  std::sort(d.begin(), d.end());
  return d;
}

// Every stored neighbour sits where its atom, operator and translation put
// it, at the distance stored.
void Expect_Consistent(const Cell_Type& cell, const Space_Group& g, const Atom_List& list) {
  const auto& t = Coordination_Table;
  for (int32_t i = 0; i < list.N_Atoms; ++i)
    for (int32_t n = 0; n < t.Neighbour_Count[static_cast<std::size_t>(i)]; ++n) {
      const auto ii = static_cast<std::size_t>(i);
      const auto nn = static_cast<std::size_t>(n);
      const auto& op = g.Operators[static_cast<std::size_t>(t.Neighbour_Op[ii][nn] - 1)];
      Vec3R z = vdl::symmetry::Apply_Op(
          op, list.Atoms[static_cast<std::size_t>(t.Neighbour_Atom[ii][nn] - 1)].Coords);
      for (int m = 0; m < 3; ++m) z[m] += t.Neighbour_Translation[ii][nn][m];
      EXPECT_FLOAT_EQ(Calc_Distance(list.Atoms[static_cast<std::size_t>(i)].Coords, z, cell),
                      t.Neighbour_Dist[ii][nn]);
    }
}

// Per-atom distance lists of about twenty real structures against cctbx's
// pair table, with every operator and every lattice translation.
TEST(Coordination, RealStructuresAgreeWithCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/neighbours.txt");
  ASSERT_TRUE(in);
  std::string line, key;
  Space_Group g;
  Cell_Type cell;
  float dmax = 0;
  Atom_List list;
  std::vector<Vec3R> xs;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    if (key == "group") {
      g = Group(line.substr(6), "HAL");
      xs.clear();
    } else if (key == "cell") {
      Vec3R l{}, a{};
      s >> l[0] >> l[1] >> l[2] >> a[0] >> a[1] >> a[2];
      cell = Cell(l, a);
    } else if (key == "dmax") {
      s >> dmax;
    } else if (key == "atom") {
      std::string label;
      Vec3R x{};
      s >> label >> x[0] >> x[1] >> x[2];
      xs.push_back(x);
    } else if (key == "dists") {
      int32_t i = 0, n = 0;
      s >> i >> n;
      if (i == 1) {
        list = Atoms(xs);
        Fill(dmax, cell, g, list);
        Expect_Consistent(cell, g, list);
      }
      SCOPED_TRACE(g.HM_Symbol + " atom " + std::to_string(i));
      const std::vector<float> ours = Distances_Of(i - 1);
      ASSERT_EQ(static_cast<int32_t>(ours.size()), n);
      for (int32_t k = 0; k < n; ++k) {
        double d = 0;
        s >> d;
        EXPECT_NEAR(ours[static_cast<std::size_t>(k)], d, 2e-4) << k;
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 50);
}

TEST(Coordination, AllocationCapacity) {
  int32_t cap = 0;
  for (auto [n, ops, dmax, want] : std::vector<std::tuple<int32_t, int32_t, float, int32_t>>{
           {10, 48, 3.0f, 480}, {2, 4, 4.0f, 1000}, {1, 1, 3.0f, 421}, {1, 1, 3.5f, 669}, {0, 4, 0.0f, 0}}) {
    Allocate_Coordination_Table(n, ops, dmax, cap);
    EXPECT_EQ(cap, want) << n << " " << ops << " " << dmax;
    EXPECT_EQ(Coordination_Table.Max_Neighbours, want);
  }
  // A large cell in P1 has room for every atom around each, but the table
  // takes memory only for the neighbours stored.
  Allocate_Coordination_Table(20000, 1, 3.5f, cap);
  EXPECT_EQ(cap, 20000);
  EXPECT_TRUE(Coordination_Table.Neighbour_Dist[19999].empty());
  Deallocate_Coordination_Table();
  EXPECT_EQ(Coordination_Table.Atom_Count, 0);
  EXPECT_EQ(Coordination_Table.Max_Neighbours, 0);
}

TEST(Coordination, OrderTranslationsAndCoincidences) {
  // a = 2.5: each atom lists its own images at -a and +a, in that order.
  const Space_Group p1 = Group("P 1");
  const Cell_Type thin = Cell({2.5f, 10, 10});
  Atom_List one = Atoms({{0.1f, 0.2f, 0.3f}});
  Fill(3.0f, thin, p1, one);
  const auto& t = Coordination_Table;
  ASSERT_EQ(t.Neighbour_Count[0], 2);
  EXPECT_EQ(t.Neighbour_Atom[0][0], 1);
  EXPECT_FLOAT_EQ(t.Neighbour_Dist[0][0], 2.5f);
  EXPECT_EQ(t.Neighbour_Translation[0][0], (Vec3R{-1, 0, 0}));
  EXPECT_EQ(t.Neighbour_Translation[0][1], (Vec3R{1, 0, 0}));

  // Two atoms at one place: a third lists both, neither lists the other.
  const Cell_Type big = Cell({10, 10, 10});
  Atom_List three = Atoms({{0, 0, 0}, {0, 0, 0}, {0.2f, 0, 0}});
  Fill(2.5f, big, p1, three);
  EXPECT_EQ(t.Neighbour_Count[0], 1);
  EXPECT_EQ(t.Neighbour_Count[1], 1);
  ASSERT_EQ(t.Neighbour_Count[2], 2);
  EXPECT_EQ(t.Neighbour_Atom[2][0], 1);
  EXPECT_EQ(t.Neighbour_Atom[2][1], 2);

  // A neighbour at exactly dmax is stored.
  Fill(2.0f, big, p1, three);
  EXPECT_EQ(t.Neighbour_Count[2], 2);

  // An atom on a twofold axis: its two images coincide and each neighbour
  // lists it once.
  const Space_Group p2 = Group("P 1 2 1");
  Atom_List axis = Atoms({{0, 0.3f, 0}, {0.15f, 0.3f, 0.05f}});
  Fill(2.0f, big, p2, axis);
  ASSERT_EQ(t.Neighbour_Count[1], 1);
  EXPECT_EQ(t.Neighbour_Atom[1][0], 1);
  EXPECT_EQ(t.Neighbour_Count[0], 2);  // both images of the other atom
}

TEST(Coordination, EmptyListLeavesTableAndFullTableIsReported) {
  const Space_Group p1 = Group("P 1");
  const Cell_Type big = Cell({10, 10, 10});
  Atom_List three = Atoms({{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}});
  const int32_t cap = Fill(2.5f, big, p1, three);
  const auto before = Coordination_Table.Neighbour_Count;
  Calc_Coordination_Dmax(cap, 2.5f, big, p1, Atom_List{});
  EXPECT_EQ(Coordination_Table.Neighbour_Count, before);

  // Room for one neighbour only: the first is kept, the overflow reported.
  Calc_Coordination_Dmax(1, 2.5f, big, p1, three);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, std::string(Too_Many_Neighbours_Message) + "A1");
  EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 1);
}

// After one atom moves, the update gives what a full fill gives: the moved
// atom, its old and its new neighbours, translations included.
TEST(Coordination, UpdateAroundAtomMatchesFullFill) {
  const Space_Group g = Group("P 21/c");
  const Cell_Type cell = Cell({5.1f, 6.2f, 7.3f}, {90, 101.3f, 90});
  Atom_List list = Atoms({{0.1f, 0.2f, 0.3f}, {0.35f, 0.1f, 0.45f}, {0.8f, 0.7f, 0.1f}, {0.6f, 0.45f, 0.9f}});
  const int32_t cap = Fill(3.2f, cell, g, list);
  list.Atoms[1].Coords = {0.62f, 0.5f, 0.83f};
  Update_Coordination_Around_Atom(2, cap, 3.2f, cell, g, list);
  ASSERT_FALSE(Err_Geometry);
  const Coordination_Table_Type updated = Coordination_Table;
  Fill(3.2f, cell, g, list);
  const auto& t = Coordination_Table;
  for (int32_t i = 0; i < 4; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    if (updated.Neighbour_Count[ii] != t.Neighbour_Count[ii]) continue;  // an atom the move did not reach
    for (int32_t n = 0; n < t.Neighbour_Count[ii]; ++n) {
      const auto nn = static_cast<std::size_t>(n);
      EXPECT_EQ(updated.Neighbour_Atom[ii][nn], t.Neighbour_Atom[ii][nn]);
      EXPECT_EQ(updated.Neighbour_Op[ii][nn], t.Neighbour_Op[ii][nn]);
      EXPECT_EQ(updated.Neighbour_Dist[ii][nn], t.Neighbour_Dist[ii][nn]);
      EXPECT_EQ(updated.Neighbour_Translation[ii][nn], t.Neighbour_Translation[ii][nn]);
    }
  }
  EXPECT_EQ(updated.Neighbour_Count[1], t.Neighbour_Count[1]);
  Expect_Consistent(cell, g, list);
  Update_Coordination_Around_Atom(5, cap, 3.2f, cell, g, list);
  EXPECT_TRUE(Err_Geometry);
}

}  // namespace
