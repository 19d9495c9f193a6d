#pragma once
// Helpers shared inside the Cell module; not part of its interface.
#include "vdl/cell/metrics.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace vdl::cell {

using vdl::math3d::Mat_Mul;
using vdl::math3d::Mat_Vec;
using vdl::math3d::Transpose;

namespace detail {

// The first determinant-1 integer matrix T with entries from -2 to 2 (entry
// (0,0) slowest, then down the columns, each entry from -2 up) for which the
// cell of T . gd . transpose(T) differs from lengths and angles by less than
// tol in the sum of the six absolute differences; false when there is none.
bool Search_Unimodular(const Mat3R& gd, const Vec3R& lengths, const Vec3R& angles, float tol, Mat3R& trans);

}  // namespace detail

}  // namespace vdl::cell
