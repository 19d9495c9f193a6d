// The multi-configuration annealers: one algorithm, with or without the
// local optimisation of configurations.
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

const char* const Banner =
    " ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----";

// The working tables of a run, per configuration.
struct Work {
  // x holds the last accepted point of each configuration; sum and sum2 gather its values and
  // their squares over the counted cycles, from which avg and sig are made.
  Config_Table x{}, avg{}, sig{}, sum{}, sum2{};
  // Accepted moves per parameter, for the step adjustment; n below counts them per configuration,
  // for the acceptance percentage.
  std::array<std::array<int32_t, Max_Anneal_Params>, Max_Anneal_Configs> a{};
  // Never cleared during a run: a dead configuration makes no more moves.
  std::array<bool, Max_Anneal_Configs> dead{};
  // C is the current cost, S the sum of the accepted costs, M their mean and P the acceptance in
  // percent. A gathers M over the temperatures between two fourth ones.
  std::array<float, Max_Anneal_Configs> C{}, S{}, M{}, P{}, A{}, mean_step{};
  std::array<int32_t, Max_Anneal_Configs> n{};
};

struct Best {
  float B = 0.0f;
  int32_t J = 0;  // 0-based configuration
};

// The state of a run: its model and conditions, the configurations and
// their tables, the best so far and the count of cost evaluations.
struct Run_State {
  // Run fills this aggregate by position, so the order of the members has to match its
  // initialiser.
  const Cost_Procedure& model;
  Annealing_Conditions& c;
  Annealing_MultiState& mvs;
  int32_t unit = 0;
  const Anneal_Outputs& outputs;
  bool loc_opt = false;
  int32_t npar = 0, nconf = 0;
  Work w;
  Best best;
  int32_t E = 0;
  // Set by Start_Configurations once the costs are known, then used in the lines of
  // Judge_Configurations.
  std::string cost_name;
  // A configuration whose cost or a parameter is not a number was met:
  // the run stops there (the error of the module says which).
  bool stopped = false;
};

// Whether the configuration v of cost is all numbers; if not the run stops.
bool Checked(Run_State& run, float cost, std::span<const float> v) {
  // stopped is only ever set, so once a bad configuration is met every later check fails too.
  if (!detail::Sound_Cost(run.c.cost_name, cost, v, run.npar, run.mvs.par_name)) run.stopped = true;
  return !run.stopped;
}

// The configurations at their start (the best configuration or random
// values within the limits) and their costs, the best of them; written.
void Start_Configurations(Run_State& run) {
  Work& w = run.w;
  Best& best = run.best;
  Annealing_MultiState& mvs = run.mvs;
  const Annealing_Conditions& c = run.c;
  const int32_t npar = run.npar, nconf = run.nconf;
  const int32_t unit = run.unit;
  for (int32_t j = 0; j < nconf; ++j) {
    for (int32_t i = 0; i < npar; ++i) {
      const std::size_t k = U(i);
      // With init_config 1 all configurations start from the same point and part only through
      // their random moves. Otherwise a parameter of code 1 is drawn within its limits (limits 2
      // and 6 with a draw of 0.25 give 3), and the others keep the value of best_conf.
      float v = mvs.best_conf[k];
      if (c.init_config != 1 && mvs.code[k] == 1)
        v = mvs.low_lim[k] + random::Random_Uniform() * (mvs.high_lim[k] - mvs.low_lim[k]);
      mvs.value[U(j)][k] = v;
    }
    w.x[U(j)] = mvs.value[U(j)];
  }
  // Costs are computed before anything is written to the listing, so a bad start leaves no banner
  // or cost there.
  for (int32_t j = 0; j < nconf; ++j) {
    run.model(w.x[U(j)], w.C[U(j)]);
    if (!Checked(run, w.C[U(j)], w.x[U(j)])) return;
  }
  // The strict comparison gives a tie to the lowest index.
  for (int32_t j = 1; j < nconf; ++j)
    if (w.C[U(j)] < w.C[U(best.J)]) best.J = j;
  best.B = w.C[U(best.J)];
  mvs.best_conf = w.x[U(best.J)];
  run.cost_name = Trimmed(c.cost_name, Trim::Trailing);
  const std::string& cost_name = run.cost_name;

  records::Write_Formatted(unit, "(/,a,/,a,/)",
                           {Padded(Banner, 256), "     Cost-function name:  " + cost_name});
  detail::Screen("");
  detail::Screen(Banner);
  detail::Screen("");
  for (int32_t j = 0; j < nconf; ++j)
    Both(unit, "(a,i2,a,g12.5)", {" => Initial configuration cost(", j + 1, "): ", w.C[U(j)]});
  Both(unit, " => Initial Best configuration state vector: ");
  for (int32_t i = 0; i < npar; ++i)
    Both(unit, "(i6,a,f16.5)", {i + 1, Name15(mvs.par_name, i), mvs.best_conf[U(i)]});
}

// A new best configuration v of cost found in configuration j.
void New_Best(Run_State& run, const Param_Array& v, float cost, int32_t j) {
  run.best.B = cost;
  run.mvs.best_conf = v;
  run.best.J = j;
  detail::Write_Viewer(run.outputs, run.mvs.best_conf, run.best.B);
}

// A configuration polished by the local optimiser from start (its cost in
// cost); the result becomes its value and cost.
void Polish(Run_State& run, int32_t j, Param_Array& start, float& cost) {
  Local_Random_Search(run.model, run.npar, start, cost, run.mvs.low_lim, run.mvs.high_lim, run.mvs.bcond);
  // After a bad cost the configuration's stored value and costs stay as they were; only start and
  // cost show the bad point.
  if (!Checked(run, cost, start)) return;
  run.mvs.value[U(j)] = start;
  run.mvs.cost[U(j)] = cost;
  run.w.C[U(j)] = cost;
  run.w.M[U(j)] = cost;
}

// The Metropolis cycles of the living configurations at temperature T,
// with the sums of the counted cycles.
void Metropolis_Cycles(Run_State& run, float T) {
  Work& w = run.w;
  Best& best = run.best;
  Annealing_MultiState& mvs = run.mvs;
  const Annealing_Conditions& c = run.c;
  const int32_t npar = run.npar, nconf = run.nconf;
  for (int32_t j = 0; j < nconf; ++j) {
    if (w.dead[U(j)]) continue;
    Param_Array& x = w.x[U(j)];
    Param_Array& value = mvs.value[U(j)];
    for (int32_t m = 1; m <= c.nm_cycl; ++m) {
      // The first num_therm cycles only let the configuration settle at the new temperature: with
      // nm_cycl 20 and num_therm 5, cycles 6 to 20 are counted.
      const bool counted = m > c.num_therm;
      for (int32_t i = 0; i < npar; ++i) {
        const std::size_t k = U(i);
        // A parameter of code 0 is never moved, though it still enters the sums below.
        if (mvs.code[k] == 0) continue;
        const float t = detail::Trial_Value(x[k], mvs.step[U(j)][k], mvs.low_lim[k], mvs.high_lim[k],
                                            mvs.bcond[k]);
        // value equals x between trials and differs in this one parameter during a trial.
        // Rejection puts the old entry back, acceptance copies the new one to x; without either,
        // later trials would start from a point that was never accepted.
        value[k] = t;
        float trial = 0.0f;
        run.model(value, trial);
        ++run.E;
        // On this return x still holds the last accepted point, while value holds the bad one.
        if (!Checked(run, trial, value)) return;
        if (!Metropolis_Accept(trial - w.C[U(j)], T)) {
          value[k] = x[k];
          continue;
        }
        w.C[U(j)] = trial;
        x[k] = t;
        if (best.B > trial) New_Best(run, x, trial, j);
        if (counted) {
          ++w.a[U(j)][k];
          ++w.n[U(j)];
          // Only accepted costs are summed, so the mean is taken over accepted moves and not over
          // cycles.
          w.S[U(j)] += trial;
        }
      }
      // The point reached is added once per counted cycle, whether or not anything moved, so the
      // averages always have N samples.
      if (counted)
        for (int32_t i = 0; i < npar; ++i) {
          w.sum[U(j)][U(i)] += x[U(i)];
          w.sum2[U(j)][U(i)] += x[U(i)] * x[U(i)];
        }
    }
  }
}

// The statistics of each living configuration over the counted cycles (N):
// acceptance, mean cost, average and spread of its values, mean step.
void Configuration_Statistics(Run_State& run, float N) {
  Work& w = run.w;
  Annealing_MultiState& mvs = run.mvs;
  const int32_t npar = run.npar, nconf = run.nconf;
  for (int32_t j = 0; j < nconf; ++j) {
    const std::size_t uj = U(j);
    // Cleared before the test for dead, so a dead configuration has zero spread.
    w.sig[uj].fill(0.0f);
    if (w.dead[uj]) continue;
    // With no move accepted, the current cost stands in as a single sample. This avoids dividing
    // by zero and makes the mean equal to the current cost, but the acceptance is then slightly
    // above 0: 1 % for 5 parameters and 20 cycles.
    if (w.n[uj] == 0) {
      w.n[uj] = 1;
      w.S[uj] = w.C[uj];
    }
    // Every parameter counts as one possible move per cycle: 30 accepted moves with 5 parameters
    // and 20 cycles give 30 %.
    w.P[uj] = 100.0f * static_cast<float>(w.n[uj]) / (static_cast<float>(npar) * N);
    w.M[uj] = w.S[uj] / static_cast<float>(w.n[uj]);
    w.avg[uj].fill(0.0f);
    for (int32_t i = 0; i < npar; ++i) {
      const float av = w.sum[uj][U(i)] / N;
      w.avg[uj][U(i)] = av;
      // For a value that hardly moves, rounding can make the difference slightly negative, and the
      // square root would then be NaN.
      w.sig[uj][U(i)] = std::sqrt(std::abs(w.sum2[uj][U(i)] / N - av * av));
    }
    float step_sum = 0.0f;
    for (float s : mvs.step[uj]) step_sum += s;
    w.mean_step[uj] = step_sum / static_cast<float>(npar);
  }
}

// Each living configuration judged: dead when converged, unchanged (every
// fourth temperature: fourth), equal to another or, with local
// optimisation, below the threshold (polished then); R: the mean half range.
void Judge_Configurations(Run_State& run, bool fourth, float R) {
  Work& w = run.w;
  Best& best = run.best;
  Annealing_MultiState& mvs = run.mvs;
  const Annealing_Conditions& c = run.c;
  const int32_t npar = run.npar, nconf = run.nconf;
  const bool loc_opt = run.loc_opt;
  const int32_t unit = run.unit;
  const std::string& cost_name = run.cost_name;
  for (int32_t j = 0; j < nconf; ++j) {
    const std::size_t uj = U(j);
    if (w.dead[uj]) continue;
    // Follows the best configuration while it lives; after its death sigma keeps the last spread
    // stored.
    if (loc_opt && j == best.J) mvs.sigma = w.sig[uj];
    Both(unit, "(a,i4,a,f8.3,a,i2,a,f8.3,2(a,g14.7))",
         {"     Conf:", j + 1, "  (%Acc):", w.P[uj], "  <Step(", j + 1, ")>:", w.mean_step[uj],
          "  <" + cost_name + ">:", w.M[uj], "  -> Current Cost:", w.C[uj]});
    records::Write_Formatted(unit, "(a,i10)", {"     Num-Cost-Evaluations: ", run.E});
    if (c.min_accept >= w.P[uj]) {
      w.dead[uj] = true;
      Both(unit, "(a,i3,a)", {" => Configuration #", j + 1, " converged => dead in the algorithm!"});
    }
    // A is the average of the mean costs of the three temperatures before this one. With means
    // 5.1, 5.0 and 4.9 it is 5.0, so a mean of 4.9 now counts as unchanged, provided the mean step
    // is also below R. The test does not look at dead, so a configuration that has just converged
    // can still be polished here.
    if (fourth && std::abs(w.A[uj] - w.M[uj]) < 0.2f && R > w.mean_step[uj]) {
      w.dead[uj] = true;
      if (loc_opt) {
        float opt = w.M[uj];
        // avg itself is the start, so the comparison with the later configurations below uses the
        // polished point.
        Polish(run, j, w.avg[uj], opt);
        if (run.stopped) return;
        Both(unit, "(a,i3,a,f8.2)",
             {" => Configuration #", j + 1,
              " do not change anymore => dead in the algorithm after local optimization! Final cost: ", opt});
        if (best.B > opt) {
          Both(unit, " => It becomes the best configuration for the moment!");
          mvs.sigma = w.sig[uj];
          New_Best(run, w.avg[uj], opt, j);
        }
      } else {
        Both(unit, "(a,i3,a)",
             {" => Configuration #", j + 1, " do not change anymore => dead in the algorithm!"});
      }
    }
    // Looking only at later configurations tests each pair once and lets the lower index survive.
    // The averages of all living configurations are ready by now. Losing the best one this way
    // costs nothing, as its point is kept in best_conf.
    for (int32_t k = j + 1; k < nconf; ++k) {
      const std::size_t uk = U(k);
      if (w.dead[uk]) continue;
      float diff = 0.0f, spread = 0.0f;
      for (int32_t i = 0; i < npar; ++i) {
        diff += std::abs(w.avg[uj][U(i)] - w.avg[uk][U(i)]);
        spread += w.sig[uj][U(i)] + w.sig[uk][U(i)];
      }
      // The limit is half the summed spreads, at most 0.2: averages 0.03 and 0.05 apart give 0.08,
      // which is below 0.1 for a summed spread of 0.2. With no spread at all the limit is 0, and
      // even identical configurations both live on.
      if (diff < std::min(0.2f, 0.5f * spread)) {
        w.dead[uk] = true;
        Both(unit, "(2(a,i3))",
             {" => Configuration #", k + 1, " dead, because it is equal to Configuration #", j + 1});
      }
    }
    if (loc_opt && c.threshold > w.M[uj] && !w.dead[uj]) {
      Both(unit, "(a,i3,a,f8.2)",
           {" => Local Optimization of Configuration #", j + 1, "   Average Cost: ", w.M[uj]});
      // Starts from the current point if its cost is below the mean cost, otherwise from the
      // average point. start is a copy, so avg stays as it was.
      Param_Array start = w.M[uj] > w.C[uj] ? w.x[uj] : w.avg[uj];
      float opt = w.M[uj] > w.C[uj] ? w.C[uj] : w.M[uj];
      // Set before polishing, as Polish does not bring w.x up to date.
      w.dead[uj] = true;
      Polish(run, j, start, opt);
      if (run.stopped) return;
      Both(unit, "(a,i3,a,f8.2)",
           {" => Configuration #", j + 1,
            " dead, because it has been locally optimized (cost < Threshold). Final cost: ", opt});
      if (best.B > opt) {
        Both(unit, " => It becomes the best configuration for the moment!");
        mvs.sigma = w.sig[uj];
        New_Best(run, start, opt, j);
      }
    }
  }
}

// The steps of the living configurations adjusted to their acceptance over
// the N counted cycles.
void Adjust_Steps(Run_State& run, float N) {
  Work& w = run.w;
  Annealing_MultiState& mvs = run.mvs;
  const Annealing_Conditions& c = run.c;
  const int32_t npar = run.npar, nconf = run.nconf;
  for (int32_t j = 0; j < nconf; ++j) {
    const std::size_t uj = U(j);
    if (w.dead[uj]) continue;
    bool converged = true;
    for (int32_t i = 0; i < npar; ++i)
      if (!(mvs.step[uj][U(i)] <= std::abs(w.avg[uj][U(i)]) * c.min_accept / 100.0f)) converged = false;
    if (converged) break;
    for (int32_t i = 0; i < npar; ++i) {
      const std::size_t k = U(i);
      // A parameter is tried once per counted cycle, so the ratio lies between 0 and 1.
      const float ratio = static_cast<float>(w.a[uj][k]) / N;
      // The range passed last caps the step, which Trial_Value relies on when it wraps a periodic
      // parameter only once.
      mvs.step[uj][k] = Corana_Step(mvs.step[uj][k], ratio, Variation_Factor,
                                    mvs.high_lim[k] - mvs.low_lim[k]);
    }
  }
}

void Run(const Cost_Procedure& model, Annealing_Conditions& c, Annealing_MultiState& mvs, int32_t unit,
         const Anneal_Outputs& outputs, bool loc_opt) {
  // The conditions are checked before anything is seeded, opened or computed, so a refused run
  // leaves no log.
  Check_MultiState_Conditions(c, mvs);
  if (Err_Annealing) {
    messages::Print_Text_Con(Err_Annealing_Mess);
    return;
  }
  // Both counts are held within the sizes of the fixed tables, and at least one configuration is
  // run.
  const int32_t npar = std::min(mvs.npar, Max_Anneal_Params);
  const int32_t nconf = std::clamp(mvs.nconf, 1, Max_Anneal_Configs);
  const std::array<int32_t, 1> seed{c.seed};
  // Has to come before Start_Configurations, which makes the first draws.
  Init_Random_Seed(seed);
  detail::Start_Log(outputs, c, mvs.par_name, npar);
  float range_sum = 0.0f;
  for (int32_t i = 0; i < npar; ++i) range_sum += mvs.high_lim[U(i)] - mvs.low_lim[U(i)];
  // Ranges of 4 and 8 give R = 3. Without parameters R is 0, which avoids a division by zero.
  float R = npar < 1 ? 0.0f : 0.5f * range_sum / static_cast<float>(npar);
  // With nalgor 0 the steps start at the full range; otherwise the caller's steps are kept and R
  // is four times as large, 12 in the example above.
  if (c.nalgor != 0) {
    R *= 4.0f;
  } else {
    for (int32_t j = 0; j < nconf; ++j)
      for (int32_t i = 0; i < npar; ++i) mvs.step[U(j)][U(i)] = mvs.high_lim[U(i)] - mvs.low_lim[U(i)];
  }
  Run_State run{model, c, mvs, unit, outputs, loc_opt, npar, nconf, {}, {}, 0, {}};
  Start_Configurations(run);
  if (run.stopped) return;
  Work& w = run.w;
  Best& best = run.best;

  // N divides the sums and the acceptance counts, so nm_cycl has to be larger than num_therm.
  const int32_t counted_cycles = c.nm_cycl - c.num_therm;
  const auto N = static_cast<float>(counted_cycles);
  // Divided once in advance because the loop multiplies first: T_ini 10 with anneal 0.9 gives 10
  // at the first temperature and 9 at the second.
  float T = c.T_ini / c.anneal;
  bool all_dead = false;
  Config_Table last_sig{};
  for (int32_t nt = 1; nt <= c.num_temps; ++nt) {
    T *= c.anneal;
    // These tables start from zero at each temperature. A is left out because it has to last over
    // several.
    w.n.fill(0);
    w.S.fill(0.0f);
    w.M.fill(0.0f);
    for (auto& s : w.sum) s.fill(0.0f);
    for (auto& s : w.sum2) s.fill(0.0f);
    const std::string t1 = records::Formatted_Text(
        "(a,f9.5,a,i5,a,i8)",
        {"  => New Temp:", T, "  NT: ", nt, "       Number of function evaluations:", run.E});
    detail::Screen(t1);
    records::Write_Record(unit, "");
    records::Write_Record(unit, t1);
    Metropolis_Cycles(run, T);
    if (run.stopped) return;
    // Stored before the judging, where Polish may replace the cost of a configuration.
    for (int32_t j = 0; j < nconf; ++j) mvs.cost[U(j)] = w.C[U(j)];

    const bool fourth = nt % 4 == 0;
    // A holds the sum of three mean costs here and becomes their average.
    if (fourth)
      for (float& a : w.A) a /= 3.0f;
    // Has to run before the judging, which compares averages, spreads and mean steps made here.
    Configuration_Statistics(run, N);
    last_sig = w.sig;

    Judge_Configurations(run, fourth, R);
    if (run.stopped) return;
    if (outputs.log_name) {
      std::vector<float> log{T, best.B};
      // The temperature, the cost and at most 29 parameters make up the 31 reals that a log line
      // can take.
      for (int32_t i = 0; i < std::min(npar, 29); ++i) log.push_back(mvs.best_conf[U(i)]);
      detail::Append_Log(outputs, nt, log);
    }
    all_dead = true;
    for (int32_t j = 0; j < nconf; ++j) all_dead = all_dead && w.dead[U(j)];
    if (all_dead) break;
    // For other values of nalgor the steps stay as they are for the whole run.
    if (c.nalgor == 0 || c.nalgor == 1) Adjust_Steps(run, N);
    // Cleared only now, as Adjust_Steps needs the counts of this temperature.
    for (auto& a : w.a) a.fill(0);
    for (int32_t j = 0; j < nconf; ++j) w.A[U(j)] = fourth ? 0.0f : w.A[U(j)] + w.M[U(j)];
  }

  if (all_dead) Both(unit, " => Convergence reached, look the list of configurations");
  // Evaluated again so that the cost reported belongs to the very parameters listed with it. This
  // call is not counted in E.
  model(mvs.best_conf, best.B);
  if (!Checked(run, best.B, mvs.best_conf)) return;
  const std::string cost_line =
      loc_opt
          ? records::Formatted_Text("(a,f16.4,a,i2)",
                                    {" -> Best Solution Cost (before eventual local optimization) = ", best.B,
                                     " :: from configuration: ", best.J + 1})
          : records::Formatted_Text(
                "(a,f16.4,a)",
                {" -> Best Solution Cost (before eventual local optimization)= ", best.B, " :: "});
  // With local optimisation the spread is the one stored for the best configuration while it was
  // judged; otherwise it comes from the last temperature run.
  detail::Closing_Report(unit, cost_line, npar, mvs.par_name, mvs.best_conf,
                         loc_opt ? mvs.sigma : last_sig[U(best.J)]);
}

}  // namespace

// Polishes configurations that stop changing or fall below the threshold, and is the variant that
// fills mvs.sigma.
void SimAnneal_MultiConf_LocOpt(const Cost_Procedure& model, Annealing_Conditions& c,
                                Annealing_MultiState& mvs, int32_t unit, const Anneal_Outputs& outputs) {
  Run(model, c, mvs, unit, outputs, true);
}

// Configurations that stop changing are only marked dead here, and the threshold is not used.
void SimAnneal_MultiConf(const Cost_Procedure& model, Annealing_Conditions& c, Annealing_MultiState& mvs,
                         int32_t unit, const Anneal_Outputs& outputs) {
  Run(model, c, mvs, unit, outputs, false);
}

}  // namespace vdl::annealing
