// Scattering vectors of detector angles and the reciprocal axes of the
// job's cells.
#include <gtest/gtest.h>

#include <cmath>

#include "orbilat/lattice/lattice.hpp"

namespace {

using orbilat::job::Angle_Record;
using orbilat::job::Job_Data;
namespace lat = orbilat::lattice;

float Norm(const lat::Vec3R& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Job_Data Angle_Job(int32_t geometry, std::vector<Angle_Record> angles) {
  Job_Data job;
  job.geometry = geometry;
  job.lambda = 1.5f;
  job.det_distance = 100.0f;
  job.limits = {-1, -1, -1, 1, 1, 1};
  job.angles = std::move(angles);
  return job;
}

TEST(Build_Angle_Points, LengthsFollowBraggsLaw) {
  // Every geometry puts a spot at scattering angle 2 theta at |Q| =
  // 2 sin(theta) / lambda, whatever the sample angles.
  const float two_theta = 40.0f, q = 2.0f * std::sin(20.0f * 3.14159265f / 180.0f) / 1.5f;
  const float x = 100.0f * std::tan(two_theta * 3.14159265f / 180.0f);
  struct Case {
    int32_t geometry;
    Angle_Record a;
  };
  const Case cases[] = {
      {0, {0, 0, 20.0f, 30.0f, 40.0f, 0, 0, {}}},
      {1, {two_theta, 0, 10.0f, 30.0f, 40.0f, 0, 0, {}}},
      {2, {0, 0, 10.0f, 30.0f, 40.0f, -x, 0, {}}},
      {3, {two_theta, 0, 10.0f, 0, 0, 0, 0, {}}},
      {4, {0, 0, 0, 0, 0, -x, 0, {}}},
  };
  for (const Case& c : cases) {
    Job_Data job = Angle_Job(c.geometry, {c.a});
    lat::Build_Angle_Points(job);
    ASSERT_EQ(job.n_points, 1);
    EXPECT_NEAR(Norm(job.angles[0].scatt_vector), q, 1e-5f) << "geometry " << c.geometry;
    EXPECT_FLOAT_EQ(job.lattice_points[0][3], 100.0f);
    EXPECT_NEAR(job.lattice_points[0][4], 1.0f / q, 1e-3f);
    EXPECT_TRUE(job.point_visible[0]);
  }
}

TEST(Build_Angle_Points, EdgeLines) {
  // Bisecting with omega 0: the zero vector, d infinite.
  Job_Data job = Angle_Job(0, {Angle_Record{}});
  lat::Build_Angle_Points(job);
  EXPECT_FLOAT_EQ(Norm(job.angles[0].scatt_vector), 0.0f);
  EXPECT_TRUE(std::isinf(job.lattice_points[0][4]));
  // Normal beam with an area detector does not use omega.
  Job_Data a = Angle_Job(4, {{10, 5, 0, 0, 0, 3, 4, {}}, {10, 5, 77, 0, 0, 3, 4, {}}});
  lat::Build_Angle_Points(a);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(a.angles[0].scatt_vector[k], a.angles[1].scatt_vector[k]);
  // Without a geometry the vectors stay as they were.
  Job_Data none = Angle_Job(-1, {{10, 5, 7, 0, 0, 3, 4, {0.1f, 0.2f, 0.3f}}});
  lat::Build_Angle_Points(none, lat::Mat3R{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}});
  EXPECT_FLOAT_EQ(none.angles[0].scatt_vector[0], 0.1f);
  EXPECT_FLOAT_EQ(none.lattice_points[0][0], 0.2f);  // turned after the box test
}

TEST(Set_Cell_Axes, AxesOfEachCellInItsFrame) {
  Job_Data job;
  job.n_cells = 2;
  vdl::cell::Set_Crystal_Cell({4, 4, 4}, {90, 90, 90}, job.cells[0]);
  vdl::cell::Set_Crystal_Cell({5.43f, 7.12f, 9.87f}, {90, 104.3f, 90}, job.cells[1]);
  lat::Set_Cell_Axes(job);
  EXPECT_NEAR(lat::Reference_Axes[0][1][0], 0.25f, 1e-6f);
  EXPECT_NEAR(lat::Reference_Matrix[0][0], 4.0f, 1e-5f);
  const auto& m = lat::Reference_Axes[1];
  EXPECT_NEAR(Norm(m[1]), job.cells[1].Rec_Lengths[0], 1e-5f);
  EXPECT_NEAR(Norm(m[3]), job.cells[1].Rec_Lengths[2], 1e-5f);
  EXPECT_NEAR(m[2][2], 0.0f, 1e-6f);  // b* in the frame's xy plane
  EXPECT_EQ(lat::Cell_Axes, lat::Reference_Axes);
}

}  // namespace
