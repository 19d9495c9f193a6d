// GOSPEC, the broadened powder pattern of the stacking-fault program, on
// faulted wurtzite ZnS (fault probability 0.2, X-rays, 10 to 100 degrees in
// steps of 0.02, pseudo-Voigt broadening).
//
// Beside it, in the same run, the numpy peer tools/laminar/time_gospec.py
// computes the same pattern by the batched matrix recursion over every row
// and a dense pseudo-Voigt convolution. The counter "vs_numpy" is our time
// divided by the peer's (below 1: faster); "sum" and "numpy_sum" are the
// sums of the two broadened patterns. Without the peer the counter is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/powder/powder.hpp"
#include "laminar/run/run.hpp"
#include "python_peer.hpp"

namespace {

namespace lk = laminar::kernel;
namespace lp = laminar::powder;

bench::Python_Peer Peer;
bool Peer_Started = false;

const char* Model = R"(TITLE
 faulted wurtzite ZnS
INSTRUMENTAL
RADIATION X-RAY
WAVELENGTH 1.5406
PSEUDO-VOIGT  0.01 -0.005 0.005 0.01 2000 3000
 0 0 0 0 0 0
STRUCTURAL
CELL 3.811 3.811 3.117 120
 0 0 0 0
SYMM 6/MMM
NLAYERS 2
LWIDTH INFINITE
LAYER 1
LSYM NONE
ATOM Zn 1 0 0 0 0.5 1
 0 0 0 0 0
ATOM S 2 0 0 0.77 0.5 1
 0 0 0 0 0
LAYER 2 = 1
STACKING
RECURSIVE
INFINITE
TRANSITIONS
LT 0.2 1/3 2/3 1
 0 0 0 0
LT 0.8 2/3 1/3 1
 0 0 0 0
LT 0.8 1/3 2/3 1
 0 0 0 0
LT 0.2 2/3 1/3 1
 0 0 0 0
CALCULATION
SIMULATION
POWDER 10 100 0.02
)";

bool Set_Up() {
  std::vector<std::string> lines;
  std::istringstream in(Model);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  lk::Reset_Model();
  lk::sfc_name = std::string(QS_SOURCE_DIR) + "/data/data.sfc";
  bool prepared = false;
  return laminar::input::Read_Lmnr_Lines(lines) && laminar::run::Set_Up_Kernel("zns.lmnr", -1, prepared);
}

void BM_Gospec(benchmark::State& state) {
  if (!Set_Up()) {
    state.SkipWithError("the model does not set up");
    return;
  }
  double peer = 0.0, peer_sum = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/laminar/time_gospec.py", "numpy")) {
    std::istringstream answer(bench::Ask(*p, "go"));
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
  const double per_run = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["sum"] = sum;
  state.counters["numpy_sum"] = peer_sum;
  state.counters["numpy_ms"] = peer * 1e3;
  state.counters["vs_numpy"] = peer > 0.0 ? per_run / peer : 0.0;
}
BENCHMARK(BM_Gospec)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
