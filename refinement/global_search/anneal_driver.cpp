#include "qd/global_search/anneal_driver.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/cycles/computed_values.hpp"
#include "qd/global_search/anneal_cost.hpp"
#include "qd/global_search/anneal_files.hpp"
#include "qd/global_search/anneal_params.hpp"
#include "qd/global_search/anneal_schedule.hpp"
#include "qd/global_search/anneal_seed.hpp"
#include "qd/global_search/anneal_tables.hpp"
#include "qd/global_search/monte_carlo_files.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/moment_components.hpp"

namespace qd::global_search {
namespace {

std::size_t U(int32_t v) { return static_cast<std::size_t>(v); }

bool Searched(int32_t pattern, int32_t phase) { return std::abs(Phase_Pat(phase, pattern).Irf) == 4; }

int32_t Offset_Of(int32_t phase) {
  int32_t o = 0;
  for (int32_t q = 1; q < phase; ++q) o += Phase(q).Nat;
  return o;
}

// The reflections of the phase: the top of the pattern's arrays, phase 1
// highest.
void Range_Of(int32_t pattern, int32_t phase, int32_t& first, int32_t& last) {
  int32_t sum = 0;
  for (int32_t q = 1; q <= phase; ++q) sum += Phase_Pat(q, pattern).Nrefl_Phase;
  last = Dim.MaxREFLX - sum + Phase_Pat(phase, pattern).Nrefl_Phase;
  first = last - Phase_Pat(phase, pattern).Nrefl_Phase + 1;
}

// The search of s ends at a configuration that is not all numbers: the
// value named, nothing of the model written.
bool Stopped(const SA_Phase_Search& s) {
  cycles::Stop_On_Unsound_Search(SA_Config_Count, s.Unsound);
  return false;
}

// Anneals one phase and leaves it at its best configuration; false, the
// value named and the search stopped, when a configuration is not all
// numbers.
bool Search_Phase(int32_t pattern, int32_t phase, int32_t n, std::vector<float>& steps,
                  std::vector<float>& x) {
  SA_Phase_Search s;
  s.Pattern = pattern;
  s.Phase = phase;
  s.Atom_Offset = Offset_Of(phase);
  Range_Of(pattern, phase, s.First, s.Last);
  const int32_t nref = Phase_Pat(phase, pattern).Nrefl_Phase;
  Write_SA_Phase_Headers(pattern, phase, n);
  Prepare_SA_Tables(pattern, phase, s.Atom_Offset, s.First, s.Last);
  if (Pcr.Num_Ref == 0 || Pcr.Num_Ref > nref) Pcr.Num_Ref = nref;
  const int32_t first_used = s.Last - Pcr.Num_Ref + 1;
  const int32_t all_first = s.First;
  s.First = first_used;
  SA_Config_Count = 0;
  const float rmub = Phase_Pat(phase, pattern).RMub;
  for (int32_t ir = s.First; ir <= s.Last; ++ir) {
    const float fo = Arr.FOBS(ir, pattern);
    if (fo > 0.0f && fo >= rmub * Arr.SIGM(ir, pattern)) s.Sum_Obs += fo;
  }
  Reset_Solution_List(Not_Found_Cost);
  s.W.assign(U(n), 0.0f);
  s.C.assign(U(n), 2.0f);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t p = Arr.ILI(i);
    s.W[U(i - 1)] = Pcr.NAlgor != 0 || Arr.VX(i) > 0.01f ? Arr.DVX(i) : Arr.VLIM2(p) - Arr.VLIM1(p);
  }
  std::string error;
  (void)Build_SA_Place_Lists(pattern, phase, s.Atom_Offset, n, error);  // checked before the search
  Initial_SA_Configuration(n, s.X);
  // Ranks that this search never fills hold its start rather than whatever
  // they held (the configuration files put every rank on the model).
  for (int32_t j = 1; j <= NSOL; ++j)
    for (int32_t i = 1; i <= n; ++i) Arr.SOLUC(Arr.ILI(i), j) = s.X[U(i - 1)];
  SA_Config_Count = 1;
  Calc_SA_Cost(pattern, phase, s.Atom_Offset, s.Last, s.First, s.Sum_Obs, s.Cost);
  if (!Sound_Configuration(s, s.Cost)) return Stopped(s);
  s.Best = s.Cost;
  Store_MC_Solution(pattern, 1, 1, phase, s.Atom_Offset, Phase(phase).Nat, s.Cost, 0, s.X);
  Write_SA_Start(s.Cost, s.X);
  Run_SA_Schedule(s);
  if (!s.Unsound.empty()) return Stopped(s);
  (void)Restore_Best_Solution(pattern, phase, s.Atom_Offset, Phase(phase).Nat, s.X);
  ++SA_Config_Count;
  // The observations of the whole range with a scale factor.
  float sum_all = 0.0f;
  for (int32_t ir = all_first; ir <= s.Last; ++ir)
    if (Arr.ICOD(ir, pattern) != 0 && Arr.FOBS(ir, pattern) > 0.0f) sum_all += Arr.FOBS(ir, pattern);
  float cost = 0.0f;
  s.First = all_first;
  Calc_SA_Cost(pattern, phase, s.Atom_Offset, s.Last, all_first, sum_all, cost);
  if (!Sound_Configuration(s, cost)) return Stopped(s);
  Phase_Pat(phase, pattern).R_Bragg = cost;
  Write_SA_Best(phase, SA_Cost_Label);
  // Moments given in spherical form: their components along the axes.
  if (Phase(phase).Jbt < 0) structure_factors::Write_Moment_Fourier_Comps(pattern, phase, s.Atom_Offset);
  steps = s.W;
  x = s.X;
  return true;
}

}  // namespace

std::string Check_Simulated_Annealing(int32_t pattern, int32_t n) {
  std::string error;
  for (int32_t phase = 1; phase <= Pcr.NPHASE; ++phase) {
    if (!Searched(pattern, phase)) continue;
    if (!Check_SA_Cost(pattern, phase, error)) return error;
    if (!Build_SA_Place_Lists(pattern, phase, Offset_Of(phase), n, error)) return error;
  }
  return {};
}

bool Run_Simulated_Annealing(int32_t pattern, int32_t n) {
  if (const std::string error = Check_Simulated_Annealing(pattern, n); !error.empty()) {
    console::Print_Message_Con(error);
    return false;
  }
  const auto words = Search_Seed_Words();
  Set_Search_Seed(words);
  SA_Switching_Off = false;
  SA_Cost_Label = "<R-factor(F2)> ";
  if (Pcr_Pat(pattern).IOT == -1 || Pcr_Pat(pattern).IOT == -2) SA_Cost_Label = "<Rp-Factor(y)> ";
  Open_SA_Files(pattern);
  std::vector<float> steps, x;
  bool searched = false;
  for (int32_t phase = 1; phase <= Pcr.NPHASE; ++phase) {
    if (intensities::Int_Data(phase, pattern).Itypdata == 2)
      SA_Cost_Label = std::string("<R-factor(Flip)>").substr(0, 15);
    if (Pcr.Acc_Negative) SA_Cost_Label = "<Chi-squared>  ";
    if (!Searched(pattern, phase)) continue;
    if (!Search_Phase(pattern, phase, n, steps, x)) return false;
    searched = true;
  }
  if (searched)
    for (int32_t i = 1; i <= n; ++i) Arr.DVX(i) = steps[U(i - 1)];
  Close_SA_Files();
  // The stored solutions as control-file phase blocks, from the search's
  // values of the last phase searched.
  if (std::string failed; !Write_MC_Configurations(pattern, x, &failed))
    console::Print_Message_Con(" => Error writing the configuration file: " + failed);
  if (Pcr_Pat(pattern).IOT == -1 || Pcr_Pat(pattern).IOT == -2) Write_SA_Profile(pattern);
  return true;
}

}  // namespace qd::global_search
