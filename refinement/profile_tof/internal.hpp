#pragma once
// Work helpers shared by the preparations of this module.
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::profile_tof::detail {

// A reflection about to be prepared: its phase, its indices with the
// propagation vector added, 1/d^2, d and s^2 = 1/(4 d^2).
struct Reflection_Start {
  int32_t q = 0;
  vdl::math3d::Vec3<float> hh{};
  float qv = 0.0f, d = 0.0f, s2 = 0.0f;
};

// The common start of the preparation of reflection r of pattern p: clears
// DERIV, marks the reflection as not prepared and decodes it. False, with
// nothing more to do, for a phase outside the pattern or without a lattice
// spacing.
bool Start_Reflection(int32_t r, int32_t p, Reflection_Start& out);

}  // namespace qd::profile_tof::detail
