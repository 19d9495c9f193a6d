// The single-configuration annealer.
#include <array>
#include <cmath>

#include "vdl/annealing/annealers.hpp"
#include "vdl/annealing/internal.hpp"
#include "vdl/annealing/rules.hpp"
#include "vdl/annealing/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/random/uniform.hpp"

namespace vdl::annealing {

namespace {

using detail::Both;
using detail::Name15;
using detail::U;
using detail::Variation_Factor;

// Sums of the accepted moves of the counted cycles of one temperature.
struct Move_Sums {
  int32_t n = 0;
  // cost sums the cost after each accepted move, change the signed d, abs_change its size and
  // change2 its square.
  float abs_change = 0.0f, cost = 0.0f, change = 0.0f, change2 = 0.0f;
};

const char* const Banner = " ---- Simulated Annealing to minimize General Cost Functions ----";

}  // namespace

namespace {

// The mean cost and the acceptance (%) of a temperature.
struct Temperature_Summary {
  float mean_cost = 0.0f, acc = 0.0f;
};

// The statistics of temperature nt (t) from the moves of its n_counted
// cycles (one sample, the last change d at cost current, when nothing was
// accepted) and the sums of the values: the averages and sigmas of the
// parameters, written with the steps, and the log line.
Temperature_Summary Temperature_Statistics(int32_t unit, const Anneal_Outputs& outputs,
                                           const Annealing_State& vs, int32_t npar, int32_t nt, float t,
                                           float n_counted, Move_Sums moves, float d, float current,
                                           const Param_Array& sum, const Param_Array& sum2,
                                           Param_Array& average, Param_Array& sigma,
                                           const std::string& cost_name, int32_t evaluations) {
  // An n of 0 would divide by zero below. The single sample leaves cp at 0 and acc at 100 / (npar
  // * n_counted), e.g. 0.33 % for 6 parameters and 50 cycles.
  if (moves.n == 0) moves = {1, std::abs(d), current, d, d * d};
  const auto na = static_cast<float>(moves.n);
  const float mean_cost = moves.cost / na;
  const float mean_abs = moves.abs_change / na;
  const float mean_change = moves.change / na;
  // Variance of the cost change over t squared: changes of +1 and -1 at t = 2 give (1 - 0) / 4 =
  // 0.25.
  const float cp = (moves.change2 / na - mean_change * mean_change) / (t * t);
  const float acc = 100.0f * na / (static_cast<float>(npar) * n_counted);
  float step_sum = 0.0f;
  // The sum runs over every slot of vs.step but is divided by npar, so slots beyond npar have to
  // hold 0.
  for (float s : vs.step) step_sum += s;
  const float mean_step = step_sum / static_cast<float>(npar);
  for (int32_t i = 0; i < npar; ++i) {
    average[U(i)] = sum[U(i)] / n_counted;
    // Root of the mean square less the squared mean: values 1 and 3 give sqrt(5 - 4) = 1. For a
    // parameter that hardly moves, rounding can push the difference below 0; abs keeps sqrt from
    // returning NaN.
    sigma[U(i)] = std::sqrt(std::abs(sum2[U(i)] / n_counted - average[U(i)] * average[U(i)]));
  }
  const std::string line = records::Formatted_Text(
      "(a,i4,2(a,f8.3),a,f10.5,a,g14.7)", {" => NT:", nt, " Temp:", t, " (%Acc):", acc,
                                           "  <Step>:", mean_step, "  <" + cost_name + ">:", mean_cost});
  detail::Screen(line);
  records::Write_Record(unit, "");
  records::Write_Record(unit, line);
  records::Write_Formatted(
      unit, "(a,g14.7,a,g14.7,a,i10)",
      {"    Cost-val:", mean_abs, "     Cp:", cp, "     Num-Cost-Evaluations: ", evaluations});
  records::Write_Record(unit, " => Average value of parameters, sigmas and steps:");
  for (int32_t i = 0; i < npar; ++i)
    records::Write_Formatted(unit, "(i6,a,3f16.5)",
                             {i + 1, Name15(vs.par_name, i), average[U(i)], sigma[U(i)], vs.step[U(i)]});
  if (outputs.log_name) {
    std::vector<float> log{t, mean_cost, acc, mean_step, cp};
    for (int32_t i = 0; i < std::min(npar, 26); ++i) log.push_back(average[U(i)]);
    detail::Append_Log(outputs, nt, log);
  }

  return {mean_cost, acc};
}

}  // namespace

// Works on two vectors: x holds the accepted configuration, vs.value the trial handed to model.
// Each temperature runs nm_cycl cycles of one move per varied parameter, then takes statistics,
// tests for an end and adapts the steps. A cost refused by Sound_Cost returns at once, without the
// closing report.
void Simanneal_Gen(const Cost_Procedure& model, Annealing_Conditions& c, Annealing_State& vs, int32_t unit,
                   const Anneal_Outputs& outputs) {
  // Has to come first: it repairs or refuses values divided by below, such as anneal = 0 or
  // num_therm equal to nm_cycl, and sets the codes that decide which parameters move.
  Check_Annealing_Conditions(c, vs);
  if (Err_Annealing) {
    messages::Print_Text_Con(Err_Annealing_Mess);
    return;
  }
  const int32_t npar = std::min(vs.npar, Max_Anneal_Params);
  const std::array<int32_t, 1> seed{c.seed};
  Init_Random_Seed(seed);
  detail::Start_Log(outputs, c, vs.par_name, npar);
  // Algorithm 0 replaces the caller's steps by the whole range, e.g. 10.24 for limits -5.12 and
  // 5.12, and leaves the narrowing to Corana_Step.
  if (c.nalgor == 0)
    for (int32_t i = 0; i < npar; ++i) vs.step[U(i)] = vs.high_lim[U(i)] - vs.low_lim[U(i)];
  for (int32_t i = 0; i < npar; ++i) {
    const std::size_t k = U(i);
    // Only varied parameters of a random start use a draw, so changing a code or init_config
    // shifts the random sequence of the whole run. Otherwise the start comes from best_conf, which
    // must be filled beforehand.
    if (c.init_config != 1 && vs.code[k] == 1)
      vs.value[k] = vs.low_lim[k] + random::Random_Uniform() * (vs.high_lim[k] - vs.low_lim[k]);
    else
      vs.value[k] = vs.best_conf[k];
  }
  Param_Array x = vs.value;
  float current = 0.0f;
  model(vs.value, current);
  if (!detail::Sound_Cost(c.cost_name, current, vs.value, npar, vs.par_name)) return;
  float best = current;
  vs.best_conf = x;
  vs.cost = best;
  const std::string cost_name = Trimmed(c.cost_name, Trim::Trailing);

  records::Write_Formatted(unit, "(/,a,/,a,/)",
                           {Padded(Banner, 256), "     Cost-function name:  " + cost_name});
  detail::Screen("");
  detail::Screen(Banner);
  detail::Screen("");
  Both(unit, "(a,g16.6)", {" => Initial configuration cost: ", current});
  Both(unit, " => Initial configuration state vector: ");
  for (int32_t i = 0; i < npar; ++i)
    Both(unit, "(i6,a,f16.5)", {i + 1, Name15(vs.par_name, i), vs.value[U(i)]});

  int32_t evaluations = 0;
  std::array<int32_t, Max_Anneal_Params> accepted{};
  Param_Array sum{}, sum2{}, average{}, sigma{};
  // Divided once in advance because the loop multiplies before use: 20 / 0.85 = 23.53, and the
  // first pass runs at 20.
  float t = c.T_ini / c.anneal;
  const int32_t counted_cycles = c.nm_cycl - c.num_therm;
  const auto n_counted = static_cast<float>(counted_cycles);
  // Declared outside the loops because the statistics need the last change when no move was
  // accepted.
  float d = 0.0f;
  int32_t nt = 1;
  while (nt <= c.num_temps) {
    t *= c.anneal;
    sum.fill(0.0f);
    sum2.fill(0.0f);
    Move_Sums moves;
    for (int32_t m = 1; m <= c.nm_cycl; ++m) {
      // The first num_therm cycles move x, current and best like the others but stay out of the
      // statistics: 60 cycles with 10 of them leave 50 counted.
      const bool counted = m > c.num_therm;
      for (int32_t i = 0; i < npar; ++i) {
        const std::size_t k = U(i);
        if (vs.code[k] == 0) continue;
        vs.value[k] = detail::Trial_Value(x[k], vs.step[k], vs.low_lim[k], vs.high_lim[k], vs.bcond[k]);
        float trial = 0.0f;
        model(vs.value, trial);
        ++evaluations;
        if (!detail::Sound_Cost(c.cost_name, trial, vs.value, npar, vs.par_name)) return;
        d = trial - current;
        if (!Metropolis_Accept(d, t)) {
          // Undo the trial, so that the next parameter's trial differs from x in that parameter
          // alone.
          vs.value[k] = x[k];
          continue;
        }
        current = trial;
        x[k] = vs.value[k];
        // Tested in thermalization cycles too: the best configuration may turn up before counting
        // starts.
        if (trial < best) {
          best = trial;
          vs.best_conf = x;
          vs.cost = trial;
          detail::Write_Viewer(outputs, vs.best_conf, best);
        }
        if (counted) {
          ++moves.n;
          ++accepted[k];
          moves.abs_change += std::abs(d);
          moves.cost += trial;
          moves.change += d;
          moves.change2 += d * d;
        }
      }
      // One sample per counted cycle, moved or not, which makes n_counted the right divisor for
      // the averages.
      if (counted)
        for (int32_t i = 0; i < npar; ++i) {
          sum[U(i)] += x[U(i)];
          sum2[U(i)] += x[U(i)] * x[U(i)];
        }
    }
    // Statistics of the temperature.
    const Temperature_Summary summary = Temperature_Statistics(unit, outputs, vs, npar, nt, t, n_counted,
                                                               moves, d, current, sum, sum2, average, sigma,
                                                               cost_name, evaluations);
    const float mean_cost = summary.mean_cost, acc = summary.acc;
    // The search works on best_conf and best in place; value, current and cost are then brought
    // into line before the loop ends.
    if (c.threshold > mean_cost) {
      Both(unit, "(a,f8.2,a,f8.2)",
           {" => Local Optimization of the best configuration because <Cost> = ", mean_cost,
            " is less than threshold ", c.threshold});
      Local_Random_Search(model, npar, vs.best_conf, best, vs.low_lim, vs.high_lim, vs.bcond);
      if (!detail::Sound_Cost(c.cost_name, best, vs.best_conf, npar, vs.par_name)) return;
      Both(unit, "(a,f8.2)", {" => Final configuration locally optimized. Final cost: ", best});
      vs.value = vs.best_conf;
      current = best;
      vs.cost = best;
      detail::Write_Viewer(outputs, vs.best_conf, best);
      break;
    }
    if (acc - c.min_accept <= 0.0f) break;
    // Steps stay constant here, so the convergence test on them is skipped too; the threshold, low
    // acceptance or num_temps ends such a run.
    if (c.nalgor >= 2) {
      accepted.fill(0);
      ++nt;
      continue;
    }
    // Each step must shrink to min_accept percent of its average: 0.0002 for an average of 2 and
    // min_accept 0.01. The negated <= makes a NaN count as not converged.
    bool converged = true;
    for (int32_t i = 0; i < npar; ++i)
      if (!(vs.step[U(i)] <= std::abs(average[U(i)]) * c.min_accept / 100.0f)) converged = false;
    if (converged) break;
    for (int32_t i = 0; i < npar; ++i) {
      const std::size_t k = U(i);
      // 40 acceptances in 50 counted cycles give 0.8, above 0.6, so the step widens, up to the
      // range.
      const float ratio = static_cast<float>(accepted[k]) / n_counted;
      vs.step[k] = Corana_Step(vs.step[k], ratio, Variation_Factor, vs.high_lim[k] - vs.low_lim[k]);
    }
    accepted.fill(0);
    ++nt;
  }

  float final_cost = 0.0f;
  // Evaluated once more so that the reported cost belongs to best_conf itself; this call is not
  // counted in evaluations.
  model(vs.best_conf, final_cost);
  if (!detail::Sound_Cost(c.cost_name, final_cost, vs.best_conf, npar, vs.par_name)) return;
  vs.cost = final_cost;
  detail::Closing_Report(
      unit,
      records::Formatted_Text("(a,f16.4,a)", {" -> Best Solution Cost (before eventual local optimization)=",
                                              final_cost, " :: "}),
      npar, vs.par_name, vs.best_conf, sigma);
}

}  // namespace vdl::annealing
