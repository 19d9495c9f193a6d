// One trial evaluation of the stacking-model refinement (the model routine
// the optimiser calls, the fault probability refined, so the stacking
// probabilities, the optimisation of the model and the pattern are all
// recomputed) on faulted wurtzite ZnS, 20 to 60 degrees in steps of 0.05,
// against the counts of programs/laminar/tests/data/zns_counts.xys.
//
// Beside it, in the same run, the numpy peer tools/laminar/time_evaluation.py
// computes the twin's pattern of the same model. The counter "vs_numpy" is
// our time divided by the peer's (below 1: faster); "chi2" is the
// evaluation's Chi2 and "numpy_sum" the sum of the twin's pattern. Without
// the peer the counter is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/refine/refine.hpp"
#include "laminar/run/run.hpp"
#include "laminar_zns.hpp"
#include "python_peer.hpp"
#include "vdl/patterns/pattern.hpp"

namespace {

namespace lk = laminar::kernel;
namespace li = laminar::input;
namespace lr = laminar::refine;

bench::Python_Peer Peer;
bool Peer_Started = false;

bool Set_Up() {
  if (!bench::Set_Up_Laminar(
          bench::Zns_Input(
              "0.02 -0.01 0.01 0.3 100000 100000", "0.1", "0.9", true,
              "LMA\nCORRMAX 50\nMAXFUN 40\nTOL 0.0001\nNPRINT 0\nPOWDER 20 60 0.05\nEXPERIMENTAL\n"
              "FILE zns_counts.xys 0.37 11\nFFORMAT XYSIGMA\nBGRCHEB 1\n20\n0\n"),
          QS_SOURCE_DIR))
    return false;
  vdl::patterns::Init_Err_Pattern();
  vdl::patterns::Read_Diffraction_Pattern(
      std::string(QS_SOURCE_DIR) + "/programs/laminar/tests/data/zns_counts.xys", lr::observed, "XYSIGMA");
  if (vdl::patterns::Err_Pattern) return false;
  auto& s = lr::state;
  s = lr::Refinement_State{};
  s.flags = lr::Flags_From_Names(li::refined.names);
  s.previous = li::refined.param_values;
  s.shifts.assign(li::N_Params + 1, 0.0f);
  s.trial = li::refined.values;
  // The iteration listing of the first evaluation goes to the console.
  lr::Listing_Unit = 6;
  return true;
}

void BM_Trial_Evaluation(benchmark::State& state) {
  if (!Set_Up()) {
    state.SkipWithError("the model does not set up");
    return;
  }
  double peer = 0.0, peer_sum = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/laminar/time_evaluation.py",
                                               "numpy")) {
    std::istringstream answer(bench::Ask(*p, "go"));
    answer >> peer >> peer_sum;
  }
  const int32_t m = lr::observed.n_points, n = li::N_Params;
  std::vector<float> x = li::refined.param_values, fvec(static_cast<std::size_t>(m));
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int32_t flag = 1;
    lr::Evaluate_Stacking_Model(m, n, x, fvec, flag);
    benchmark::DoNotOptimize(fvec.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (flag < 0) {
      state.SkipWithError("the evaluation failed");
      break;
    }
  }
  const double per_run = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["chi2"] = lr::state.chi2;
  state.counters["numpy_sum"] = peer_sum;
  state.counters["numpy_ms"] = peer * 1e3;
  state.counters["vs_numpy"] = peer > 0.0 ? per_run / peer : 0.0;
}
BENCHMARK(BM_Trial_Evaluation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
