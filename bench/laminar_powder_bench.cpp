// GOSPEC, the broadened powder pattern of the stacking-fault program, on
// faulted wurtzite ZnS (fault probability 0.2, X-rays, 10 to 100 degrees in
// steps of 0.02, 4501 points, and in steps of 0.003, 30001 points;
// pseudo-Voigt broadening, whose kernel has no cut-off: its cost grows as
// the square of the points).
//
// Beside it, in the same run, the numpy peer tools/laminar/time_powder_pattern.py
// computes the same pattern by the batched matrix recursion over every row
// and a dense pseudo-Voigt convolution. The counter "vs_numpy" is our time
// divided by the peer's (below 1: faster); "sum" and "numpy_sum" are the
// sums of the two broadened patterns. Without the peer the counter is 0.
// The whole process at 6001 points is timed too, on one thread and on
// eight.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/powder/powder.hpp"
#include "laminar/run/run.hpp"
#include "laminar_zns.hpp"
#include "python_peer.hpp"
#include "whole_process.hpp"

namespace {

namespace lk = laminar::kernel;
namespace lp = laminar::powder;
namespace fs = std::filesystem;

bench::Python_Peer Peer;
bool Peer_Started = false;

// The step of 10 to 100 degrees in the given number of points.
std::string Step_Text(int64_t points) {
  std::ostringstream text;
  text << 90.0 / static_cast<double>(points - 1);
  return text.str();
}

bool Set_Up(const std::string& step) {
  return bench::Set_Up_Laminar(bench::Zns_Input("0.01 -0.005 0.005 0.01 2000 3000", "0.2", "0.8", false,
                                                "SIMULATION\nPOWDER 10 100 " + step + "\n"),
                               QS_SOURCE_DIR);
}

void BM_Gospec(benchmark::State& state) {
  const std::string step = Step_Text(state.range(0));
  if (!Set_Up(step)) {
    state.SkipWithError("the model does not set up");
    return;
  }
  double peer = 0.0, peer_sum = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/laminar/time_powder_pattern.py",
                                               "numpy")) {
    std::istringstream answer(bench::Ask(*p, "go " + step));
    answer >> peer >> peer_sum;
  }
  double seconds = 0.0, sum = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    lp::cost_call_count = 0;
    lk::diffraction.broadening_type = lk::PSEUDO_VOIGT;
    lp::GOSPEC(ok);
    sum = 0.0;
    for (int32_t i = 0; i < lk::calculation.n_points; ++i) sum += lp::broadened_spectrum[i];
    benchmark::DoNotOptimize(sum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bench::Numpy_Counters(state, seconds, sum, peer, peer_sum);
}
BENCHMARK(BM_Gospec)->Arg(4501)->Arg(30001)->Unit(benchmark::kMillisecond);

// The simulation of 10 to 100 degrees in the given points as whole laminar
// processes (the input read, the pattern made and written), on one thread
// and on eight, beside the peer's whole process making the same pattern
// (time_powder_pattern.py --whole), run in turn five times each in a
// scratch folder: "one_thread_s", "eight_threads_s" and "numpy_s" are their
// medians, "speedup" the first over the second, "vs_numpy" and
// "vs_numpy_one" the eight and the one over the peer.
void BM_Laminar_Process(benchmark::State& state) {
  const std::string step = Step_Text(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("laminar_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream input(dir / "zns.lmnr");
    input << bench::Zns_Input("0.01 -0.005 0.005 0.01 2000 3000", "0.2", "0.8", false,
                              "SIMULATION\nPOWDER 10 100 " + step + "\n");
  }
  const std::vector<std::string> peer = {"/usr/bin/python3",
                                         std::string(QS_SOURCE_DIR) + "/tools/laminar/time_powder_pattern.py",
                                         "--whole", step, (dir / "numpy.txt").string()};
  ::setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
  bench::Time_In_Folder(state, dir, {QS_LAMINAR_PATH, "zns.lmnr"}, peer, "numpy");
}
BENCHMARK(BM_Laminar_Process)->Arg(6001)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
