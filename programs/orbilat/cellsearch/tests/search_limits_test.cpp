// The search on hand-made point sets: a cubic lattice indexed exactly, the
// empty view, and the refusal of a point set whose vector list would grow
// beyond what the search can pass.
#include <gtest/gtest.h>

#include <string>

#include "orbilat/cellsearch/cellsearch.hpp"

namespace {

using orbilat::job::Job_Data;

// Points of the lattice with edge e (reciprocal angstrom) up to n steps.
Job_Data Cubic_Points(float e, int n, float d_min) {
  Job_Data job;
  job.d_min = d_min;
  job.limits = {-10, -10, -10, 10, 10, 10};
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        job.lattice_points.push_back(
            {e * static_cast<float>(h), e * static_cast<float>(k), e * static_cast<float>(l), 0.0f, 0.0f});
      }
  job.n_points = static_cast<int64_t>(job.lattice_points.size());
  job.point_visible.assign(job.lattice_points.size(), true);
  job.point_hkl.assign(job.lattice_points.size(), {});
  return job;
}

TEST(Search_Cell, IndexesAPrimitiveCubicLattice) {
  Job_Data job = Cubic_Points(0.25f, 2, 1.0f);
  orbilat::cellsearch::Search_Summary found;
  testing::internal::CaptureStdout();
  const bool ok = orbilat::cellsearch::Search_Cell(job, &found);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ok);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(job.cells[0].Cell_Lengths[k], 4.0f, 1e-4f);
    EXPECT_NEAR(job.cells[0].Cell_Angles[k], 90.0f, 1e-3f);
  }
  EXPECT_LT(found.rfactor, 1e-5f);
  // Every point's indices are its lattice indices, up to one change of the
  // axes that the cubic cell allows: the map from points to indices keeps
  // the lengths.
  for (std::size_t p = 0; p < job.lattice_points.size(); ++p) {
    const auto& x = job.lattice_points[p];
    const auto& h = job.point_hkl[p];
    const float n2 = (x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / 0.0625f;
    EXPECT_NEAR(static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]), n2, 1e-3f) << p;
  }
}

TEST(Search_Cell, EmptyViewFindsNothing) {
  Job_Data job = Cubic_Points(0.25f, 1, 1.0f);
  job.point_visible.assign(job.point_visible.size(), false);
  const auto cell_before = job.cells[0].Cell_Lengths;
  testing::internal::CaptureStdout();
  const bool ok = orbilat::cellsearch::Search_Cell(job);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find(" => Number of spot + inter-spot vectors:      0"), std::string::npos) << out;
  EXPECT_NE(out.find(" => There are      0 non-parallel vectors"), std::string::npos) << out;
  EXPECT_NE(out.find(" => A total of    0 different cells has been found"), std::string::npos) << out;
  EXPECT_EQ(out.find("Printing the list"), std::string::npos);
  EXPECT_EQ(job.cells[0].Cell_Lengths, cell_before);
}

TEST(Search_Cell, RefusesMoreVectorsThanItCanPass) {
  // 20^3 points within reach of each other: far beyond the vector limit.
  Job_Data job = Cubic_Points(0.01f, 10, 0.01f);
  testing::internal::CaptureStdout();
  const bool ok = orbilat::cellsearch::Search_Cell(job);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(job.input_error);
  EXPECT_NE(job.error_text.find("200000"), std::string::npos) << job.error_text;
  EXPECT_NE(job.error_text.find(std::to_string(job.n_points)), std::string::npos) << job.error_text;
  EXPECT_EQ(job.point_hkl[0], (orbilat::job::Vec3I{}));
}

}  // namespace
