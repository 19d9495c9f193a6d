#pragma once
// The solution list of the global searches: the best configurations of a
// search kept in rank order (SOLCOST ascending, the values of the boxed
// parameters in the columns of Arr.SOLUC), and the three moves between the
// list and the model: a configuration stored at a rank, solution 1 put back
// into the model, a random configuration inside the boxes put into the model.
//
// A configuration is the set of values X(i) of the boxed parameters, one per
// limits line i (parameter number ILI(i)); the search keeps X and hands it
// to these routines as a span of NRELL values, x[i - 1] = X(i). Every change
// of X(i) by d adds m * d to every place of the parameter in the phase (atom
// slots 1-64 of the phase's atoms, then phase slots 1-1800 of the pattern,
// then the populations of the phase's magnetic-domain set), m being the
// place's multiplier. The first place equals X(i) only when its multiplier
// is 1, so what is stored is X itself, never a place's value.
//
// A place walk uses IANA (the parameter has been met) and SHF (the change
// given to the parameter's places) of the run arrays and leaves them as it
// set them.
#include <array>
#include <cstdint>
#include <span>

#include "qd/run_state/run_state.hpp"

namespace qd::global_search {

inline constexpr int32_t NSOL = Max_Solutions;  // capacity of the list

// Costs of the stored solutions, ascending; entry j - 1 is solution j.
inline std::array<float, NSOL> SOLCOST{};

// The phase whose configuration is stored as solution j (entry j - 1), 0
// when the rank holds none since the last reset. Ranks move with their
// columns.
inline std::array<int32_t, NSOL> Solution_Phase{};

// The cost of a rank no configuration has filled, as the annealing's
// list starts (a search may start its list with another).
inline constexpr float Not_Found_Cost = 9.9999e34f;
// The cost the list started with (Reset_Solution_List).
inline float Unfilled_Cost = Not_Found_Cost;

// Starts the list for a searched phase: SOLCOST(1..Nsolu) takes the cost
// (a search's "not yet found" value) and no rank holds a configuration.
void Reset_Solution_List(float cost);

// Whether solution j (1-based) holds a configuration: its cost is below
// the one the list started with. A rank never filled is listed as such,
// never with that cost (which passes its field).
inline bool Rank_Filled(int32_t j) {
  return j >= 1 && j <= NSOL && SOLCOST[static_cast<std::size_t>(j - 1)] < Unfilled_Cost;
}

// Stores the configuration x of phase `phase` with its cost at rank
// `place`: the solutions from that rank on move down one rank (the last one
// drops out), and SOLUC(p, place) takes X of every boxed parameter p that has
// a place in the phase. With show not 0 the stored values go to the screen,
// after the line " -> Parameters of configuration no.: " unless config is 1.
// A rank outside 1..NSOL stores nothing.
void Store_MC_Solution(int32_t pattern, int32_t place, int32_t config, int32_t phase, int32_t atom_offset,
                       int32_t n_atoms, float cost, int32_t show, std::span<const float> x);

// Puts solution 1 into the model of the phase: every boxed parameter with a
// place in the phase changes by d = SOLUC(p, 1) - X(i), which is added (times
// the multiplier) to each of its places, and X(i) becomes SOLUC(p, 1). When
// no configuration of this phase is stored as solution 1, the model and x
// are kept and a warning is written (screen and listing); returns whether
// the solution was restored.
bool Restore_Best_Solution(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n_atoms,
                           std::span<float> x);

// Draws a configuration inside the boxes: each boxed parameter with a place
// among the phase's atoms or phase slots (not the domain populations), in
// the order its first place is met, takes a value VLIM1 + (VLIM2 - VLIM1) u
// with u from the run's uniform generator, and its places move with it.
void Draw_MC_Configuration(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n_atoms,
                           std::span<float> x);

// The agreement factor 100 N / D in percent. When D is not positive (the
// phase has no observed intensity to compare with) nothing is divided: the
// screen and the listing get a line saying so, rf2 is left alone and false
// is returned.
bool Rf2_Percent(float numerator, float denominator, int32_t phase, float& rf2);

}  // namespace qd::global_search
