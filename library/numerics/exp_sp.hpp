#pragma once
// The real exponential without the library call where its result is known.
#include <cmath>

namespace vdl::numerics {

// Every argument below Exp_Zero_Below gives +0 (e^-104 is less than half
// the smallest subnormal), where the library reaches that 0 only through
// its slow underflow path.
inline constexpr float Exp_Zero_Below = -104.0f;

// std::exp(a) in real: the same bits for every argument.
inline float Exp_sp(float a) { return a < Exp_Zero_Below ? 0.0f : std::exp(a); }

}  // namespace vdl::numerics
