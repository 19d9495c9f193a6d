/*
 * Checks the 256-entry cube table against rules derived independently from the corner bits, then
 * against a few rows written out in full. Bit c of an index stands for corner c, and edges are
 * numbered 1 to 12, with 0 as the empty slot. Crossing_Edges says which edges a surface must cut,
 * Polygons unpacks a record into its edge loops, and Share_Face tests whether two edges can be
 * joined across a face. Tests that read the table call Set_Cube_Table first.
 */
#include "vdl/density_maps/cubes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using namespace vdl::density_maps;

// The two corners joined by an edge, indexed by edge number; entry 0 is a placeholder, since
// numbering starts at 1.
constexpr int edge_corners[13][2] = {{0, 0}, {0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

// An edge is cut when its end corners have different bits. Index 3 sets corners 0 and 1, so edge 1
// between them is uncut and edges 2, 4, 9 and 10 remain.
std::set<int32_t> Crossing_Edges(int32_t index) {
  std::set<int32_t> s;
  for (int e = 1; e <= 12; ++e)
    if (((index >> edge_corners[e][0]) & 1) != ((index >> edge_corners[e][1]) & 1)) s.insert(e);
  return s;
}

// The polygons of a record, each as its list of edges.
std::vector<std::vector<int32_t>> Polygons(const Cube_Config& r) {
  // A group's edges are stored as consecutive polygons whose sizes follow from the shape code.
  // Index 7 has code 3: the triangle 9, 10, 12 and then the quadrilateral 3, 4, 9, 12.
  std::vector<std::vector<int32_t>> out;
  const int32_t s = Shape_Group_Size(r.Shape_Code);
  for (int32_t g = 0; g < r.N_Groups; ++g) {
    auto at = [&](int32_t v) { return r.Edges[static_cast<std::size_t>(g * s + v)]; };
    std::vector<int32_t> sizes;
    switch (r.Shape_Code) {
      case 1: sizes = {3}; break;
      case 2:
      case 5: sizes = {4}; break;
      case 3:
      case 6: sizes = {3, 4}; break;
      case 4: sizes = {3, 3, 4}; break;
    }
    int32_t v = 0;
    for (int32_t n : sizes) {
      std::vector<int32_t> p;
      for (int32_t q = 0; q < n; ++q) p.push_back(at(v++));
      out.push_back(p);
    }
  }
  return out;
}

// Two edges of one cube face.
bool Share_Face(int32_t a, int32_t b) {
  // A midpoint coordinate of 0 or 1 places the edge on that face. Edges 11 at (0, 1, 0.5) and 12
  // at (1, 1, 0.5) share y = 1. An equal 0.5 does not count, as it merely means the edges are
  // parallel.
  const Vec3R p = Get_Edge_Midpoint(a), q = Get_Edge_Midpoint(b);
  for (int c = 0; c < 3; ++c)
    if ((p[static_cast<std::size_t>(c)] == 0 || p[static_cast<std::size_t>(c)] == 1) &&
        p[static_cast<std::size_t>(c)] == q[static_cast<std::size_t>(c)])
      return true;
  return false;
}

TEST(CubeTable, EveryRecordFollowsTheRules) {
  Set_Cube_Table();
  for (int32_t n = 0; n < 256; ++n) {
    const Cube_Config& r = Cube_Table[static_cast<std::size_t>(n)];
    const int32_t s = Shape_Group_Size(r.Shape_Code);
    ASSERT_GE(r.N_Groups, 0);
    // Stops before a record that would make Polygons read past its 12 edge slots.
    ASSERT_LE(r.N_Groups * s, 12) << n;
    std::set<int32_t> used;
    for (int32_t v = 0; v < 12; ++v) {
      const int32_t e = r.Edges[static_cast<std::size_t>(v)];
      // Used slots come first without gaps, and the rest must be 0.
      EXPECT_EQ(e != 0, v < r.N_Groups * s) << n;
      if (e != 0) used.insert(e);
    }
    EXPECT_EQ(used, Crossing_Edges(n)) << n;
    if (n >= 128) {
      // The upper half is built from triangles alone, with 255 as the empty record.
      EXPECT_EQ(r.Shape_Code, n == 255 ? 0 : 1) << n;
    }
    // Cyclic order: the sides of every polygon run across cube faces.
    for (const auto& p : Polygons(r)) {
      const std::set<int32_t> distinct(p.begin(), p.end());
      EXPECT_EQ(distinct.size(), p.size()) << n;
      // A polygon cut from a larger piece has one or two sides along the
      // piece's diagonals; the others run across cube faces.
      std::size_t on_faces = 0;
      for (std::size_t v = 0; v < p.size(); ++v) on_faces += Share_Face(p[v], p[(v + 1) % p.size()]);
      EXPECT_GE(on_faces + 2, p.size()) << n;
    }
  }
  // The two halves cut the same pieces; the area of the pieces is counted
  // in triangles as a check of the cut: a record of the lower half with t
  // triangles' worth of polygons has the same worth in the upper half.
  for (int32_t n = 0; n < 128; ++n) {
    // A polygon of m sides splits into m - 2 triangles. Index 3 is one quadrilateral, worth 2, and
    // its complement 252 is two triangles, also worth 2.
    auto worth = [](const Cube_Config& r) {
      std::size_t w = 0;
      for (const auto& p : Polygons(r)) w += p.size() - 2;
      return w;
    };
    EXPECT_EQ(worth(Cube_Table[static_cast<std::size_t>(n)]),
              worth(Cube_Table[static_cast<std::size_t>(255 - n)]))
        << n;
  }
}

TEST(CubeTable, PrintedRows) {
  Set_Cube_Table();
  struct Row {
    int32_t index, groups, code;
    std::vector<int32_t> edges;
  };
  // The triangles of 5 surround its set corners 0 and 2, whereas those of 90 surround its clear
  // corners 0, 2, 5 and 7.
  const Row rows[] = {{1, 1, 1, {1, 4, 9}},
                      {3, 1, 2, {2, 4, 9, 10}},
                      {5, 2, 1, {1, 4, 9, 2, 3, 12}},
                      {7, 1, 3, {9, 10, 12, 3, 4, 9, 12}},
                      {30, 1, 4, {5, 8, 9, 10, 11, 12, 1, 10, 11, 4}},
                      {31, 1, 6, {5, 10, 8, 11, 12, 10, 8}},
                      {60, 2, 2, {2, 4, 11, 12, 6, 8, 9, 10}},
                      {90, 4, 1, {1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}},
                      {177, 4, 1, {1, 4, 6, 4, 6, 7, 1, 6, 10, 4, 7, 11}},
                      {252, 2, 1, {2, 4, 9, 2, 9, 10}}};
  for (const Row& row : rows) {
    const Cube_Config& r = Cube_Table[static_cast<std::size_t>(row.index)];
    EXPECT_EQ(r.N_Groups, row.groups) << row.index;
    EXPECT_EQ(r.Shape_Code, row.code) << row.index;
    EXPECT_TRUE(std::equal(row.edges.begin(), row.edges.end(), r.Edges.begin())) << row.index;
  }
  for (int32_t n : {0, 255}) EXPECT_EQ(Cube_Table[static_cast<std::size_t>(n)].N_Groups, 0);
}

TEST(CubeTable, IndexCornersAndMidpoints) {
  const std::array<int32_t, 8> none{}, all{1, 1, 1, 1, 1, 1, 1, 1}, seven{0, 0, 0, 0, 0, 0, 0, 1};
  // The flag selects the half of the table, and a pattern from the other half is replaced by its
  // complement. Corner 7 alone is 128 with true and 255 - 128 = 127 with false.
  EXPECT_EQ(Get_Cube_Index(none, false), 0);
  EXPECT_EQ(Get_Cube_Index(none, true), 255);
  EXPECT_EQ(Get_Cube_Index(all, false), 0);
  EXPECT_EQ(Get_Cube_Index(all, true), 255);
  EXPECT_EQ(Get_Cube_Index(seven, false), 127);
  EXPECT_EQ(Get_Cube_Index(seven, true), 128);
  EXPECT_EQ(Get_Cube_Corners(5), (std::array<int32_t, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Get_Cube_Corners(0), none);
  EXPECT_EQ(Get_Edge_Midpoint(11), (Vec3R{0, 1, 0.5f}));
  EXPECT_EQ(Get_Edge_Midpoint(12), (Vec3R{1, 1, 0.5f}));
  // Edge numbers outside 1 to 12 give the origin, which is no edge's midpoint.
  EXPECT_EQ(Get_Edge_Midpoint(0), (Vec3R{0, 0, 0}));
  EXPECT_EQ(Get_Edge_Midpoint(13), (Vec3R{0, 0, 0}));
}

}  // namespace
