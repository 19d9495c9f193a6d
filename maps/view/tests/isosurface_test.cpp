// The isosurface view: depth colours, polygon groups, turning, the link
// file and the surface of a small map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "maps/view/view.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace mv = maps::view;
namespace mf = maps::map_files;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test runs going on at the same time from writing to one file.
fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

// A Gaussian blob at the centre of a cubic cell of 8 A on a 16^3 grid, with
// three atoms.
mf::Fourier_Map Blob_Map() {
  mf::Fourier_Map map;
  vdl::cell::Set_Crystal_Cell({8, 8, 8}, {90, 90, 90}, map.Map_Cell);
  vdl::symmetry::Set_SpaceGroup("P -1", map.Map_SpG);
  map.Grid.Grid_Dims = {16, 16, 16};
  map.Grid.Grid_Step = {1.0f / 16, 1.0f / 16, 1.0f / 16};
  map.Rho.resize(16 * 16 * 16);
  double sum = 0, sum2 = 0;
  for (int k = 0; k < 16; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        // Squared distance in grid steps from node 8, which is fraction 0.5 or 4 A on each axis;
        // the peak there is 10.
        const float d2 = static_cast<float>((i - 8) * (i - 8) + (j - 8) * (j - 8) + (k - 8) * (k - 8));
        const float r = 10.0f * std::exp(-d2 / 6.0f);
        // The first axis runs fastest: node (i, j, k) is at i + 16 * (j + 16 * k).
        map.Rho[static_cast<std::size_t>(i + 16 * (j + 16 * k))] = r;
        sum += r;
        sum2 += static_cast<double>(r) * r;
      }
  const double mean = sum / 4096.0;
  map.Grid.Rho_Mean = static_cast<float>(mean);
  // Sigma is the root of the mean square less the squared mean, over 4096 = 16^3 nodes. The level
  // tests need it, as levels are given in multiples of sigma.
  map.Grid.Rho_Sigma = static_cast<float>(std::sqrt(sum2 / 4096.0 - mean * mean));
  mf::Build_Display_Grid(map);
  vdl::atoms::Allocate_Atom_List(3, map.Map_Atoms);
  // The first atom sits on the peak, the others 0.8 A from it along x and y. All three share one
  // z, which the link test uses for its equal depths.
  const mv::Vec3 sites[] = {{0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, {0.5f, 0.6f, 0.5f}};
  for (std::size_t a = 0; a < 3; ++a) map.Map_Atoms.Atoms[a].Coords = {sites[a][0], sites[a][1], sites[a][2]};
  return map;
}

TEST(Isosurface, DepthColours) {
  // Colours fall from 95 at the smallest depth to 83 at the largest, so the midpoint is 89. A
  // range of zero width also gives 89 rather than a division by zero.
  EXPECT_EQ(mv::Get_Depth_Colour(0.0f, 0.0f, 1.0f), 95);
  EXPECT_EQ(mv::Get_Depth_Colour(1.0f, 0.0f, 1.0f), 83);
  EXPECT_EQ(mv::Get_Depth_Colour(0.5f, 0.0f, 1.0f), 89);
  EXPECT_EQ(mv::Get_Depth_Colour(2.0f, 2.0f, 2.0f), 89);  // one depth only
}

TEST(Isosurface, PolygonGroupsByCode) {
  mv::Map_View v;
  // code 4 (ten records), a record of code 0, one of code 7, code 5 (four).
  const int codes[] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 5, 0, 0, 0};
  // Each record's x and depth are its own index, so a corner's x tells which record it came from.
  for (std::size_t k = 0; k < std::size(codes); ++k)
    v.Iso_Points.push_back(
        {static_cast<float>(k), 1.0f, static_cast<float>(k), static_cast<float>(codes[k])});
  v.Iso_Count = static_cast<int32_t>(v.Iso_Points.size());
  const auto shapes = mv::Iso_Shapes(v);
  // Code 4 takes records 0 to 9 as two triangles and a quadrilateral (3 + 3 + 4 corners). Records
  // 10 and 11 give no shape. Code 5 takes 12 to 15 as a triangle on 12, 13, 14 and a line from 14
  // to 15.
  ASSERT_EQ(shapes.size(), 5u);
  EXPECT_EQ(shapes[0].Corners.size(), 3u);
  EXPECT_EQ(shapes[1].Corners.size(), 3u);
  EXPECT_EQ(shapes[2].Corners.size(), 4u);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(shapes[static_cast<std::size_t>(s)].Colour, 95);  // record 1's depth
  EXPECT_EQ(shapes[3].Corners.size(), 3u);
  ASSERT_EQ(shapes[4].Corners.size(), 2u);  // the line from the triangle's last corner
  EXPECT_FLOAT_EQ(shapes[4].Corners[0][0], 14.0f);
  EXPECT_FLOAT_EQ(shapes[4].Corners[1][0], 15.0f);
  // The depth range is that of the records in use.
  v.Iso_Points.resize(100, {0.0f, 0.0f, -50.0f, 0.0f});
  EXPECT_FLOAT_EQ(mv::Iso_Depth_Range(v)[0], 0.0f);
}

TEST(Isosurface, TurningAndDragging) {
  // Fixes the sense of rotation: a positive turn about y carries +x to +z.
  const mv::Vec3 p = mv::Turn_Point_About_Y({1, 0, 0}, 90.0f);
  EXPECT_NEAR(p[0], 0.0f, 1e-6);
  EXPECT_NEAR(p[2], 1.0f, 1e-6);
  mv::Map_View v;
  v.Iso_Points = {{1, 0, 0, 1}};
  v.Iso_Count = 1;
  v.Plot_X_Min = -2;
  v.Plot_X_Max = 2;
  v.Plot_Y_Min = -2;
  v.Plot_Y_Max = 2;
  v.Mouse_Button = 1;
  // The drag of 4 equals the plot width from -2 to 2. The point moves from x = 1 to cos 45 =
  // 0.7071, and the axes must turn with the points or they would no longer match the surface.
  EXPECT_TRUE(mv::Track_Iso_Pointer(v, 4.0f, 0.0f));  // the full width: 45 degrees about y
  EXPECT_NEAR(v.Iso_Points[0][0], std::cos(0.785398f), 1e-5);
  EXPECT_NEAR(v.Iso_Axes[0][2], std::sin(0.785398f), 1e-5);
  v.Mouse_Button = 3;
  // Kept beforehand because the points are changed in place. With button 3 the same sideways drag
  // no longer turns the surface; this step scales it by 1.05.
  const float before = v.Iso_Points[0][0];
  mv::Track_Iso_Pointer(v, 4.0f, 1.0f);
  EXPECT_NEAR(v.Iso_Points[0][0], before * 1.05f, 1e-6);
}

TEST(Isosurface, SurfaceOfABlobIsCentredAndFramed) {
  mf::Fourier_Map map = Blob_Map();
  mv::Map_View v;
  // A link file that does not exist must not stop the view from opening; it only leaves
  // Link_Present false.
  mv::Enter_Isosurface(map, v, "no-such-file.enl");
  EXPECT_EQ(v.View_Mode, 4);
  ASSERT_GT(v.Iso_Count, 0);
  EXPECT_FALSE(v.Link_Present);
  EXPECT_NEAR(v.Link_Centroid[0], 4.0f, 0.05f);  // the blob's centre, angstrom
  float r_max = 0.0f;
  for (int32_t k = 0; k < v.Iso_Count; ++k) {
    const auto& q = v.Iso_Points[static_cast<std::size_t>(k)];
    r_max = std::max(r_max, std::hypot(q[0], q[1], q[2]));
  }
  // Shows that the points are relative to the centroid: in cell coordinates the blob's centre
  // alone would be 4 * sqrt(3) = 6.93 A from the origin.
  EXPECT_LT(r_max, 4.0f);
  EXPECT_LT(v.Plot_X_Min, -0.5f);
  EXPECT_GT(v.Plot_X_Max, 0.5f);
  const int32_t count = v.Iso_Count;
  mv::Enter_Isosurface(map, v, "no-such-file.enl");  // a second time does nothing
  EXPECT_EQ(v.Iso_Count, count);
  // A change of 0.00005 counts as the same level and returns false; a real change returns true and
  // rebuilds the surface.
  EXPECT_FALSE(mv::Set_Iso_Level(map, v, v.Iso_Sigma_Level + 0.00005f));
  EXPECT_TRUE(mv::Set_Iso_Level(map, v, 3.0f));
  EXPECT_LT(v.Iso_Count, count);                      // a higher level: a smaller surface
  mv::Set_Iso_Box(map, v, {0.1f, 0.1f, 0.1f}, 1.0f);  // far from the blob
  EXPECT_EQ(v.Iso_Count, 0);
}

TEST(Isosurface, LinkFiles) {
  mf::Fourier_Map map = Blob_Map();
  struct Case {
    const char* text;
    bool ok;
    size_t entries;
    const char* message;  // the end of the message
  } cases[] = {
      {"! links\n1 1 2 2 3\n2 1 1 1\n3 1 1 1\n", true, 3, ""},
      {"1 1 1 2\n2 1 1 1\n", true, 2, ""},  // no comment line
      {"! a\n! b\n1 1 0\n2 1 0\n3 1 0\n", true, 3, ""},
      {"! links\n4 1 0\n", false, 0, "line 2, field 1: no such atom in the map's atom list"},
      {"! links\n1 9 0\n", false, 0, "line 2, field 2: no such symmetry operator"},
      {"! links\n1 1 11 1 1 1 1 1 1 1 1 1 1 1\n", false, 0,
       "line 2, field 3: the bond count must be 0 to 10"},
      {"! links\n1 1 3 1\n", false, 0, "line 2, field 5: fewer bonded entries than the bond count"},
      {"! links\n1 1 1 5\n", false, 0, "line 2, field 4: no such link entry"},
      // Saved on Windows, with plus signs; values that are no whole numbers.
      {"\xEF\xBB\xBF! links\r\n1 +1 2 2 3\r\n2 1 1 1\r\n3 1 1 1\r\n", true, 3, ""},
      {"! links\n1 2.5 0\n", false, 0, "line 2, field 2: '2.5' is not an integer"},
      {"! links\n1 1 1 2,5\n", false, 0, "line 2, field 4: three integers expected (atom, operator, bonds)"},
      {"! links\n1 ? 0\n", false, 0, "line 2, field 2: three integers expected (atom, operator, bonds)"},
  };
  const fs::path file = Temp("links.enl");
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Read_Link_File opens it. Each case overwrites the last.
    std::ofstream(file) << c.text;
    mv::Map_View v;
    std::string message;
    EXPECT_EQ(mv::Read_Link_File(map, v, file.string(), message), c.ok) << c.text;
    EXPECT_EQ(v.Link_Present, c.ok);
    if (c.ok) {
      EXPECT_EQ(v.Link_Table.size(), c.entries);
    } else {
      // The size is tested first because the unsigned subtraction below would wrap for a message
      // shorter than the expected ending.
      EXPECT_TRUE(message.size() >= std::strlen(c.message) &&
                  message.compare(message.size() - std::strlen(c.message), std::string::npos, c.message) == 0)
          << message;
      // The message must start with the file's path; rfind at position 0 is a starts-with test.
      EXPECT_EQ(message.rfind(file.string(), 0), 0u);
    }
  }
  std::ofstream(file) << cases[0].text;
  mv::Map_View v;
  std::string message;
  ASSERT_TRUE(mv::Read_Link_File(map, v, file.string(), message));
  // Atom 1 bonds to 2 and 3, each bonds back: at equal depths each bond twice.
  EXPECT_EQ(mv::Link_Lines(v).size(), 4u);
  // Entry 2 now lies at another depth than entry 1, so their bond is drawn from one end only: 1
  // line, plus 2 for the bond between entries 1 and 3.
  v.Link_Cart[1][2] = 1.0f;
  EXPECT_EQ(mv::Link_Lines(v).size(), 3u);
  fs::remove(file);
}

}  // namespace
