#pragma once
// The annealers: one configuration (Simanneal_Gen) or up to 30 side by side
// (SimAnneal_MultiConf_LocOpt with local optimisation of configurations that
// stagnate or pass the threshold, SimAnneal_MultiConf without). Each run
// checks and completes its records (conditions.hpp), seeds the random
// source, anneals, and leaves its result in the state vector; its lines go
// to the screen (vdl::messages) and to the listing unit.
//
// Random draws, in order: one per varied parameter (and configuration) for a
// random start; per trial one for the step, one more when a trial of a
// parameter with limits leaves them, one for the Metropolis test of an
// uphill move. A fixed seed repeats a run bit for bit.
//
// A cost the procedure returns that is not a number (NaN, infinity), or a
// configuration holding such a parameter, stops the run where it is met,
// before any of it reaches a listing: Err_Annealing is set, its message
// naming the cost and the configuration, and the caller names what the
// cost was formed from.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/annealing/conditions.hpp"
#include "vdl/annealing/local_search.hpp"

namespace vdl::annealing {

// The writer of viewer files, called at each new best configuration with
// the caller's viewer text, the 80-slot best configuration and its cost.
using Viewer_Writer = std::function<void(std::string_view text, std::span<const float> best, float cost)>;

// What the annealers write besides the listing: the run log
// (<log_name>.anl, rewritten at the start and appended after each
// temperature) and the viewer files.
struct Anneal_Outputs {
  std::optional<std::string> log_name;
  std::optional<std::string> viewer_text;
  Viewer_Writer write_viewer;  // called only when viewer_text is given
};

void Simanneal_Gen(const Cost_Procedure& model, Annealing_Conditions& c, Annealing_State& vs, int32_t unit,
                   const Anneal_Outputs& outputs = {});

void SimAnneal_MultiConf_LocOpt(const Cost_Procedure& model, Annealing_Conditions& c,
                                Annealing_MultiState& mvs, int32_t unit, const Anneal_Outputs& outputs = {});

void SimAnneal_MultiConf(const Cost_Procedure& model, Annealing_Conditions& c, Annealing_MultiState& mvs,
                         int32_t unit, const Anneal_Outputs& outputs = {});

}  // namespace vdl::annealing
