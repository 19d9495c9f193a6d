/*
 * Lowers a cost by moving along random unit directions, trying the opposite way when the first
 * fails. Every trial goes through one lambda, which applies the boundary rule, counts the
 * evaluation and ends the search on a cost that is not finite. The search stops when the step or
 * the last relative gain is small, or when the evaluations are used up.
 */
#include "vdl/annealing/local_search.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "vdl/annealing/conditions.hpp"
#include "vdl/random/uniform.hpp"

namespace vdl::annealing {

namespace {

constexpr float Initial_Step = 0.001f;
constexpr int32_t Directions = 100;
// Tested only after a failed trial, so an unbroken series of gains can run past it.
constexpr int32_t Max_Evaluations = 10000;
constexpr float Tolerance = 1.0e-5f;
constexpr int32_t Fails_Per_Halving = 2;

}  // namespace

void Local_Random_Search(const Cost_Procedure& model, int32_t n, std::span<float> x, float& cost,
                         std::span<const float> low, std::span<const float> high,
                         std::span<const int32_t> bcond) {
  model(x, cost);
  if (n <= 0 || !std::isfinite(cost)) return;
  const auto un = static_cast<std::size_t>(n);
  float h = Initial_Step, rel = 1.0f;
  int32_t k = 0, fails = 0;
  std::vector<float> table(un * Directions), d(un), xt(un);
  float ct = 0.0f;
  // A trial cost that is not a number ends the search on its configuration.
  const auto trial = [&] {
    for (std::size_t i = 0; i < un; ++i) xt[i] = x[i] + h * d[i];
    Apply_Boundary_Conditions(n, xt, low, high, bcond);
    model(xt, ct);
    ++k;
    if (std::isfinite(ct)) return true;
    for (std::size_t i = 0; i < un; ++i) x[i] = xt[i];
    cost = ct;
    return false;
  };
  for (;;) {
    // Filled parameter by parameter; swapping the loops would give other directions for the same
    // random sequence.
    for (std::size_t i = 0; i < un; ++i)
      for (std::size_t m = 0; m < Directions; ++m) table[m * un + i] = random::Random_Uniform();
    for (std::size_t m = 0; m < Directions; ++m) {
      float s = 0.0f;
      for (std::size_t i = 0; i < un; ++i) {
        d[i] = table[m * un + i] - 0.5f;
        s += d[i] * d[i];
      }
      // A zero vector has no direction and would divide by zero below.
      if (s <= 0.0f) continue;
      const float norm = std::sqrt(s);
      for (float& di : d) di /= norm;
      if (!trial()) return;
      bool better = ct < cost;
      if (!better) {
        if (k > Max_Evaluations) return;
        h = -h;
        if (!trial()) return;
        better = ct < cost;
      }
      if (!better) {
        if (k > Max_Evaluations) return;
        if (++fails >= Fails_Per_Halving) {
          h /= 2.0f;
          // Without any gain, 0.001 falls below the tolerance at the seventh halving (0.0000078),
          // after 14 failed directions.
          if (rel < Tolerance || std::abs(h) < Tolerance) return;
          fails = 0;
        }
        continue;
      }
      while (ct < cost) {
        for (std::size_t i = 0; i < un; ++i) x[i] = xt[i];
        // A cost of exactly 0 is an unbounded gain, which never stops the search.
        rel = ct == 0.0f ? std::numeric_limits<float>::infinity() : (cost - ct) / std::abs(ct);
        cost = ct;
        h *= 2.0f;
        if (!trial()) return;
      }
      if (k > Max_Evaluations) return;
      // Undoes the last doubling, whose trial failed: after a gain at 0.001 and a failure at
      // 0.002, the next direction starts with 0.001.
      h = std::abs(h) / 2.0f;
    }
  }
}

}  // namespace vdl::annealing
