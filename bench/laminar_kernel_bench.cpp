// PNTINT, the point intensity of the layer-stacking kernel, at 10^5 points
// of a faulted two-type stacking (neutrons, infinitely thick), and a streak
// of that stacking along the row (1, 0) from l = -5 to 5 in 200,000 steps
// (200,001 points), each step integrated by 16-point Gauss-Legendre.
//
// Beside it, in the same run, the numpy peer tools/laminar/time_pntint.py
// computes the same points by the batched matrix recursion. The counter
// "vs_numpy" is our time divided by the peer's (below 1: faster);
// "sum" and "numpy_sum" are the two sums of the intensities. Without the
// peer the counter is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "laminar/kernel/kernel.hpp"
#include "laminar/powder/powder.hpp"
#include "python_peer.hpp"

namespace {

namespace lk = laminar::kernel;

bench::Python_Peer Peer;
bool Peer_Started = false;

void Set_Up_Model() {
  lk::Reset_Model();
  auto& L = lk::layer;
  L.n_layers = 2;
  L.n_unique_layers = 1;
  L.layer_equiv = {1, 1};
  L.layer_n_atoms[0] = 2;
  L.n_atom_types = 1;
  L.neutron_length[0] = 0.6646;
  for (int j = 0; j < 2; ++j) {
    L.atom_type[0][j] = 1;
    L.Biso[0][j] = 0.5;
    L.Occ[0][j] = 1.0;
  }
  L.atom_pos[0][1] = {1.0 / 3.0, 2.0 / 3.0, 0.0};
  L.cell_a = L.cell_b = 2.46;
  L.cell_c = 6.7;
  L.cell_gamma = 120.0 * lk::constants.deg2rad;
  auto& S = lk::stacking;
  S.recursive = S.infinite_stack = true;
  S.alpha[0] = {0.8, 0.2};
  S.alpha[1] = {0.35, 0.65};
  S.R_ij[0][0] = {2.0 / 3.0, 1.0 / 3.0, 1.0};
  S.R_ij[0][1] = {1.0 / 3.0, 2.0 / 3.0, 1.0};
  S.R_ij[1][0] = {0.0, 0.0, 1.02};
  S.R_ij[1][1] = {1.0 / 3.0, 2.0 / 3.0, 1.0};
  lk::diffraction.radiation_type = lk::NEUTRON;
  lk::diffraction.lambda = 1.5;
  lk::diffraction.point_group_no = 1;
  bool ok = lk::GET_G();
  lk::Set_Reciprocal_Metric();
  lk::Init_Phase_Damping();
  lk::OPTIMZ(ok);
  lk::Scale_Layer_Atoms();
}

void BM_Pntint(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  Set_Up_Model();
  double peer = 0.0, peer_sum = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/laminar/time_pntint.py", "numpy")) {
    std::istringstream answer(bench::Ask(*p, std::to_string(n)));
    answer >> peer >> peer_sum;
  }
  double seconds = 0.0, sum = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sum = 0.0;
    bool ok = true;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t h = i % 5 - 2, k = (i / 5) % 5 - 2;
      const double l = -3.0 + 6.0 * (i % 1000) / 1000.0;
      sum += lk::PNTINT(h, k, l, ok);
    }
    benchmark::DoNotOptimize(sum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bench::Numpy_Counters(state, seconds, sum, peer, peer_sum);
}
BENCHMARK(BM_Pntint)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Streak(benchmark::State& state) {
  const auto steps = static_cast<int32_t>(state.range(0));
  Set_Up_Model();
  namespace lp = laminar::powder;
  lp::streaks = {};
  lp::streaks.n_streaks = 1;
  lp::streaks.h = {1};
  lp::streaks.k = {0};
  lp::streaks.l0 = {-5.0f};
  lp::streaks.l1 = {5.0f};
  lp::streaks.dl = {10.0 / steps};
  lp::streaks.start = {1, steps + 2};
  double peer = 0.0, peer_sum = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/laminar/time_pntint.py", "numpy")) {
    std::istringstream answer(bench::Ask(*p, "streak " + std::to_string(steps)));
    answer >> peer >> peer_sum;
  }
  double seconds = 0.0, sum = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    lp::Scan_Streaks(lk::GLQ16, ok);
    sum = 0.0;
    for (int32_t i = 0; i <= steps; ++i) sum += lp::spectrum[static_cast<std::size_t>(i)];
    benchmark::DoNotOptimize(sum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bench::Numpy_Counters(state, seconds, sum, peer, peer_sum);
}
BENCHMARK(BM_Streak)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
