#pragma once
// The annealing of one phase: a Metropolis search with a geometric
// temperature schedule, one-parameter moves inside the boxes of the limits
// lines, optional switching of basis-function coefficients between real and
// imaginary, statistics per temperature, adaptation of the steps and two
// stopping rules. The best configuration found is kept as solution 1.
#include <cstdint>
#include <string>
#include <vector>

namespace qd::global_search {

// The search of one phase, set up by the driver: the reflection range
// (ir_top = last down to first) and sum of observations of the cost, the
// current configuration x with its cost, the steps w and their factors c.
struct SA_Phase_Search {
  int32_t Pattern = 1, Phase = 1, Atom_Offset = 0;
  int32_t First = 0, Last = 0;
  float Sum_Obs = 0.0f;
  std::vector<float> X, W, C;
  float Cost = 0.0f, Best = 0.0f;
  int32_t Evaluations = 0;  // cost evaluations (the configuration number of a stored solution)
  // The lines naming the first value of a configuration that is not a
  // number (empty while all are): the search ends there.
  std::vector<std::string> Unsound;
};

// Whether the configuration in place, of cost c, is all numbers; if not,
// its lines are kept in s.Unsound and false is returned.
bool Sound_Configuration(SA_Phase_Search& s, float c);

// The configuration counter of the search, one per evaluated
// configuration.
extern int32_t SA_Config_Count;

// Set once a temperature accepted fewer than 5 percent of its real/imaginary
// switches; holds for the rest of the search call (all later phases).
extern bool SA_Switching_Off;

// The 15-character label of the cost in the reports.
extern std::string SA_Cost_Label;

// A trial value of a parameter brought into its box [lo, hi]: clipped for a
// closed box (periodic 0), wrapped by whole ranges otherwise.
float Boxed_Trial(float t, float lo, float hi, int32_t periodic);

// Runs the temperatures of the phase's search on the parameters of the
// limits lines (their place lists built). A configuration that is not all
// numbers ends it, named in s.Unsound.
void Run_SA_Schedule(SA_Phase_Search& s);

}  // namespace qd::global_search
