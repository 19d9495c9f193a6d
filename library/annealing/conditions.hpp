#pragma once
// The records every annealer shares: the annealing conditions of a run, the
// state vector of one configuration and the state vector of several; the
// reader of a job file's SIM_ANN block, the entry checks that complete the
// records before a run, the filling of a state vector, the boundary rule of
// trial vectors, the seeding of the random source and the three listings.
//
// All reals are single precision. Parameter i (1-based in listings and
// names) is held at index i - 1 of every per-parameter array; slots beyond
// npar are zero (names empty) after a set-up.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/annealing/state.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace vdl::annealing {

inline constexpr int32_t Max_Anneal_Params = 80;
inline constexpr int32_t Max_Anneal_Configs = 30;
inline constexpr std::size_t Anneal_Name_Length = 15;
inline constexpr std::size_t Cost_Name_Length = 60;

using Param_Array = std::array<float, Max_Anneal_Params>;
using Code_Array = std::array<int32_t, Max_Anneal_Params>;
using Name_Array = std::array<std::string, Max_Anneal_Params>;
// [configuration][parameter]: configuration j is one 80-slot vector.
using Config_Table = std::array<Param_Array, Max_Anneal_Configs>;

struct Annealing_Conditions {
  float T_ini = 5.0f;        // initial temperature
  float anneal = 0.9f;       // each temperature is anneal times the one before
  float min_accept = 0.01f;  // lowest acceptance in percent; Corana's step tolerance
  float threshold = 0.0f;    // a mean cost below it ends the run with a local search
  int32_t init_config = 0;   // 1: start from the given configuration, else random
  int32_t nalgor = 0;        // 0, 1: Corana's variable steps (0 from full ranges); 2+: constant
  int32_t nm_cycl = 0;       // Monte Carlo cycles per temperature
  int32_t num_temps = 1;     // most temperatures
  int32_t num_therm = 0;     // first cycles of a temperature left out of the statistics
  int32_t num_conf = 1;      // configurations annealed side by side
  std::string cost_name = " Unnamed Cost Function";
  int32_t seed = 0;  // 0: seeded from the clock
};

struct Annealing_State {
  int32_t npar = 0;
  Code_Array code{};   // 1 varied, 0 fixed
  Code_Array bcond{};  // 0 limits, otherwise periodic
  Param_Array value{};
  Param_Array step{};
  Param_Array low_lim{};
  Param_Array high_lim{};
  Param_Array best_conf{};  // before a run: the starting configuration
  float cost = 0.0f;        // cost of best_conf
  Name_Array par_name;      // right-adjusted in 15 characters
};

struct Annealing_MultiState {
  int32_t npar = 0;
  int32_t nconf = 0;
  Code_Array code{};
  Code_Array bcond{};
  Config_Table value{};  // value[j] is configuration j + 1
  Config_Table step{};
  std::array<float, Max_Anneal_Configs> cost{};
  Param_Array low_lim{};
  Param_Array high_lim{};
  Param_Array best_conf{};
  Param_Array sigma{};  // spread of each parameter over the last cycles
  Name_Array par_name;
};

// The lowest starting temperature of an annealing: the inverse of a lower
// one, which weighs each move's cost, passes what a real holds.
inline constexpr float Min_Start_Temperature = 1.0e-6f;

// Reads the block that follows the first line starting "SIM_ANN" (written so)
// up to the end of the file. Sets Err_Annealing when there is no block, when
// TEMPARM and ALGOR_T were not both read, when the starting temperature is
// below Min_Start_Temperature, or when the configurations are
// outside 1 to Max_Anneal_Configs or the thermalisation cycles are not fewer
// than the cycles per temperature, and when a value of the block is no
// number; a value out of its bounds or no number is named with the file,
// its line and the field.
void Read_Annealing_Conditions(const structure_io::File_Lines& lines, Annealing_Conditions& c,
                               std::string_view file = "the job file");

// The entry checks of the annealers: refuse zero parameters, fewer than two
// cycles per temperature or thermalisation cycles not fewer than the cycles
// (the statistics divide by their difference); otherwise clear the error,
// correct the conditions to their defaults where they make no sense, name
// unnamed parameters "Par_<i>" and fix parameters of an empty range.
void Check_Annealing_Conditions(Annealing_Conditions& c, Annealing_State& vs);
void Check_MultiState_Conditions(Annealing_Conditions& c, Annealing_MultiState& mvs);

// Fill a state vector from parameter arrays of npar entries each (limits:
// lower, upper, step). More than Max_Anneal_Params parameters (or, for the
// multi-state, configurations outside 1 to Max_Anneal_Configs) are refused
// with the record untouched.
void Set_Annealing_State(int32_t npar, std::span<const int32_t> bcond,
                         std::span<const std::array<float, 3>> limits, std::span<const std::string> names,
                         std::span<const float> values, Annealing_State& vs,
                         std::optional<std::span<const int32_t>> codes = std::nullopt);
void Set_Annealing_MultiState(int32_t npar, int32_t nconf, std::span<const int32_t> bcond,
                              std::span<const std::array<float, 3>> limits,
                              std::span<const std::string> names, std::span<const float> values,
                              Annealing_MultiState& mvs,
                              std::optional<std::span<const int32_t>> codes = std::nullopt);

// The boundary rule on the first n entries of v: bcond 0 clamps into the
// limits, a periodic parameter is moved by one range at most.
void Apply_Boundary_Conditions(int32_t n, std::span<float> v, std::span<const float> low,
                               std::span<const float> high, std::span<const int32_t> bcond);

// Seeds the random source (vdl::random) from the array: a first element of
// 0 seeds it from Clock_Seed(), otherwise the first two elements (the second
// 0 when absent) become its seed pair.
void Init_Random_Seed(std::span<const int32_t> seeds);
// The clock reading behind a seed of 0; tests replace it.
inline int64_t (*Clock_Seed)() = nullptr;

// Listings on an open unit.
void Write_Annealing_Conditions(int32_t unit, const Annealing_Conditions& c);
void Write_Annealing_State(int32_t unit, const Annealing_State& vs, std::string_view title);
// with_costs adds the cost of each configuration.
void Write_Annealing_MultiState(int32_t unit, const Annealing_MultiState& mvs, std::string_view title,
                                bool with_costs = false);

}  // namespace vdl::annealing
