/*
 * Checks the centre and mean of Plane_And_Centroid together with its error state. A table covers
 * exact circles and spheres and each expected failure message, and a second test compares a
 * least-squares sphere with fixture values and tries n below and beyond the list length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vdl/math3d/polyhedra.hpp"
#include "vdl/math3d/tests/geometry_fixture.hpp"

namespace {

using namespace vdl::math3d;

// An empty message marks a case that must succeed.
struct Case {
  const char* label;
  std::vector<Vec3<float>> vertices;
  Vec3<float> centre, mean;
  const char* message;
};

TEST(PlaneAndCentroid, CircleAndSphereCentresAndFailures) {
  // The right triangle tells the two outputs apart: its circle centre is the midpoint (1, 1, 0) of
  // the hypotenuse, its mean (2/3, 2/3, 0). The shifted tetrahedron has all vertices at squared
  // distance 3 from (5, 6, 7).
  const std::vector<Case> cases = {
      {"right triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {1, 1, 0}, {2.0f / 3, 2.0f / 3, 0}, ""},
      {"raised triangle", {{1, 1, 1}, {3, 1, 1}, {1, 3, 1}}, {2, 2, 1}, {5.0f / 3, 5.0f / 3, 1}, ""},
      // Equilateral triangle in a tilted plane: the circle centre is the mean.
      {"tilted equilateral",
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       {1.0f / 3, 1.0f / 3, 1.0f / 3},
       {1.0f / 3, 1.0f / 3, 1.0f / 3},
       ""},
      {"shifted tetrahedron", {{6, 7, 8}, {6, 5, 6}, {4, 7, 6}, {4, 5, 8}}, {5, 6, 7}, {5, 6, 7}, ""},
      {"coplanar points",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
       {0, 0, 0},
       {0, 0, 0},
       "Determinant is singular to calculate Centroid point"},
      {"collinear points",
       {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
       {0, 0, 0},
       {0, 0, 0},
       "Imposible to define a Plane with the three given points"},
      {"short edge",
       {{0, 0, 0}, {1.0e-5f, 0, 0}, {0, 100000, 0}},
       {0, 0, 0},
       {0, 0, 0},
       "Check your points! Seems that two of them are equal"},
      {"two vertices",
       {{0, 0, 0}, {1, 0, 0}},
       {0, 0, 0},
       {0, 0, 0},
       "Centroid calculation needs 3 vertives as minimum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Start values that no case expects, so the zeros after a failure must have been written by
    // the call.
    Vec3<float> centre{-9, -9, -9}, mean{-9, -9, -9};
    Plane_And_Centroid(static_cast<int32_t>(c.vertices.size()), c.vertices, centre, mean);
    EXPECT_EQ(Err_Math3D_Mess, c.message);
    EXPECT_EQ(Err_Math3D, *c.message != '\0');
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(centre[k], c.centre[k], 2e-5);
      EXPECT_NEAR(mean[k], c.mean[k], 1e-6);
    }
  }
}

TEST(PlaneAndCentroid, BestSphereMatchesLeastSquares) {
  const auto& p = geometry_fixture::Sphere_Points;
  Vec3<float> centre{}, mean{};
  Plane_And_Centroid(p.size(), p, centre, mean);
  ASSERT_FALSE(Err_Math3D) << Err_Math3D_Mess;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(centre[k], geometry_fixture::Sphere_Centre[k], 5e-5);
    EXPECT_NEAR(mean[k], geometry_fixture::Sphere_Mean[k], 1e-6);
  }
  // Only the leading n vertices are used; n beyond the list is refused.
  Plane_And_Centroid(3, p, centre, mean);
  EXPECT_FALSE(Err_Math3D);
  // centre still holds the three-vertex result, which the refused call has to overwrite with
  // zeros.
  Plane_And_Centroid(p.size() + 1, p, centre, mean);
  EXPECT_TRUE(Err_Math3D);
  EXPECT_EQ(centre, (Vec3<float>{0, 0, 0}));
}

}  // namespace
