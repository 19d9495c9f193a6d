#pragma once
// Absences, groups of equivalent reflections, their averages and the
// agreement statistics; the averaging over the domains of a propagation
// vector.
#include <cstdint>
#include <vector>

#include "redux/reduction/state.hpp"

namespace redux::reduction {

// The nearest integer, halves away from zero, saturated at the 32-bit range.
int32_t Nint(float x);

// The walk over the ordered table: absences to the rejection file, the
// groups with their listing lines, then Totals.
void Treat_Reflections();

struct Domain_Set {
  std::size_t group = 0;  // the set's first group (0-based)
  int32_t count = 0;
  float intensity = 0.0f, sigma = 0.0f, spread = 0.0f;
};

// The number m of arms a domain average multiplies by (0 when k is not
// equivalent to -k and the star has one arm).
int32_t Domain_Multiplier();

// The domain-averaged sets of the groups (renumbers the arms of Groups to
// 1 and 2).
std::vector<Domain_Set> Domain_Average();

}  // namespace redux::reduction
