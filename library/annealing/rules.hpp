#pragma once
// The two rules every annealing schedule of the suite shares: the Metropolis
// test of a move and Corana's adaptation of a step.
#include <cstdint>

namespace vdl::annealing {

// Above this ratio of cost change to temperature exp(-ratio) is below the
// smallest normal single: the move is refused without evaluating it.
inline constexpr float Max_Metropolis_Exponent = 88.7228f;

// A move that changes the cost by d at temperature t: accepted when d <= 0;
// otherwise one uniform draw decides against exp(-d / t) (no draw when the
// ratio exceeds Max_Metropolis_Exponent).
bool Metropolis_Accept(float d, float t);

// Corana's rule for the step of a parameter whose moves were accepted at
// the given ratio: widened above 0.6, narrowed below 0.4 by the variation
// factor, then kept within the parameter's range.
float Corana_Step(float step, float ratio, float factor, float range);

}  // namespace vdl::annealing
