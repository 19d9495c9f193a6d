// The refinement cycle as the work grows, each job beside one least-squares
// cycle of python3-pyobjcryst on the same data and model, timed in the same
// run through tools/cycles/pyobjcryst_cycle.py (best of 3, one cycle when it
// takes more than 5 s):
//
// - the PbSO4 neutron job of the examples on 1 thread, on 8 and on every core;
// - the same job on the pattern resampled at 0.0125 degrees (11,677 points);
// - P 1 cells of 20, 100 and 400 atoms (Pb, S and O at fixed pseudo-random
//   places, the first atom's position fixed, every other position and B
//   refined) on a pattern simulated from the model by the program itself,
//   on 1 thread, on 8 and on every core;
// - the growth of a cycle with the reflections: P 1 cells of 20 atoms
//   scaled to about 200 to 20,000 reflections on the same points, the
//   exponent of a power law fitted to the times ("exponent");
// - the speed-up of 8 threads over one on the 400-atom cycle, the two
//   taking turns ("speedup", the median of five pairs).
//
// The counter "vs_pyobjcryst" is ours per cycle divided by the peer's
// (below 1: faster); 0 without the peer. "threads" is the count of threads
// of the cycle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job_setup.hpp"
#include "p1_job.hpp"
#include "platform/records/records.hpp"
#include "python_peer.hpp"
#include "qd/console/job_files.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "qd2k_job.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/threads/pool.hpp"

namespace {

namespace fs = std::filesystem;

bench::Python_Peer Peer;
bool Peer_Started = false;

// QS_BENCH_NO_PEER set: ours alone (the peer's 400-atom cycle takes many
// minutes).
bench::Python_Peer* Pyobjcryst() { return bench::Pyobjcryst_Peer(Peer, Peer_Started); }

fs::path Scratch() {
  static const fs::path dir = fs::temp_directory_path() / ("qs-scaling-bench-" + std::to_string(::getpid()));
  return dir;
}

using bench::Example;
using bench::Example_Counts;
using bench::P1_Control;
using bench::PbSO4_Control;
using bench::Write_Pattern;

bool Set_Up(const std::string& code, const std::string& control) {
  return bench::Set_Up(Scratch(), code, control);
}
bool Simulate(const std::string& code, const std::string& control, const std::string& data) {
  return bench::Simulate(Scratch(), code, control, data);
}

struct Job {
  std::string code, control, data;
};

// One cycle of the job set up on threads (0: every core), timed against the
// peer on the same pattern and control file.
void Time_Job(benchmark::State& state, const Job& job, int32_t threads, bool model_from_control) {
  vdl::threads::Set_Thread_Count(threads);
  state.counters["threads"] = vdl::threads::Thread_Count();
  if (!Set_Up(job.code, job.control)) {
    state.SkipWithError("the job could not be set up");
    return;
  }
  std::string request = "cycle " + (Scratch() / job.data).string();
  if (model_from_control) request += " " + (Scratch() / (job.code + ".pcr")).string();
  const double peer = bench::Peer_Cycle(Pyobjcryst(), request);
  double seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool ok = Set_Up(job.code, job.control);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the job could not be set up");
      return;
    }
    seconds += bench::Time_One_Cycle();
    benchmark::DoNotOptimize(qd::Pcr.Chi2_Global);
  }
  const double per_cycle = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["cycle_ms"] = per_cycle * 1e3;
  state.counters["points"] = qd::Dim.NPTS[0];
  state.counters["reflections"] = qd::Phase_Pat(1, 1).Nrefl_Phase;
  state.counters["parameters"] = qd::Pcr.NREFPAR;
  state.counters["pyobjcryst_ms"] = peer * 1e3;
  state.counters["vs_pyobjcryst"] = peer > 0.0 ? per_cycle / peer : 0.0;
  vdl::threads::Set_Thread_Count(0);
}

void BM_PbSO4(benchmark::State& state) {
  fs::create_directories(Scratch());
  fs::copy_file(Example("neutron.dat"), Scratch() / "neutron.dat", fs::copy_options::overwrite_existing);
  Time_Job(state, {"pbso4", PbSO4_Control("neutron.dat", 0.05), "neutron.dat"},
           static_cast<int32_t>(state.range(0)), false);
}
BENCHMARK(BM_PbSO4)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The example's counts interpolated at 0.0125 degrees.
void BM_PbSO4_Dense(benchmark::State& state) {
  fs::create_directories(Scratch());
  const std::vector<double> c = Example_Counts();
  std::vector<double> dense(11677);
  for (std::size_t i = 0; i < dense.size(); ++i) {
    const double at = static_cast<double>(i) / 4.0;
    const std::size_t k = std::min(static_cast<std::size_t>(at), c.size() - 2);
    dense[i] = c[k] + (c[k + 1] - c[k]) * (at - static_cast<double>(k));
  }
  Write_Pattern(Scratch() / "dense.dat", 0.0125, dense);
  Time_Job(state, {"dense", PbSO4_Control("dense.dat", 0.0125), "dense.dat"},
           static_cast<int32_t>(state.range(0)), false);
}
BENCHMARK(BM_PbSO4_Dense)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Growth with the reflections: 20 atoms in cells scaled from 200 to 20,000
// reflections (the reflections grow with the volume), one thread; the
// exponent of time against reflections fitted over the sizes.
void BM_Growth_Reflections(benchmark::State& state) {
  vdl::threads::Set_Thread_Count(1);
  const double scales[] = {0.25, 0.75, 2.5, 7.5, 25.0};
  std::vector<double> logr, logt;
  for (auto _ : state) {
    logr.clear();
    logt.clear();
    for (double s : scales) {
      const std::string code = "growth", data = "growth.dat";
      const std::string control = P1_Control(20, s, data);
      state.PauseTiming();
      const bool ok = Simulate(code, control, data) && Set_Up(code, control);
      state.ResumeTiming();
      if (!ok) {
        state.SkipWithError("a growth job could not be set up");
        return;
      }
      double best = 1e30;
      for (int32_t rep = 0; rep < 3; ++rep) {
        state.PauseTiming();
        (void)Set_Up(code, control);
        state.ResumeTiming();
        best = std::min(best, bench::Time_One_Cycle());
      }
      logr.push_back(std::log(static_cast<double>(qd::Phase_Pat(1, 1).Nrefl_Phase)));
      logt.push_back(std::log(best));
    }
  }
  // Least-squares slope of log t on log reflections.
  const double n = static_cast<double>(logr.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < logr.size(); ++i) {
    sx += logr[i];
    sy += logt[i];
    sxx += logr[i] * logr[i];
    sxy += logr[i] * logt[i];
  }
  state.counters["exponent"] = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  state.counters["reflections_min"] = std::exp(logr.front());
  state.counters["reflections_max"] = std::exp(logr.back());
  vdl::threads::Set_Thread_Count(0);
}
BENCHMARK(BM_Growth_Reflections)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_P1_Atoms(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::string code = "p1_" + std::to_string(n), data = code + ".dat";
  const std::string control = P1_Control(n, 1.0, data);
  if (!Simulate(code, control, data)) {
    state.SkipWithError("the P 1 pattern could not be simulated");
    return;
  }
  Time_Job(state, {code, control, data}, static_cast<int32_t>(state.range(1)), true);
}
BENCHMARK(BM_P1_Atoms)
    ->ArgsProduct({{20, 100, 400}, {1, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The speed-up of 8 threads over one on the 400-atom cycle, the two counts
// taking turns cycle by cycle (a machine whose speed drifts between runs
// moves both alike): "speedup" the median of the pairs' ratios.
void BM_P1_400_Speedup(benchmark::State& state) {
  const std::string code = "p1_400", data = code + ".dat";
  const std::string control = P1_Control(400, 1.0, data);
  if (!Simulate(code, control, data)) {
    state.SkipWithError("the P 1 pattern could not be simulated");
    return;
  }
  constexpr int Pairs = 5;
  std::vector<double> one, eight, ratio;
  for (auto _ : state) {
    for (int pair = 0; pair < Pairs; ++pair) {
      for (const int32_t threads : {1, 8}) {
        vdl::threads::Set_Thread_Count(threads);
        state.PauseTiming();
        const bool ok = Set_Up(code, control);
        state.ResumeTiming();
        if (!ok) {
          state.SkipWithError("the job could not be set up");
          return;
        }
        (threads == 1 ? one : eight).push_back(bench::Time_One_Cycle());
      }
      ratio.push_back(one.back() / eight.back());
    }
  }
  vdl::threads::Set_Thread_Count(0);
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["one_thread_ms"] = median(one) * 1e3;
  state.counters["eight_threads_ms"] = median(eight) * 1e3;
  state.counters["speedup"] = median(ratio);
  state.counters["speedup_min"] = *std::min_element(ratio.begin(), ratio.end());
}
BENCHMARK(BM_P1_400_Speedup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch()); }
