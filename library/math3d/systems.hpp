#pragma once
// Small linear systems A.x = b with integer coefficients and real right-hand
// sides, solved also when A is singular: the result is the whole solution
// set, written with free parameters.
//
// Every solver returns three arrays of n elements:
//   x0(k)   constant part of unknown k,
//   t(k)    coefficient of its parameter,
//   free(k) 0 when unknown k is fixed, otherwise the 1-based number j of the
//           unknown whose value serves as its parameter.
// x(k) = x0(k) when free(k) = 0, else x0(k) + t(k).p(free(k)) for any value
// p(j) of the free unknown j; a free unknown j itself has x0 = 0, t = 1,
// free = j, and a fixed one has t = 0. The parameters are the lowest-numbered
// unknowns that the equations leave undetermined.
//
// Each solver clears the Math3D error state and resets x0 = 0, t = 1,
// free = 0 on entry; on a failure the outputs keep these values and
// Err_Math3D / Err_Math3D_Mess tell what failed. The zero tests of the
// right-hand sides use Math3D_Tolerance: the 2x2 and 2x3 solvers accept a
// value equal to it, the others require it to be smaller.
#include <array>
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace vdl::math3d {

// Three equations in three unknowns; A[i][j] is equation i, unknown j.
void Solve_System3(const Mat3<int32_t>& a, const Vec3<float>& b, Vec3<float>& x0, Vec3<float>& t,
                   Vec3<int32_t>& free);

// Two equations in three unknowns.
void Solve_System_2x3(const std::array<Vec3<int32_t>, 2>& a, const std::array<float, 2>& b, Vec3<float>& x0,
                      Vec3<float>& t, Vec3<int32_t>& free);

// Two equations in two unknowns.
void Solve_System_2x2(const std::array<std::array<int32_t, 2>, 2>& a, const std::array<float, 2>& b,
                      std::array<float, 2>& x0, std::array<float, 2>& t, std::array<int32_t, 2>& free);

// One equation a(1).x(1) + a(2).x(2) + a(3).x(3) = d; an equation with three
// nonzero coefficients is not solved.
void Solve_System_1x3(const Vec3<int32_t>& a, float d, Vec3<float>& x0, Vec3<float>& t, Vec3<int32_t>& free);

// One equation a(1).x(1) + a(2).x(2) = c.
void Solve_System_1x2(const std::array<int32_t, 2>& a, float c, std::array<float, 2>& x0,
                      std::array<float, 2>& t, std::array<int32_t, 2>& free);

}  // namespace vdl::math3d
