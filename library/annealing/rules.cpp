/*
 * Decides whether a move is taken and resizes steps by their acceptance.
 */
#include "vdl/annealing/rules.hpp"

#include <algorithm>
#include <cmath>

#include "vdl/random/uniform.hpp"

namespace vdl::annealing {

bool Metropolis_Accept(float d, float t) {
  if (d <= 0.0f) return true;
  const float q = d / t;
  const float p = q > Max_Metropolis_Exponent ? 0.0f : std::exp(-q);
  return random::Random_Uniform() < p;
}

// With factor 2, a ratio of 0.8 doubles the step, 0.2 halves it and 0.5 keeps it.
float Corana_Step(float step, float ratio, float factor, float range) {
  if (ratio > 0.6f)
    step *= 1.0f + factor * (ratio - 0.6f) / 0.4f;
  else if (ratio < 0.4f)
    step /= 1.0f + factor * (0.4f - ratio) / 0.4f;
  return std::min(step, range);
}

}  // namespace vdl::annealing
