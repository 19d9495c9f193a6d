#pragma once
// The local random-direction optimiser that polishes a configuration after
// annealing: random unit directions, a step that doubles on each success and
// halves after two failures, at most about 10000 cost evaluations.
#include <cstdint>
#include <functional>
#include <span>

namespace vdl::annealing {

// A cost procedure: the parameter vector in, its cost out through the second
// argument. The annealers hand it a whole 80-slot vector; the local
// optimiser exactly its n parameters.
using Cost_Procedure = std::function<void(std::span<const float> v, float& cost)>;

// Polishes the first n entries of x under the boundary rule of low, high and
// bcond; on return x holds the best point found and cost its cost (the value
// of cost on entry is not used). A cost that is not a number (NaN,
// infinity) ends the search at once, x then the point of that cost.
void Local_Random_Search(const Cost_Procedure& model, int32_t n, std::span<float> x, float& cost,
                         std::span<const float> low, std::span<const float> high,
                         std::span<const int32_t> bcond);

}  // namespace vdl::annealing
