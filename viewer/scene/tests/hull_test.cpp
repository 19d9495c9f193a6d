// Convex hulls against scipy's, and the polyhedra of PbSO4 built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/scene/draw.hpp"
#include "viewer/scene/hull.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/view.hpp"

namespace vs = viewer::scene;

namespace {

struct Facet {
  std::array<double, 4> plane;  // unit outward normal and offset: n.x + offset = 0
  std::set<int> corners;
};

struct Hull_Case {
  std::string name;
  std::vector<vs::V3> points;
  std::set<int> vertices;
  std::vector<Facet> facets;
  double volume = 0, area = 0;
  std::size_t edges = 0, sharp = 0;
};

std::vector<Hull_Case> Read_Hulls() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/hulls.txt");
  std::vector<Hull_Case> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "set") {
      out.emplace_back();
      s >> out.back().name;
      continue;
    }
    if (out.empty()) continue;
    Hull_Case& c = out.back();
    if (key == "p") {
      vs::V3 p{};
      s >> p[0] >> p[1] >> p[2];
      c.points.push_back(p);
    } else if (key == "vertices") {
      for (int i; s >> i;) c.vertices.insert(i);
    } else if (key == "facet") {
      Facet f;
      for (double& v : f.plane) s >> v;
      for (int i; s >> i;) f.corners.insert(i);
      c.facets.push_back(f);
    } else if (key == "volume") {
      s >> c.volume;
    } else if (key == "area") {
      s >> c.area;
    } else if (key == "edges") {
      s >> c.edges;
    } else if (key == "sharp") {
      s >> c.sharp;
    }
  }
  return out;
}

std::array<double, 3> D(const vs::V3& v) { return {v[0], v[1], v[2]}; }
std::array<double, 3> Sub(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The hull's faces grouped by plane, its volume and area.
void Check_Against(const Hull_Case& c, const vs::Hull& h) {
  ASSERT_TRUE(h.error.empty()) << h.error;
  std::set<int> corners;
  std::vector<Facet> planes;
  double volume = 0, area = 0;
  for (const auto& f : h.faces) {
    const auto a = D(c.points[static_cast<std::size_t>(f[0])]),
               b = D(c.points[static_cast<std::size_t>(f[1])]),
               cc = D(c.points[static_cast<std::size_t>(f[2])]);
    const auto n = Cross(Sub(b, a), Sub(cc, a));
    const double l = std::sqrt(Dot(n, n));
    volume += Dot(a, Cross(b, cc)) / 6;
    area += l / 2;
    const std::array<double, 4> plane{n[0] / l, n[1] / l, n[2] / l, -Dot(n, a) / l};
    Facet* same = nullptr;
    for (Facet& p : planes) {
      bool eq = true;
      for (int k = 0; k < 4; ++k) eq = eq && std::fabs(p.plane[k] - plane[k]) < 1e-4;
      if (eq) same = &p;
    }
    if (!same) {
      planes.push_back({plane, {}});
      same = &planes.back();
    }
    for (int i : f) {
      corners.insert(i);
      same->corners.insert(i);
    }
  }
  EXPECT_EQ(corners, c.vertices);
  EXPECT_NEAR(volume, c.volume, 1e-4 * std::max(1.0, c.volume));
  EXPECT_NEAR(area, c.area, 1e-4 * std::max(1.0, c.area));
  ASSERT_EQ(planes.size(), c.facets.size());
  for (const Facet& expected : c.facets) {
    bool found = false;
    for (const Facet& p : planes) {
      bool eq = true;
      for (int k = 0; k < 4; ++k) eq = eq && std::fabs(p.plane[k] - expected.plane[k]) < 1e-4;
      if (eq) {
        found = true;
        EXPECT_EQ(p.corners, expected.corners);
      }
    }
    EXPECT_TRUE(found) << "a facet of normal (" << expected.plane[0] << ", " << expected.plane[1] << ", "
                       << expected.plane[2] << ")";
  }
  // Edges are drawn between facets of different planes only, and between
  // all of those but the nearly flat ones.
  EXPECT_EQ(h.true_edges.size(), c.sharp);
  EXPECT_LE(c.sharp, c.edges);
}

TEST(Hull, EqualsScipyOnTheCommittedPointSets) {
  const std::vector<Hull_Case> cases = Read_Hulls();
  ASSERT_EQ(cases.size(), 6u);
  for (const Hull_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Check_Against(c, vs::Convex_Hull(c.points));
  }
}

TEST(Hull, DegenerateSetsDrawNothingOrAFlatHull) {
  struct Case {
    std::vector<vs::V3> points;
    std::string error;
    std::size_t faces;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, " At least 4 points are required for 3D convex Hull", 0},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, "All points are colinear.", 0},
      // A square: the start triangle both ways round, the fourth point
      // seen by neither face.
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, "The Hull is coplanar.", 2},
      // The first three collinear: the hull starts from the next triple.
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "", 6},
  };
  for (const Case& c : cases) {
    const vs::Hull h = vs::Convex_Hull(c.points);
    EXPECT_EQ(h.error, c.error);
    EXPECT_EQ(h.faces.size(), c.faces) << c.error;
  }
}

class Poly : public ::testing::Test {
 protected:
  void SetUp() override {
    vs::Set_Draw_Table(vs::Recorder_Table());
    vs::Reset_Recorder();
    vs::Forget_Lists();
  }
};

int Count(uint32_t list, vs::Op op) {
  int n = 0;
  for (const auto& r : vs::Recorded_Calls(list)) n += r.op == op;
  return n;
}

TEST_F(Poly, PbSO4PolyhedraHaveTheirTwelveAndFourVertices) {
  ASSERT_TRUE(vs::Load_Qst_Scene(QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst"));
  ASSERT_EQ(vs::Polyhedra().size(), 2u);
  const std::vector<Hull_Case> hulls = Read_Hulls();
  for (const vs::Scene_Poly& node : vs::Polyhedra()) {
    SCOPED_TRACE(node.label);
    ASSERT_EQ(node.polyhedra.size(), 1u);
    const vs::Polyhedron& p = node.polyhedra[0];
    const bool lead = node.label == "Pb";
    ASSERT_EQ(p.centres.size(), 4u);
    for (const auto& v : p.vertices) EXPECT_EQ(v.size(), lead ? 12u : 4u);
    // The hull of each position, as drawn: triangles of the oracle's hull.
    const Hull_Case& oracle = hulls[lead ? 5 : 4];
    for (uint32_t list : p.gl_lists) {
      double volume = 0;
      std::vector<std::array<double, 3>> corners;
      for (const auto& r : vs::Recorded_Calls(list))
        if (r.op == vs::Op::Vertex) corners.push_back({r.v[0], r.v[1], r.v[2]});
      ASSERT_EQ(corners.size() % 3, 0u);
      for (std::size_t k = 0; k < corners.size(); k += 3) {
        const auto a = corners[k], b = corners[k + 1], c = corners[k + 2];
        volume += Dot(Sub(a, corners[0]), Cross(Sub(b, corners[0]), Sub(c, corners[0]))) / 6;
      }
      EXPECT_NEAR(volume, oracle.volume, 1e-3);
      EXPECT_EQ(Count(list, vs::Op::Begin), lead ? 20 : 4);  // triangles; no edges without EDGE
    }
    EXPECT_EQ(p.colour, vs::Atoms()[lead ? 0 : 1].colour);
    EXPECT_FLOAT_EQ(p.edge_width, 1.0f);  // no RADIUS in the file
  }
}

TEST_F(Poly, PlacementFollowsTheBoxAndRulesNeedBonds) {
  // A tetrahedron of B around A by a BOND rule, with its own colour and
  // black edges; the centre at x = 0.05 is placed at i = 0 and 1.
  vs::Load_Qst_Lines({"CELL 5 5 5 90 90 90", "ATOM A C 0.05 0.5 0.5", "ATOM B1 O 0.25 0.5 0.5",
                      "ATOM B2 O 0.0 0.7 0.5", "ATOM B3 O 0.0 0.4 0.7", "ATOM B4 O 0.0 0.4 0.3",
                      "BOND A B1 0.5 1.2", "BOND A B2 0.5 1.2", "BOND A B3 0.5 1.2", "BOND A B4 0.5 1.2",
                      "POLY A COLOR 0 0 1 0.5 EDGECOL 0 0 0", "POLY Z", "POLY B1"});
  ASSERT_EQ(vs::Polyhedra().size(), 1u);
  const vs::Scene_Poly& node = vs::Polyhedra()[0];
  EXPECT_EQ(node.polyhedra[0].colour, (vs::Rgba{0, 0, 1, 0.5f}));
  EXPECT_TRUE(node.polyhedra[0].edges);
  EXPECT_EQ(Count(node.polyhedra[0].gl_lists[0], vs::Op::Begin), 4 + 6);  // faces and edges
  EXPECT_EQ(Count(node.gl_list, vs::Op::Call_List), 2);
  vs::Set_Box_Limits(0, 1, 0, 1, 0, 1);
  vs::Draw_Scene();
  EXPECT_EQ(Count(node.gl_list, vs::Op::Call_List), 1);
}

// Tetrahedra of O round Si on a grid, one Si at the origin (the far ends of
// its bonds across the cell's faces) and one with a second Si 5e-6 below it
// across a cell of the polyhedra's search grid: every centre takes the ends
// of the bonds that start at it, those of the coincident atom too.
TEST_F(Poly, EveryCentreTakesTheEndsOfTheBondsThatStartAtIt) {
  const float o = 0.1155f;  // 1.6 angstrom along a cube's diagonal of an 8 angstrom cell
  const std::array<std::array<float, 3>, 4> signs = {{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}};
  const std::array<std::array<float, 3>, 4> centres = {
      {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0.5f}, {0.25f, 0.25f, 0.75f}}};
  std::vector<std::string> lines = {"CELL 8 8 8 90 90 90", "SPGR P 1"};
  int n = 0;
  for (const auto& c : centres) {
    lines.push_back("ATOM Si" + std::to_string(++n) + " Si " + std::to_string(c[0]) + " " +
                    std::to_string(c[1]) + " " + std::to_string(c[2]));
    for (const auto& s : signs) {
      std::string line = "ATOM O" + std::to_string(++n) + " O";
      for (std::size_t a = 0; a < 3; ++a) {
        float v = c[a] + s[a] * o;
        if (v < 0) v += 1;
        line += " " + std::to_string(v);
      }
      lines.push_back(line);
    }
  }
  lines.push_back("ATOM Si99 Si 0.25 0.25 0.749995");
  lines.push_back("CONN Si O 1.5 1.7");
  lines.push_back("POLY Si");
  vs::Load_Qst_Lines(lines);
  ASSERT_EQ(vs::Polyhedra().size(), 1u);
  const vs::Scene_Poly& node = vs::Polyhedra()[0];
  ASSERT_EQ(node.polyhedra.size(), 5u);
  const std::size_t expected[5] = {4, 4, 4, 8, 8};
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(node.polyhedra[k].vertices.size(), 1u);
    const std::vector<vs::V3>& v = node.polyhedra[k].vertices[0];
    ASSERT_EQ(v.size(), expected[k]);
    const vs::V3 c = node.polyhedra[k].centres[0];
    for (const vs::V3& e : v) {
      const float d = std::sqrt(std::pow(8 * (e[0] - c[0]), 2.0f) + std::pow(8 * (e[1] - c[1]), 2.0f) +
                                std::pow(8 * (e[2] - c[2]), 2.0f));
      EXPECT_NEAR(d, 1.6f, 0.01f);
    }
  }
}

}  // namespace
