// Lattice vectors of a plane against numpy's brute force, and the zone and
// trapezoid options on faces built from known edges and planes; whole runs
// with golden screens, the bound on the plane lists included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "orbicon/geometry/geometry.hpp"
#include "orbicon/geometry/planes.hpp"
#include "orbicon_run.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace orbicon_run;
namespace geo = orbicon::geometry;

// Reads the blocks of the three kinds that the tests below use. Each test filters on `kind`, takes
// its inputs from the `head` fields and compares the results with `rows`.
std::vector<Block> Fixture_Blocks() {
  return orbicon_run::Fixture_Blocks("faces.txt", {"PLANE", "TRAPEZOID", "ZONE"});
}

// Reading stops at the first word that is no T, and the rest is dropped without notice: "1 0 x 2"
// gives two numbers, an empty text none. Callers that index the result rely on the text holding
// enough values.
template <typename T>
std::vector<T> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<T> v;
  for (T x{}; in >> x;) v.push_back(x);
  return v;
}

// The text must hold six numbers, the three lengths and then the three angles; the count is not
// checked here.
vdl::cell::Cell_Type Cell_Of(const std::string& text) {
  const auto p = Numbers<float>(text);
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  return cell;
}

geo::Vec3I Ints_Of(const std::string& text) {
  const auto v = Numbers<int>(text);
  return {v[0], v[1], v[2]};
}

// The head of a PLANE block holds the cell, the two vectors that span the plane, D for the direct
// lattice (anything else selects the reciprocal one) and the length limit. A row holds three
// indices and the length.
TEST(PlaneLatticeVectors, EqualABruteForceEnumeration) {
  for (const Block& b : Fixture_Blocks()) {
    if (b.kind != "PLANE") continue;
    geo::Plane_Vector_List list;
    ASSERT_TRUE(geo::Plane_Lattice_Vectors(
        Ints_Of(b.head[1]), Ints_Of(b.head[2]), std::stof(b.head[4]), Cell_Of(b.head[0]), list,
        b.head[3] == "D" ? geo::Lattice::Direct : geo::Lattice::Reciprocal));
    std::vector<std::pair<geo::Vec3I, float>> got;
    for (int32_t k = 0; k < list.Count; ++k) got.push_back({list.Indices[k], list.Lengths[k]});
    // The list comes in search order, so it is sorted by indices to line up with the rows, which
    // must stand in ascending order in the fixture.
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), b.rows.size()) << b.head[0] << " | " << b.head[1] << " | " << b.head[2];
    for (std::size_t k = 0; k < got.size(); ++k) {
      const auto want = Numbers<double>(b.rows[k]);
      EXPECT_EQ(got[k].first, (geo::Vec3I{static_cast<int>(want[0]), static_cast<int>(want[1]),
                                          static_cast<int>(want[2])}));
      EXPECT_NEAR(got[k].second, want[3], 2e-4);
    }
    // Entry k and entry Count + 1 - k are opposite vectors.
    for (int32_t k = 0; k < list.Count; ++k) {
      // Counted from 0, the partner of k is Count - 1 - k: with four vectors, 0 pairs with 3 and 1
      // with 2.
      const geo::Vec3I& a = list.Indices[k];
      const geo::Vec3I& o = list.Indices[list.Count - 1 - k];
      EXPECT_EQ(a, (geo::Vec3I{-o[0], -o[1], -o[2]}));
    }
  }
}

TEST(PlaneLatticeVectors, FollowTheSearchOrderAndRefuseLimitsBeyondTheBound) {
  vdl::cell::Cell_Type cubic;
  vdl::cell::Set_Crystal_Cell({4, 4, 4}, {90, 90, 90}, cubic);
  geo::Plane_Vector_List list;
  // In a cube of edge 4 the limit 4.5 admits only the two axes and their opposites, since the
  // diagonal [1 1 0] is already 5.66 long.
  ASSERT_TRUE(geo::Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 4.5F, cubic, list, geo::Lattice::Direct));
  ASSERT_EQ(list.Count, 4);
  EXPECT_EQ(list.Indices[0], (geo::Vec3I{-1, 0, 0}));
  EXPECT_EQ(list.Indices[2], (geo::Vec3I{0, 1, 0}));
  EXPECT_NEAR(list.Cartesian[2][1], 4.0F, 1e-5F);
  EXPECT_NEAR(geo::Angle_From_Norms(list.Cartesian[3], 4.0F, list.Cartesian[0], 4.0F), 180.0F, 1e-4F);
  // A limit below the shortest vector is no failure: the call succeeds with an empty list. The
  // limit of 1000 further down is refused with false.
  ASSERT_TRUE(geo::Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 3.9F, cubic, list, geo::Lattice::Direct));
  EXPECT_EQ(list.Count, 0);
  EXPECT_FALSE(geo::Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 1000.0F, cubic, list, geo::Lattice::Direct));
  EXPECT_EQ(list.Count, 0);
}

// Answers that lead from the principal menu through the geometry menu to the cell entry. The final
// 0 leaves the cell sub-menu, so the caller's text must go on with the number of a geometry
// option.
std::string Cell_Entry(const std::string& cell) { return "5\n1\n1\nC\n" + cell + "\n\n0\n"; }

TEST(FaceOptions, TrapezoidsOfKnownEdgesAreIndexedWithoutResidual) {
  for (const Block& b : Fixture_Blocks()) {
    if (b.kind != "TRAPEZOID") continue;
    const auto a = Numbers<double>(b.head[2]);
    std::ostringstream in;
    // The default of six significant digits would cut an angle such as 123.45678 to 123.457, and
    // the rounding could show up in the residual that must be zero.
    in.precision(8);
    in << Cell_Entry(b.head[0]) << "10\n"
       << b.head[1] << "\n"
       << a[0] << "\n"
       << a[1] << "\n"
       << a[2] << "\n"
       << b.head[3] << "\n1\n\n\n\n\n";
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(dir, in.str());
    EXPECT_NE(r.screen.find(" of R-Factor(%)=  0.000"), std::string::npos) << b.head[0] << "\n" << r.screen;
    // The four rows of the best solution: given, calculated and their
    // difference, the difference 0 to the third decimal.
    const std::vector<std::string> lines = Lines(r.screen);
    const auto head = std::find(lines.begin(), lines.end(),
                                "           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal");
    ASSERT_NE(head, lines.end());
    for (int k = 0; k < 4; ++k) {
      // The rows begin two lines below the heading, and the last 12 characters of each hold the
      // Obs-Cal column.
      const std::string& row = *(head + 2 + k);
      EXPECT_NEAR(std::stod(row.substr(row.size() - 12)), 0.0, 1e-3) << row;
    }
    fs::remove_all(dir);
  }
}

// A ZONE row holds the indices of two planes and the angle between them. That angle is typed as
// the one special angle, so the listing must contain this very pair.
TEST(FaceOptions, ZonePlanesMatchTheFaceAngleOfTwoKnownPlanes) {
  for (const Block& b : Fixture_Blocks()) {
    if (b.kind != "ZONE") continue;
    const auto w = Numbers<double>(b.rows[0]);
    std::ostringstream in;
    in.precision(8);
    in << Cell_Entry(b.head[0]) << "9\n"
       << b.head[1] << "\n1\n"
       << w[6] << "\n1\n"
       << b.head[2] << "\n\n\n\n\n";
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(dir, in.str());
    const std::vector<std::string> lines = Lines(r.screen);
    const auto block = std::find(lines.begin(), lines.end(),
                                 "    Special angles to compare with calculations");
    ASSERT_NE(block, lines.end()) << b.head[0];
    bool found = false;
    // The listing starts five lines below its title and ends at a short line or at one that does
    // not read as eight numbers: six indices, then two values of which the last is the calculated
    // angle.
    for (auto it = block + 5; it != lines.end() && it->size() > 40; ++it) {
      const auto v = Numbers<double>(*it);
      if (v.size() != 8) break;
      const bool same = (v[0] == w[0] && v[1] == w[1] && v[2] == w[2] && v[3] == w[3] && v[4] == w[4] &&
                         v[5] == w[5]);
      if (same) {
        found = true;
        EXPECT_NEAR(v[7], w[6], 2e-3);
      }
      // Other pairs may be listed too, but each must lie within the tolerance of 1 degree typed
      // after the angle.
      EXPECT_LT(std::fabs(v[7] - w[6]), 1.0);
    }
    EXPECT_TRUE(found) << b.head[0];
    fs::remove_all(dir);
  }
}

// The polygon variant, run in the process on the recording screen: a
// hexagon of the hexagonal (0 0 1) face is closed from pairs at 120 degrees
// (or their supplements); more than 40 edges are refused.
TEST(FaceOptions, PolygonsCloseTheirOutlineAndAreBounded) {
  namespace msg = vdl::messages;
  // No menu runs here, so the cell and its flag are set directly in the shared geometry state. The
  // flag and the message sink are put back below, or later tests in this process would see them.
  vdl::cell::Set_Crystal_Cell({3.2F, 3.2F, 5.2F}, {90.0F, 90.0F, 120.0F}, geo::Current_Cell);
  geo::Cell_Given = true;
  msg::Start_Recording();
  // The answers are taken in this order: the face, six edges with their angles (6 x 120 = 720
  // degrees, the sum for a closed hexagon), the length limit 3.3, and then a second round with 41
  // edges.
  for (const char* a :
       {"0 0 1", "6", "120", "120", "120", "120", "120", "120", "3.3", "1", "", "0 0 1", "41", "", ""})
    msg::Recorded().answers.push_back(a);
  geo::Index_Polygon_Edges();
  const std::string screen = msg::Recorded().screen;
  msg::Set_Message_Sink(msg::Console_Sink);
  geo::Cell_Given = false;
  EXPECT_NE(screen.find("    Solutions #    1:"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" -> At most 40 edges ... retry!"), std::string::npos);
  // The six directions of the face up to 3.3 angstrom, with their lengths.
  EXPECT_NE(screen.find("       1   0   0         3.200"), std::string::npos);
  // With gamma at 120 degrees [1 1 0] is as long as an axis, 3.2, while [1 -1 0] measures 5.54 and
  // falls beyond the limit.
  EXPECT_NE(screen.find("       1   1   0         3.200"), std::string::npos);
}

// Both options run in one session on a cell entered once, so one answer too many or too few shifts
// the meaning of all that follow.
TEST(FaceOptions, WholeRunsMatchTheirGoldenScreens) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      // The worked zone example with two special angles, a tolerance
      // raised to 1, and a d-spacing giving too many planes; then the
      // trapezoid example, a rectangle (no solution) and no basis.
      {"faces", Cell_Entry("4 4 4 90 90 90") + "9\n0 0 1\n2\n90\n\n45.5\n0.2\n1.5\n\n0 0 1\n0\n0.01\n\n\n"
                                               "10\n0 0 1\n45\n135\n90\n6\n1\n\n0 0 1\n90\n90\n90\n6\n1\n\n"
                                               "0 0 0\n90\n90\n90\n6\n1\n\n\n\n\n"},
  };
  Expect_Golden_Runs(runs);
}

}  // namespace
