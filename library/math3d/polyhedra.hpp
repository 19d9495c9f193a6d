#pragma once
// Geometry on point sets and the two 3x3 matrix operations of the Math3D
// module that can fail: the volume of a coordination polyhedron around its
// centre, the plane through three points, the centre of the circle or best
// sphere through a set of vertices with their mean, the eigen-decomposition
// of a symmetric 3x3 matrix and the inverse with a failure flag.
//
// Every routine but Plane_From_Points clears the Math3D error state on entry
// and reports a failure through Err_Math3D / Err_Math3D_Mess. Their
// thresholds are fixed constants; Math3D_Tolerance is not read. All
// arithmetic is in real (float).
//
// A vertex list holds one (x, y, z) per vertex; n is the number of leading
// vertices used and may not exceed the list.
#include <cstdint>
#include <span>

#include "vdl/math3d/vectors3d.hpp"

namespace vdl::math3d {

// Volume of the convex polyhedron of the n vertices seen from centre, summed
// over the pyramids from the centre to the faces of three or four vertices;
// 0 with the error for n < 4.
float Polyhedron_Volume(int32_t n, std::span<const Vec3<float>> vertices, const Vec3<float>& centre);

// centre: for n = 3 the centre of the circle through the three vertices, for
// n > 3 the centre of the sphere that fits them best in the least-squares
// sense; mean: their arithmetic mean. Both (0, 0, 0) on failure.
void Plane_And_Centroid(int32_t n, std::span<const Vec3<float>> vertices, Vec3<float>& centre,
                        Vec3<float>& mean);

// The plane a.x + b.y + c.z + d = 0 through the three points, not
// normalised; collinear points give a = b = c = d = 0.
void Plane_From_Points(const Vec3<float>& p1, const Vec3<float>& p2, const Vec3<float>& p3, float& a,
                       float& b, float& c, float& d);

// Cyclic Jacobi diagonalisation of the symmetric matrix whose diagonal and
// upper triangle are given in a (the lower triangle is not read): evals[k]
// and column k of evecs (evecs[i][k]) are an eigenpair, the eigenvectors
// orthonormal. The eigenvalues are not sorted. After 50 sweeps without
// convergence the last values are returned with the error.
void Diagonalize_Symm3(const Mat3<float>& a, Vec3<float>& evals, Mat3<float>& evecs);

// ifail = 0 and ainv the inverse of a, or ifail = 1 with the error when
// |det a| < 1.0e-20; then ainv holds the transposed cofactors, undivided.
void Invert_3x3_Checked(const Mat3<float>& a, Mat3<float>& ainv, int32_t& ifail);

}  // namespace vdl::math3d
