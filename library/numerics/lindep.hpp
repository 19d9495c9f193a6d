#pragma once
// Linear dependence of a vector on a set of vectors held in a matrix, for
// complex, integer and real data: a rank test on the singular values
// (SVDcmp_dp) of the set with the vector added.
//
// The set is the rows of b (b(i, 1..mb), i = 1..nb) when na = mb, otherwise
// its columns (b(1..nb, j), j = 1..mb) when na = nb; only the leading nb x mb
// block of b and a(1..na) are used. dependent is true when a depends on the
// set, when the set is already dependent, when there are more vectors than
// components, and also when the routine stops on an error: the caller tells
// these apart by Err_Numerics (cleared on entry). A singular value counts
// when it is above 1.0e-6 (absolute).
#include <complex>
#include <cstdint>
#include <span>

#include "vdl/numerics/lu.hpp"

namespace vdl::numerics {

void Linear_DependentC(std::span<const std::complex<float>> a, int32_t na, const Array2_C& b, int32_t nb,
                       int32_t mb, bool& dependent);
void Linear_DependentI(std::span<const int32_t> a, int32_t na, const Array2_I& b, int32_t nb, int32_t mb,
                       bool& dependent);
void Linear_DependentR(std::span<const float> a, int32_t na, const Array2_R& b, int32_t nb, int32_t mb,
                       bool& dependent);

}  // namespace vdl::numerics
