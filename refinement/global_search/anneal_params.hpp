#pragma once
// The parameters of the annealing: refined-parameter number ILI(i) of
// limits line i, its places in the model (atom parameters, phase
// parameters of the pattern, magnetic-domain populations of the phase),
// the initial configuration and the shift routine that moves one parameter
// on all its places.
//
// The search keeps each parameter's value X(i); every change of X(i) by d
// (a move, the undo of a rejected move, a start) adds m d to every place of
// the parameter, the first place included, m being that place's code
// multiplier. So the first place equals X(i) only where its multiplier is 1.
#include <cstdint>
#include <string>
#include <vector>

namespace qd::global_search {

enum class Place_Kind { Atom, Phase, Domain };

// One place: an atom parameter (global atom number, slot 1..64), a phase
// slot 1..1800 of the phase in the pattern, or a domain population
// (domain 1.., column 1 or 2 of the phase's domain set).
struct Param_Place {
  int32_t Index = 0;
  int32_t Slot = 0;
};

struct Param_Places {
  Place_Kind Kind = Place_Kind::Atom;
  std::vector<Param_Place> Places;  // in store order
  // Number of places, positive for atom places, negative for the others.
  int32_t Count = 0;
};

// Capacity of the place store, first and further places together.
inline constexpr int32_t Max_Atom_Places = 2490;
inline constexpr int32_t Max_Other_Places = 830;

// The place lists of the phase under search (rebuilt per phase).
struct SA_Place_Lists {
  int32_t Pattern = 0, Phase = 0;
  std::vector<Param_Places> Params;  // [i - 1] for limits line i
};
extern SA_Place_Lists SA_Places;

// Builds the place lists of limits lines 1..n for the phase's atoms
// atom_offset + 1 .. atom_offset + Nat: for each parameter its atom places,
// else its phase-parameter places, else its domain populations. A parameter
// without a place, a parameter number outside 1..MaxPARAM, or more places of
// a kind than the store holds is refused: false with the message in error.
bool Build_SA_Place_Lists(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n, std::string& error);

// The value at place k of the parameter and its multiplier.
float& Place_Value(const Param_Places& p, std::size_t k);
float Place_Multiplier(const Param_Places& p, std::size_t k);

// Adds d to parameter i (1-based) on all its places: m d at every atom or
// phase-parameter place. A domain parameter moves its populations and takes
// the sum of those moves off the dependent population (the last domain's,
// in column 2 for a chiral set); d is halved while the dependent population
// would leave [0, 1] (reduced is then set), and becomes 0 when halving
// cannot bring it inside or the population is already outside. With exact
// (the undo of a move that was applied) d is applied as given.
void Apply_SA_Shift(int32_t i, float& d, bool& reduced, bool exact = false);

// The initial configuration X(1..n) of the places built for the phase.
// With InitConf 1 X(i) is the value at the parameter's first place.
// Otherwise the domain parameters (step written negative, VX(i) > 0.01) get
// populations drawn inside their limits with one more draw for the dependent
// population, all divided by their sum; every other parameter is drawn
// uniformly inside its limits; the draws are put on the model by the rule
// of this header starting from the value read at the first place. A domain
// parameter of a phase without domain populations keeps its value.
void Initial_SA_Configuration(int32_t n, std::vector<float>& x);

// The dependent population of the phase's domain set, nullptr without one.
float* Dependent_Population(int32_t phase);

}  // namespace qd::global_search
