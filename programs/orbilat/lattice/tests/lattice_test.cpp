// Plane frames, plane nodes and the lattice points of electron-diffraction
// planes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orbilat/lattice/lattice.hpp"

namespace {

using orbilat::job::Job_Data;
namespace lat = orbilat::lattice;

vdl::cell::Cell_Type Cell(float a, float b, float c, float al, float be, float ga) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

TEST(Plane_Frame, CubicFrameIsScaledIdentity) {
  const lat::Mat3R m = lat::Plane_Frame({1, 0, 0}, {0, 1, 0}, Cell(4, 4, 4, 90, 90, 90));
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 0.25f : 0.0f, 1e-6f) << i << j;
  EXPECT_NEAR(lat::Symbol_Size, 0.175f, 1e-6f);
}

TEST(Plane_Frame, KeepsMetricLengthsAndPutsThePlaneInXY) {
  // A monoclinic plane (h0l): lengths and the angle of the metric come back
  // in the frame, and the plane lies at z = 0 with u2 on the side of +y.
  const auto cell = Cell(5.43f, 7.12f, 9.87f, 90, 104.3f, 90);
  const lat::Mat3R m = lat::Plane_Frame({1, 0, 0}, {0, 0, 1}, cell);
  const lat::Vec3R e1 = vdl::math3d::Mat_Vec(m, lat::Vec3R{1, 0, 0});
  const lat::Vec3R e2 = vdl::math3d::Mat_Vec(m, lat::Vec3R{0, 0, 1});
  EXPECT_NEAR(e1[0], cell.Rec_Lengths[0], 1e-5f);
  EXPECT_NEAR(e1[1], 0.0f, 1e-6f);
  EXPECT_NEAR(std::hypot(e2[0], e2[1]), cell.Rec_Lengths[2], 1e-5f);
  EXPECT_NEAR(e2[2], 0.0f, 1e-6f);
  EXPECT_GT(e2[1], 0.0f);
  EXPECT_NEAR(std::acos(e2[0] / cell.Rec_Lengths[2]) * 57.29578f, cell.Rec_Angles[1], 1e-3f);
}

TEST(Build_Plane_Nodes, NodesWithinResolutionOnly) {
  Job_Data job;
  job.cells[0] = Cell(4, 4, 4, 90, 90, 90);
  // a* = 0.25: N1 = nint(4)+1 = 5 steps each way, but only |H| <= 1 kept.
  const int64_t n = lat::Build_Plane_Nodes(job, {1, 0, 0}, {0, 1, 0}, 1.0f);
  int64_t expected = 0;
  for (int i = -5; i <= 5; ++i)
    for (int j = -5; j <= 5; ++j)
      if ((i || j) && i * i + j * j <= 16) ++expected;
  EXPECT_EQ(n, expected);
  for (const auto& node : lat::Plane_Nodes) EXPECT_GE(node.d, 1.0f);
  // A resolution that is not positive is refused and keeps the nodes.
  for (float d : {0.0f, -1.0f}) {
    EXPECT_EQ(lat::Build_Plane_Nodes(job, {1, 0, 0}, {0, 1, 0}, d), -1);
    EXPECT_TRUE(job.input_error);
    EXPECT_EQ(static_cast<int64_t>(lat::Plane_Nodes.size()), expected);
    job.input_error = false;
  }
}

TEST(Build_ED_Points, SquareNetAndHiddenPlane) {
  Job_Data job;
  job.limits = {-1, -1, -1, 1, 1, 1};
  job.n_planes = 2;
  job.planes[0] = {0.5f, 0.5f, 90.0f, 0.0f, {}, {}, {}, 'P', true, 0, 0};
  job.planes[1] = {0.3f, 0.3f, 90.0f, 30.0f, {}, {}, {}, 'P', false, 0, 0};
  testing::internal::CaptureStdout();
  ASSERT_TRUE(lat::Build_ED_Points(job, 1.0f));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(job.n_points, 12);
  EXPECT_NE(out.find(" => D_min=   1.000   N_refobs=    12"), std::string::npos) << out;
  const auto& u1 = job.lattice_points[static_cast<std::size_t>(job.planes[0].node_u1 - 1)];
  const auto& u2 = job.lattice_points[static_cast<std::size_t>(job.planes[0].node_u2 - 1)];
  EXPECT_NEAR(u1[0], 0.5f, 1e-6f);
  EXPECT_NEAR(u1[1], 0.0f, 1e-6f);
  EXPECT_NEAR(u2[0], 0.0f, 1e-6f);
  EXPECT_NEAR(u2[1], 0.5f, 1e-6f);
  EXPECT_EQ(job.planes[1].node_u1, 0);
  EXPECT_EQ(job.planes[1].node_u2, 0);
}

TEST(Build_ED_Points, RefusesWhatCannotBeBuilt) {
  Job_Data job;
  job.n_planes = 1;
  job.planes[0] = {1e-7f, 1e-7f, 90.0f, 0.0f, {}, {}, {}, 'P', true, 0, 0};
  EXPECT_FALSE(lat::Build_ED_Points(job, 1.0f));  // 1e14 points
  EXPECT_TRUE(job.input_error);
  // A subnormal length asks for more points than any integer can count.
  job = Job_Data{};
  job.n_planes = 1;
  job.planes[0] = {1e-45f, 0.5f, 90.0f, 0.0f, {}, {}, {}, 'P', true, 0, 0};
  EXPECT_FALSE(lat::Build_ED_Points(job, 1.0f));
  EXPECT_EQ(job.error_text.rfind("Too many lattice points ( 9.991E+45)", 0), 0U) << job.error_text;
  EXPECT_TRUE(job.input_error);
  // A camera constant can scale a length past the range of a real.
  job = Job_Data{};
  job.n_planes = 1;
  job.planes[0] = {0.2f, std::numeric_limits<float>::infinity(), 90.0f, 0.0f, {}, {}, {}, 'P', true, 0, 0};
  EXPECT_FALSE(lat::Build_ED_Points(job, 1.0f));
  EXPECT_TRUE(job.input_error);
  job = Job_Data{};
  job.n_planes = 1;
  job.planes[0] = {0.5f, 0.5f, 90.0f, 0.0f, {}, {}, {}, 'P', true, 0, 0};
  EXPECT_FALSE(lat::Build_ED_Points(job, 0.0f));
  EXPECT_TRUE(job.input_error);
  EXPECT_EQ(job.n_points, 0);
}

}  // namespace

namespace {

TEST(Build_Box_Nodes, NodesPointsAndLayers) {
  Job_Data job;
  vdl::cell::Set_Crystal_Cell({4, 4, 4}, {90, 90, 90}, job.cells[0]);
  job.d_min = 1.0f;
  auto& list = job.reflections;
  list.Num_Refl = 2;
  list.Refl.resize(2);
  list.Refl[0].Hkl = {1, -2, 3};
  list.Refl[0].Fobs = 5.0f;
  list.Refl[0].Fcalc = 6.0f;
  list.Refl[0].Stl = 0.25f;
  list.Refl[1].Hkl = {-1, 0, 2};
  list.Refl[1].Stl = 0.2f;
  // The nodes of the sphere |H| <= 1 in a box of nint(4)+1 = 5 steps.
  const int64_t n = lat::Build_Box_Nodes(job, 1, lat::Mat3R{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  int64_t expected = 0;
  for (int h = -5; h <= 5; ++h)
    for (int k = -5; k <= 5; ++k)
      for (int l = -5; l <= 5; ++l)
        if ((h || k || l) && h * h + k * k + l * l <= 16) ++expected;
  EXPECT_EQ(n, expected);
  for (const auto& node : lat::Plane_Nodes) EXPECT_LE(node.d, 1.0f + 1e-6f);
  ASSERT_EQ(job.n_points, 2);
  // (1,-2,3)/4 turned by the rotation: x = -y, y = x.
  EXPECT_NEAR(job.lattice_points[0][0], 0.5f, 1e-6f);
  EXPECT_NEAR(job.lattice_points[0][1], 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(job.lattice_points[0][3], 6.0f);
  EXPECT_FLOAT_EQ(job.lattice_points[0][4], 4.0f);
  EXPECT_EQ(job.point_hkl[1], (orbilat::job::Vec3I{-1, 0, 2}));

  std::array<std::array<int32_t, 2>, 3> range{};
  std::array<int32_t, 4> layer{};
  lat::Set_Layer_Ranges(job, range, layer);
  EXPECT_EQ(range[0], (std::array<int32_t, 2>{-1, 1}));
  EXPECT_EQ(range[1], (std::array<int32_t, 2>{-2, 0}));
  EXPECT_EQ(range[2], (std::array<int32_t, 2>{2, 3}));
  EXPECT_EQ(layer, (std::array<int32_t, 4>{0, 0, 2, 0}));

  job.d_min = 0.0f;
  EXPECT_EQ(lat::Build_Box_Nodes(job, 0), -1);
  EXPECT_TRUE(job.input_error);
  EXPECT_EQ(static_cast<int64_t>(lat::Plane_Nodes.size()), expected);
}

}  // namespace
