// The map calculator's synthesis beside cctbx's fft_map, timed in the same
// run through tools/densyn/time_fft_map.py: the PbSO4 reflections to d_min
// 0.5 A (the unique set of P n m a) on a 128^3 grid, the coefficients
// spread over the eight operators and one inverse transform. The counter
// "vs_cctbx" is ours divided by the peer's (below 1: faster); 0 without the
// peer or with QS_BENCH_NO_PEER set.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "maps/calculator/calculator.hpp"
#include "python_peer.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

namespace calc = maps::calculator;

bench::Python_Peer Peer;
bool Peer_Started = false;

double Peer_Seconds(const std::string& request) {
  if (std::getenv("QS_BENCH_NO_PEER")) return 0.0;
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/densyn/time_fft_map.py", "cctbx");
  if (!p) return 0.0;
  return std::atof(bench::Ask(*p, request).c_str());
}

// The run state of a Fobs synthesis of the unique PbSO4 reflections with
// s <= 1 (d >= 0.5 A) on an n^3 grid.
void Set_Up_Synthesis(int32_t n) {
  calc::Init_Run_Settings();
  auto& c = calc::Run.Control;
  vdl::cell::Set_Crystal_Cell({8.4651f, 5.3883f, 6.9472f}, {90.0f, 90.0f, 90.0f}, c.Cell);
  vdl::symmetry::Set_SpaceGroup("P n m a", c.SpG);
  c.Grid_Dims = {n, n, n};
  c.S_Max = 1.0f;
  for (int32_t h = 0; h <= 17; ++h)
    for (int32_t k = 0; k <= 11; ++k)
      for (int32_t l = 0; l <= 14; ++l) {
        calc::Fourier_Reflection r;
        r.H = {h, k, l};
        r.S = vdl::reflections::Get_Hkl_S(r.H, c.Cell);
        if ((h == 0 && k == 0 && l == 0) || r.S > 1.0f) continue;
        r.Fo = 10.0f / (1.0f + r.S * static_cast<float>(h + k + l));
        r.Phase = (h + k + l) % 2 == 0 ? 0.0f : 180.0f;
        calc::Run.Reflections.push_back(r);
      }
}

void Synthesis(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Set_Up_Synthesis(n);
  const double peer = Peer_Seconds("fft_map " + std::to_string(n));
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    calc::Calc_Fourier_Map();
    benchmark::DoNotOptimize(calc::Run.Rho.Values.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["reflections"] = static_cast<double>(calc::Run.Reflections.size());
  state.counters["cctbx_ms"] = peer * 1e3;
  state.counters["vs_cctbx"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Synthesis)->Name("BM_Fourier_Synthesis_PbSO4")->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
