/*
 * Searches for the lowest cost of one phase by trial moves at falling temperatures. A move is
 * boxed by Boxed_Trial, put on the model by Apply_SA_Shift and scored by Evaluate; the Metropolis
 * test then keeps it or has it undone. Between moves the model, s.X and s.Cost describe the same
 * accepted state, so the caller must supply s.Cost for the starting configuration and build the
 * place lists first. The first thermalisation cycles move the model but stay out of the
 * statistics, which drive the reports, the step sizes and the stopping rules.
 */
#include "qd/global_search/anneal_schedule.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "qd/console/output.hpp"
#include "qd/cycles/computed_values.hpp"
#include "qd/global_search/anneal_cost.hpp"
#include "qd/global_search/anneal_files.hpp"
#include "qd/global_search/anneal_params.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/annealing/rules.hpp"
#include "vdl/random/uniform.hpp"

namespace qd::global_search {

int32_t SA_Config_Count = 0;
bool SA_Switching_Off = false;
std::string SA_Cost_Label = "<R-factor(F2)> ";

namespace {

std::size_t U(int32_t v) { return static_cast<std::size_t>(v); }

// Sums of the accepted moves of one temperature after thermalisation.
struct Temperature_Sums {
  int32_t accepted = 0, switches = 0;
  double g = 0.0, g2 = 0.0, abs_g = 0.0, cost = 0.0;
  // Change of the latest trial, accepted or not; a temperature without a counted acceptance
  // reports its size as the mean absolute change.
  float last_g = 0.0f;
  void Add(float change, float cost_now) {
    ++accepted;
    g += change;
    g2 += static_cast<double>(change) * change;
    abs_g += std::abs(change);
    cost += cost_now;
  }
};

// The soundness result is left in s.Unsound instead of being returned, so callers test that list
// before they use the cost.
float Evaluate(SA_Phase_Search& s) {
  ++SA_Config_Count;
  float c = 0.0f;
  Calc_SA_Cost(s.Pattern, s.Phase, s.Atom_Offset, s.Last, s.First, s.Sum_Obs, c);
  ++s.Evaluations;
  (void)Sound_Configuration(s, c);
  return c;
}

void New_Best(SA_Phase_Search& s, float cost) {
  // An equal cost does not replace the stored solution, so the earliest of several equal
  // configurations is kept.
  if (cost >= s.Best) return;
  s.Best = cost;
  Store_MC_Solution(s.Pattern, 1, s.Evaluations, s.Phase, s.Atom_Offset, Phase(s.Phase).Nat, cost, 0, s.X);
}

// The populations of the phase's domain set divided by their sum.
void Normalise_Domains(int32_t phase) {
  const int32_t set = Phase(phase).Dom_Set;
  if (set < 1 || set > Max_Dom_Sets) return;
  Magnetic_Domain_Set& d = MagDom(set);
  const int32_t nd = std::clamp(d.N_Dom, 0, Max_Domains);
  float sum = 0.0f;
  for (int32_t e = 0; e < nd; ++e) sum += d.Dom_Pop[U(e)][0] + d.Dom_Pop[U(e)][1];
  // Without domains, or with a sum of 0, the populations stay as they are, which avoids a division
  // by zero.
  if (nd == 0 || sum == 0.0f) return;
  for (int32_t e = 0; e < nd; ++e)
    for (float& v : d.Dom_Pop[U(e)]) v /= sum;
}

}  // namespace

bool Sound_Configuration(SA_Phase_Search& s, float c) {
  s.Unsound = cycles::Unsound_Search_Values({.pattern = s.Pattern,
                                             .phase = s.Phase,
                                             .first = s.First,
                                             .last = s.Last,
                                             .x = s.X,
                                             .cost = c,
                                             .cost_name = SA_Cost_Label});
  return s.Unsound.empty();
}

float Boxed_Trial(float t, float lo, float hi, int32_t periodic) {
  // An empty or reversed range is clipped even for a periodic parameter, since the wrap below
  // needs a range above 0.
  if (periodic == 0 || !(hi > lo)) return std::min(hi, std::max(lo, t));
  const float r = hi - lo;
  if (t >= lo && t <= hi) return t;
  // In a box 0 to 1, a trial of 1.3 wraps to 0.3. For -0.2 fmod keeps the sign and gives -0.2, so
  // one range is added and the result is 0.8. The final min stops rounding from passing hi.
  float u = std::fmod(t - lo, r);
  if (u < 0.0f) u += r;
  return std::min(hi, lo + u);
}

void Run_SA_Schedule(SA_Phase_Search& s) {
  const auto n = static_cast<int32_t>(s.X.size());
  if (Pcr.NumTemps < 1 || n == 0) return;
  const int32_t per_temp = Pcr.NCyclM - Pcr.NumThCyc;
  const int32_t d_count = n * per_temp;
  if (per_temp <= 0) return;  // refused when the control file is read
  std::vector<int32_t> a(U(n), 0);
  std::vector<double> s1(U(n)), s2(U(n));
  std::vector<float> mean(U(n)), spread(U(n));
  const auto lo = [](int32_t i) { return Arr.VLIM1(Arr.ILI(i)); };
  const auto hi = [](int32_t i) { return Arr.VLIM2(Arr.ILI(i)); };
  Phase_Control& ph = Phase(s.Phase);
  // Divided once here because the loop multiplies before use: with T_ini 10 and Anneal 0.9 the
  // temperatures are 10, 9, 8.1.
  float temp = Pcr.T_ini / Pcr.Anneal;
  for (int32_t nt = 1; nt <= Pcr.NumTemps; ++nt) {
    temp *= Pcr.Anneal;
    std::fill(s1.begin(), s1.end(), 0.0);
    std::fill(s2.begin(), s2.end(), 0.0);
    Temperature_Sums sums;
    for (int32_t k = 1; k <= Pcr.NCyclM; ++k) {
      const bool counted = k > Pcr.NumThCyc;
      for (int32_t i = 1; i <= n; ++i) {
        float& x = s.X[U(i - 1)];
        const float u = vdl::random::Random_Uniform();
        float t = Boxed_Trial(x + (2.0f * u - 1.0f) * s.W[U(i - 1)], lo(i), hi(i), Arr.JPOUT(i));
        float d = t - x;
        bool reduced = false;
        Apply_SA_Shift(i, d, reduced);
        // The shift may have been shortened, so t is rebuilt from the d really applied; otherwise
        // s.X would drift from the model.
        if (reduced) t = x + d;
        const float trial = Evaluate(s);
        // Left before the Metropolis test, which cannot order a cost that is not a number.
        if (!s.Unsound.empty()) return;
        const float g = trial - s.Cost;
        sums.last_g = g;
        if (!vdl::annealing::Metropolis_Accept(g, temp)) {
          float back = -d;
          Apply_SA_Shift(i, back, reduced, true);
          continue;
        }
        x = t;
        s.Cost = trial;
        New_Best(s, trial);
        if (counted) {
          sums.Add(g, trial);
          ++a[U(i - 1)];
        }
      }
      Write_SA_Cycle(s.Pattern, s.Phase, s.Atom_Offset, nt, temp, s.Cost, s.X);
      if (counted)
        for (int32_t i = 0; i < n; ++i) {
          s1[U(i)] += s.X[U(i)];
          s2[U(i)] += static_cast<double>(s.X[U(i)]) * s.X[U(i)];
        }
      if (Pcr.N_RI_Switch > 0 && !SA_Switching_Off) {
        for (int32_t j = 1; j <= std::min(Pcr.N_RI_Switch, Max_RI_Switch); ++j) {
          const int32_t q = Pcr.RI_Switch[U(j - 1)];
          if (q < 1 || q > Max_Basis) continue;
          int32_t& indicator = ph.Ri_Indicator[U(q - 1)];
          const int32_t old = indicator;
          // The draw may repeat the old value; it is still evaluated and tested like a real
          // switch.
          indicator = vdl::random::Random_Uniform() < 0.5f ? 0 : 1;
          const float trial = Evaluate(s);
          if (!s.Unsound.empty()) return;
          const float g = trial - s.Cost;
          sums.last_g = g;
          if (!vdl::annealing::Metropolis_Accept(g, temp)) {
            indicator = old;
            continue;
          }
          s.Cost = trial;
          New_Best(s, trial);
          if (counted) {
            sums.Add(g, trial);
            ++sums.switches;
          }
        }
      }
    }
    // End of the temperature.
    const float dd = static_cast<float>(d_count);
    if (100.0f * static_cast<float>(sums.switches) / dd < 5.0f) SA_Switching_Off = true;
    const float acc = 100.0f * static_cast<float>(sums.accepted) / dd;
    SA_Temperature rep;
    rep.NT = nt;
    rep.Temp = temp;
    if (sums.accepted > 0) {
      const double na = sums.accepted;
      rep.Mean_Cost = static_cast<float>(sums.cost / na);
      rep.Mean_Abs_Change = static_cast<float>(sums.abs_g / na);
      const double mg = sums.g / na;
      // Variance of the accepted cost changes over the squared temperature. Changes of 1 and 3
      // have mean 2 and mean square 5, so the variance is 1 and at temperature 2 Cp is 0.25.
      rep.Cp = static_cast<float>((sums.g2 / na - mg * mg) / (static_cast<double>(temp) * temp));
    } else {
      rep.Mean_Cost = s.Cost;
      rep.Mean_Abs_Change = std::abs(sums.last_g);
      rep.Cp = 0.0f;
    }
    float step_sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      const double m = s1[U(i)] / per_temp;
      mean[U(i)] = static_cast<float>(m);
      // Rounding can make the difference slightly negative when a parameter hardly moved; abs
      // keeps the square root defined.
      spread[U(i)] = static_cast<float>(std::sqrt(std::abs(s2[U(i)] / per_temp - m * m)));
      step_sum += s.W[U(i)];
    }
    rep.Accepted = acc;
    rep.Mean_Step = step_sum / static_cast<float>(n);
    rep.Evaluations = s.Evaluations;
    rep.Means = mean;
    rep.Spreads = spread;
    rep.Steps = s.W;
    Write_SA_Temperature(rep, SA_Cost_Label);
    if (Pcr_Pat(s.Pattern).LST2 == 4) {
      // Calls the cost routine directly, so this extra calculation advances neither evaluation
      // counter.
      float plot_cost = 0.0f;
      Calc_SA_Cost(s.Pattern, s.Phase, s.Atom_Offset, s.Last, s.First, s.Sum_Obs, plot_cost, "plot");
      int32_t number = nt;
      console::Hooks.Update_Live_Plot(number);
    }
    if (acc <= Pcr.Accept) break;
    if (Pcr.NAlgor == 0 || Pcr.NAlgor == 1) {
      if (rep.Mean_Step < Pcr.Accept) break;
      for (int32_t i = 1; i <= n; ++i) {
        float& w = s.W[U(i - 1)];
        const float c = s.C[U(i - 1)];
        // Share of this parameter's counted moves that were accepted: 30 of 40 gives 0.75. Its
        // step is adapted from this and not from the overall acceptance.
        const float rho = static_cast<float>(a[U(i - 1)]) / static_cast<float>(per_temp);
        w = vdl::annealing::Corana_Step(w, rho, c, hi(i) - lo(i));
      }
    }
    Normalise_Domains(s.Phase);
    std::fill(a.begin(), a.end(), 0);
  }
}

}  // namespace qd::global_search
