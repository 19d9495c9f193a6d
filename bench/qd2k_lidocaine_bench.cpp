// qd2k on a real structure's long pattern beside pyobjcryst: the X-ray
// calculation of lidocainementhol.cif (P 21 21 21, 70 atoms, 0.49 angstrom,
// 2 to 60 degrees by 0.002: 29,001 points, 12,627 reflections) that
// qd2k_lidocaine.sh sets up through importa, as whole qd2k processes on one
// thread and on eight, beside the peer's whole process computing the same
// pattern (tools/qd2k/time_lidocaine_pattern.py --whole), run in turn five
// times each: "one_thread_s", "eight_threads_s" and "pyobjcryst_s" are their
// medians, "speedup" the first over the second, "vs_pyobjcryst" and
// "vs_pyobjcryst_one" the eight and the one over the peer. QUANDREL names
// the data folder as for any run.
// The refinement cycle of the same job: qd2k_lidocaine_fit.sh makes an
// observed pattern of the calculation (Poisson noise) and the refinements
// of 1 and 2 cycles of scale, zero, cell lengths and U, V, W from a moved
// start; a cycle is the median of the whole 2-cycle processes less that of
// the 1-cycle ones, on one thread and on eight (five runs each, in turn),
// beside pyobjcryst's LSQ refining the same parameters on the same data
// (time_lidocaine_pattern.py --fit), its 2-cycle process less its 1-cycle
// one, run once each (a cycle of it takes some minutes): "cycle_one_s",
// "cycle_eight_s", "pyobjcryst_cycle_s", "speedup" and "vs_pyobjcryst".
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "whole_process.hpp"

namespace {

namespace fs = std::filesystem;

void Qd2k_Lidocaine_Process(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("qd2k_lidocaine_bench_" + std::to_string(::getpid()));
  const std::string script = std::string(QS_SOURCE_DIR) + "/bench/qd2k_lidocaine.sh";
  if (bench::Process_Seconds({"/bin/sh", script, QS_IMPORTA_PATH, dir.string()}) < 0.0) {
    state.SkipWithError("the job cannot be set up (python3-pyobjcryst installed?)");
    return;
  }
  const std::string peer = std::string(QS_SOURCE_DIR) + "/tools/qd2k/time_lidocaine_pattern.py";
  bench::Time_In_Folder(state, dir, {QS_QD2K_PATH, "lido"},
                        {"/usr/bin/python3", peer, "--whole", "lidocainementhol.cif", "peer.txt"},
                        "pyobjcryst");
}

void Qd2k_Lidocaine_Cycle(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("qd2k_lidocaine_cycle_" + std::to_string(::getpid()));
  const std::string script = std::string(QS_SOURCE_DIR) + "/bench/qd2k_lidocaine_fit.sh";
  if (bench::Process_Seconds({"/bin/sh", script, QS_QD2K_PATH, QS_IMPORTA_PATH, dir.string()}) < 0.0) {
    state.SkipWithError("the job cannot be set up (python3-pyobjcryst installed?)");
    return;
  }
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const std::string peer = std::string(QS_SOURCE_DIR) + "/tools/qd2k/time_lidocaine_pattern.py";
  const auto peer_run = [&](const char* cycles) {
    return bench::Process_Seconds(
        {"/usr/bin/python3", peer, "--fit", "lidocainementhol.cif", "fit.dat", cycles, "peer.txt"});
  };
  bench::Thread_Medians one, two;
  double peer_cycle = 0.0;
  bool ran = true;
  for (auto _ : state) {
    ran = bench::Time_On_One_And_Eight({QS_QD2K_PATH, "fit1", "fit"}, one) &&
          bench::Time_On_One_And_Eight({QS_QD2K_PATH, "fit2", "fit"}, two) && ran;
    if (!std::getenv("QS_BENCH_NO_PEER")) {
      const double a = peer_run("1"), b = peer_run("2");
      peer_cycle = a > 0.0 && b > 0.0 ? b - a : 0.0;
    }
  }
  fs::current_path(here);
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!ran) return state.SkipWithError("a run of the program failed");
  const double cycle_one = two.one - one.one, cycle_eight = two.eight - one.eight;
  state.counters["cycle_one_s"] = cycle_one;
  state.counters["cycle_eight_s"] = cycle_eight;
  state.counters["speedup"] = cycle_eight > 0.0 ? cycle_one / cycle_eight : 0.0;
  state.counters["pyobjcryst_cycle_s"] = peer_cycle;
  state.counters["vs_pyobjcryst"] = peer_cycle > 0.0 ? cycle_eight / peer_cycle : 0.0;
}

}  // namespace

BENCHMARK(Qd2k_Lidocaine_Cycle)->Name("BM_Qd2k_Lidocaine_Cycle")->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK(Qd2k_Lidocaine_Process)
    ->Name("BM_Qd2k_Lidocaine_Calculation")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();
