/*
 * Checks the polyhedron volume, the plane through three points, the symmetric eigen-solver and the
 * checked inverse against results known in closed form, fixture values or defining identities.
 * Expect_Eigenpairs verifies A.v = lambda.v and orthonormality, so those tests need not fix the
 * order or sign of eigenvectors. Err_Math3D is global and describes the latest call that touches
 * it, so each check of it has to follow the call it is meant for.
 */
#include "vdl/math3d/polyhedra.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vdl/math3d/tests/geometry_fixture.hpp"

namespace {

using namespace vdl::math3d;

using Vertices = std::vector<Vec3<float>>;

// Eight corner pyramids of volume 1/6 make up 4/3.
const Vertices Octahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Four alternate corners of the cube of side 2: cutting off four corners of volume 4/3 leaves 8 -
// 16/3 = 8/3.
const Vertices Tetrahedron = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};

// Every face holds four coplanar vertices, which exercises the square faces: six pyramids of base
// 4 and height 1 give 8.
Vertices Cube() {
  Vertices v;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) v.push_back({x, y, z});
  return v;
}

float Volume(const Vertices& v, const Vec3<float>& centre) {
  return Polyhedron_Volume(static_cast<int32_t>(v.size()), v, centre);
}

TEST(PolyhedronVolume, TriangularAndSquareFaces) {
  EXPECT_NEAR(Volume(Octahedron, {0, 0, 0}), 4.0f / 3, 1e-6);
  EXPECT_NEAR(Volume(Cube(), {0, 0, 0}), 8.0f, 1e-5);
  EXPECT_NEAR(Volume(Tetrahedron, {0, 0, 0}), 8.0f / 3, 1e-6);
  // Moving the centre inside the solid changes the single pyramids but not their sum.
  EXPECT_NEAR(Volume(Tetrahedron, {0.2f, 0.1f, 0}), 8.0f / 3, 1e-5);
  EXPECT_FALSE(Err_Math3D);
  const auto& p = geometry_fixture::Polyhedron;
  EXPECT_NEAR(Polyhedron_Volume(p.size(), p, geometry_fixture::Polyhedron_Centre),
              geometry_fixture::Polyhedron_Volume, 1e-5);
}

// Three collinear vertices (an edge midpoint) span no triangle; they must
// not spoil the sum.
TEST(PolyhedronVolume, CollinearVerticesAddNothing) {
  Vertices v = Octahedron;
  // The midpoint of the edge from (1, 0, 0) to (0, 1, 0) leaves the solid unchanged.
  v.push_back({0.5f, 0.5f, 0});
  const float volume = Volume(v, {0, 0, 0});
  EXPECT_NEAR(volume, 4.0f / 3, 1e-6);
  EXPECT_FALSE(Err_Math3D);
}

TEST(PolyhedronVolume, TooFewVerticesOrShortList) {
  EXPECT_EQ(Polyhedron_Volume(3, Tetrahedron, {0, 0, 0}), 0.0f);
  EXPECT_TRUE(Err_Math3D);
  EXPECT_EQ(Err_Math3D_Mess, "The number of vertices for polyhedron volume is less than 4");
  // Five vertices are requested from a list of four.
  EXPECT_EQ(Polyhedron_Volume(5, Tetrahedron, {0, 0, 0}), 0.0f);
  EXPECT_TRUE(Err_Math3D);
  // Only the leading n vertices count.
  Vertices longer = Tetrahedron;
  // This vertex lies far outside the tetrahedron and would enlarge the volume if it were counted.
  longer.push_back({10, 10, 10});
  EXPECT_NEAR(Polyhedron_Volume(4, longer, {0, 0, 0}), 8.0f / 3, 1e-6);
  EXPECT_FALSE(Err_Math3D);
}

TEST(PlaneFromPoints, CoefficientsOfThePlane) {
  float a, b, c, d;
  Plane_From_Points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, a, b, c, d);
  EXPECT_EQ((std::array<float, 4>{a, b, c, d}), (std::array<float, 4>{0, 0, 1, 0}));
  // The plane z = 5 keeps the normal (0, 0, 1) and gets d = -5.
  Plane_From_Points({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, a, b, c, d);
  EXPECT_EQ((std::array<float, 4>{a, b, c, d}), (std::array<float, 4>{0, 0, 1, -5}));
  // All three points satisfy x + y + z = 6, and with such small integers the sum below is exact in
  // float.
  Plane_From_Points({1, 2, 3}, {2, 3, 1}, {0, 4, 2}, a, b, c, d);
  for (const Vec3<float>& p : {Vec3<float>{1, 2, 3}, Vec3<float>{2, 3, 1}, Vec3<float>{0, 4, 2}})
    EXPECT_EQ(a * p[0] + b * p[1] + c * p[2] + d, 0.0f);
  Plane_From_Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, a, b, c, d);
  EXPECT_EQ((std::array<float, 4>{a, b, c, d}), (std::array<float, 4>{0, 0, 0, 0}));
}

// Columns of evecs are orthonormal eigenvectors of the symmetric matrix
// with upper triangle a.
void Expect_Eigenpairs(const Mat3<float>& a, const Vec3<float>& evals, const Mat3<float>& evecs, double tol) {
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) {
      double av = 0;
      // Elements below the diagonal are taken from their mirror image above it, as the solver
      // reads just the upper triangle. Sums run in double to keep the check's own rounding small.
      for (int j = 0; j < 3; ++j) av += double(i <= j ? a[i][j] : a[j][i]) * evecs[j][k];
      EXPECT_NEAR(av, double(evals[k]) * evecs[i][k], tol) << "eigenpair " << k + 1 << " row " << i + 1;
    }
    for (int l = 0; l < 3; ++l) {
      double dot = 0;
      for (int i = 0; i < 3; ++i) dot += double(evecs[i][k]) * evecs[i][l];
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-6);
    }
  }
}

// Expansion along the first row in double; its sign tells whether a set of eigenvectors is
// right-handed.
double Det(const Mat3<float>& m) {
  return double(m[0][0]) * (double(m[1][1]) * m[2][2] - double(m[1][2]) * m[2][1]) -
         double(m[0][1]) * (double(m[1][0]) * m[2][2] - double(m[1][2]) * m[2][0]) +
         double(m[0][2]) * (double(m[1][0]) * m[2][1] - double(m[1][1]) * m[2][0]);
}

TEST(DiagonalizeSymm3, DiagonalAndBlockMatrices) {
  Vec3<float> evals{};
  Mat3<float> evecs{};
  // A matrix that is already diagonal comes back exactly, with the eigenvalues in the order of the
  // diagonal, 3, 1, 2, and not sorted.
  Diagonalize_Symm3({{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, evals, evecs);
  EXPECT_FALSE(Err_Math3D);
  EXPECT_EQ(evals, (Vec3<float>{3, 1, 2}));
  EXPECT_EQ(evecs, (Mat3<float>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

  // The upper 2x2 block has eigenvalues 2 + 1 = 3 and 2 - 1 = 1. Its eigenvectors have components
  // of size 1/sqrt(2), of equal sign for 3 and of opposite sign for 1; the overall sign stays
  // open.
  const Mat3<float> block = {{{2, 1, 0}, {1, 2, 0}, {0, 0, 3}}};
  Diagonalize_Symm3(block, evals, evecs);
  EXPECT_FALSE(Err_Math3D);
  EXPECT_NEAR(evals[0], 3, 1e-6);
  EXPECT_NEAR(evals[1], 1, 1e-6);
  EXPECT_NEAR(evals[2], 3, 1e-6);
  const float r = 1 / std::sqrt(2.0f);
  EXPECT_NEAR(std::abs(evecs[0][0]), r, 1e-6);
  EXPECT_NEAR(evecs[1][0], evecs[0][0], 1e-6);
  EXPECT_NEAR(evecs[1][1], -evecs[0][1], 1e-6);
  Expect_Eigenpairs(block, evals, evecs, 1e-6);

  // Equal diagonal elements always take 45 degree steps: three for the identity.
  Diagonalize_Symm3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, evals, evecs);
  EXPECT_FALSE(Err_Math3D);
  for (float e : evals) EXPECT_NEAR(e, 1, 1e-6);
  // The eigenvectors are orthonormal but left-handed here, so evecs cannot be taken for a proper
  // rotation in general.
  EXPECT_NEAR(Det(evecs), -1, 1e-6);
  Expect_Eigenpairs({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, evals, evecs, 1e-6);
}

TEST(DiagonalizeSymm3, FullMatricesAndUnreadLowerTriangle) {
  const std::vector<Mat3<float>> matrices = {
      {{{4, 1, -2}, {1, 2, 0}, {-2, 0, 3}}},
      {{{0.021f, 0.0045f, -0.0012f}, {0.0045f, 0.015f, 0.0031f}, {-0.0012f, 0.0031f, 0.034f}}},
      {{{-5, 2, 2}, {2, -5, 2}, {2, 2, -5}}},
  };
  for (const auto& m : matrices) {
    Vec3<float> evals{}, evals_lower{};
    Mat3<float> evecs{}, evecs_lower{};
    Diagonalize_Symm3(m, evals, evecs);
    EXPECT_FALSE(Err_Math3D);
    // The tolerance grows with the diagonal: entries 4, 2, 3 allow 1.8e-5, while the second matrix
    // with a sum of 0.07 allows 1.4e-7.
    Expect_Eigenpairs(m, evals, evecs, 2e-6 * (std::abs(m[0][0]) + std::abs(m[1][1]) + std::abs(m[2][2])));
    // The trace is preserved; the third matrix has eigenvalues -1, -7, -7, which add up to -15.
    EXPECT_NEAR(evals[0] + evals[1] + evals[2], m[0][0] + m[1][1] + m[2][2], 1e-5);
    Mat3<float> scrambled = m;
    scrambled[1][0] = 99;
    scrambled[2][0] = -7;
    scrambled[2][1] = 1e6f;
    Diagonalize_Symm3(scrambled, evals_lower, evecs_lower);
    // Exact equality is intended: with the lower triangle unread, both calls do the same
    // arithmetic.
    EXPECT_EQ(evals_lower, evals);
    EXPECT_EQ(evecs_lower, evecs);
  }
}

TEST(DiagonalizeSymm3, ZeroMatrixDoesNotConverge) {
  // Start values other than zero show that the eigenvalues are written even when the call reports
  // an error.
  Vec3<float> evals{-1, -1, -1};
  Mat3<float> evecs{};
  Diagonalize_Symm3({}, evals, evecs);
  EXPECT_TRUE(Err_Math3D);
  EXPECT_EQ(Err_Math3D_Mess, " Convergence not reached in diagonalization");
  EXPECT_EQ(evals, (Vec3<float>{0, 0, 0}));
  // The vectors returned with the error still form an orthogonal matrix.
  EXPECT_NEAR(std::abs(Det(evecs)), 1, 1e-5);
}

TEST(Invert3x3Checked, InverseOrTransposedCofactors) {
  Mat3<float> inv{};
  int32_t ifail = -1;
  // Powers of two have exact reciprocals in float, so the result can be compared for equality.
  Invert_3x3_Checked({{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}}, inv, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(Err_Math3D);
  EXPECT_EQ(inv, (Mat3<float>{{{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}}}));

  const Mat3<float> m = {{{2, -1, 0}, {1, 3, 4}, {0, 5, -2}}};
  Invert_3x3_Checked(m, inv, ifail);
  EXPECT_EQ(ifail, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float p = 0;
      for (int k = 0; k < 3; ++k) p += m[i][k] * inv[k][j];
      EXPECT_NEAR(p, i == j ? 1 : 0, 1e-6);
    }

  // Two equal rows: the cofactors are left undivided, transposed.
  Invert_3x3_Checked({{{1, 2, 3}, {1, 2, 3}, {4, 5, 7}}}, inv, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(Err_Math3D);
  EXPECT_EQ(Err_Math3D_Mess, "Singular Matrix: inversion imposible");
  // The first column holds the cofactors of the first row: 2*7 - 3*5 = -1, -(1*7 - 3*4) = 5 and
  // 1*5 - 2*4 = -3.
  EXPECT_EQ(inv, (Mat3<float>{{{-1, 1, 0}, {5, -5, 0}, {-3, 3, 0}}}));

  // These two calls bracket the threshold 1.0e-20: the determinant is 1e-21 here and 1e-18 in the
  // next call.
  Invert_3x3_Checked({{{1e-7f, 0, 0}, {0, 1e-7f, 0}, {0, 0, 1e-7f}}}, inv, ifail);
  EXPECT_EQ(ifail, 1);
  Invert_3x3_Checked({{{1e-6f, 0, 0}, {0, 1e-6f, 0}, {0, 0, 1e-6f}}}, inv, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(Err_Math3D);
}

}  // namespace
