#pragma once
// Helpers shared inside the Cell module; not part of its interface.
#include "cell/metrics.hpp"
#include "math3d/vectors3d.hpp"

namespace vdl::cell {

using vdl::math3d::Mat_Mul;
using vdl::math3d::Mat_Vec;
using vdl::math3d::Transpose;

}  // namespace vdl::cell
