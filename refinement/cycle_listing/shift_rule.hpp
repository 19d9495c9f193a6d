#pragma once
// The one shift rule of a cycle: every refined quantity (atom parameter,
// pattern parameter, profile slot, propagation vector) takes its sigma and
// its shift from the cycle's solution, moves within the box of its
// parameter, and the first quantity of each parameter is recorded in VALX,
// SVALX and DVX for the final listing.
#include <cstdint>
#include <vector>

namespace qd::cycle_listing {

// Which parameters (indexed by their number) have been recorded in this
// cycle: 0 not yet, 1 by a quantity with a negative coefficient (kept until
// a positive one comes), 2 by a quantity with a positive coefficient.
using Stored_Marks = std::vector<int8_t>;

// Marks sized for every parameter number of the run, all clear.
Stored_Marks New_Stored_Marks();

struct Shift_Sigma {
  float Shift = 0.0f;      // the computed shift, R c VX(k), also when clipped
  float Sigma = 0.0f;      // the listed sigma
  bool Discarded = false;  // the shift was beyond Max_Shift: nothing moved
  bool Recorded = false;   // the quantity is the one VALX, SVALX and DVX hold
};

struct Shift_Options {
  float Relax = 1.0f;            // the section's relaxation factor
  bool Cap_Sigma = true;         // a listed sigma of 1 or more shows as 0.999999
  bool Sigma_With_Coeff = true;  // sigma |c| sqrt|RJAC(k,k)|, else sqrt|RJAC(k,k)|
  // Above 0, a shift larger than this in magnitude is discarded: shift and
  // sigma become 0 and the quantity keeps its value (and is recorded so).
  float Max_Shift = 0.0f;
};

// Quantity q of parameter k (0: not refined) with coefficient c: sigma
// |c| sqrt|RJAC(k,k)|, shift R c VX(k), applied through
// Apply_Shift_With_Limits when limits are in use, else added. The first
// quantity of k with a positive coefficient is recorded; a parameter reached
// only through negative coefficients is recorded by its first quantity.
// SVALX keeps the true sigma; only the returned one is capped.
Shift_Sigma Apply_Shift_Rule(float& q, int32_t k, float c, const Shift_Options& options, int32_t& n_out,
                             Stored_Marks& marks);

}  // namespace qd::cycle_listing
