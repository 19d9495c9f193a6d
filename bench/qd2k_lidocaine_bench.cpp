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
#include <unistd.h>

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK(Qd2k_Lidocaine_Process)
    ->Name("BM_Qd2k_Lidocaine_Calculation")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();
