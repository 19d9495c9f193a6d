// Contour lines of a 256 x 256 grid at 20 levels beside contourpy's mpl2014
// generator (matplotlib's), timed in the same run through
// tools/graphics/time_contours.py on the same grid and levels. The counter
// "vs_contourpy" is ours divided by the peer's (below 1: faster); 0 without
// the peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/contour.hpp"
#include "python_peer.hpp"

namespace {

bench::Python_Peer Peer;
bool Peer_Started = false;

void Contour_Lines_20(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> z(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      z[static_cast<size_t>(i) + static_cast<size_t>(n) * static_cast<size_t>(j)] =
          std::sin(0.05 * i) * std::cos(0.07 * j) + 0.3 * std::sin(0.013 * (i + j));
  std::vector<double> levels;
  for (int k = 0; k < 20; ++k) levels.push_back(-1.1 + 2.2 * k / 19);
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/graphics/time_contours.py",
                                           "contourpy");
  const double peer = p ? std::atof(bench::Ask(*p, "lines " + std::to_string(n)).c_str()) : 0.0;
  double seconds = 0;
  size_t points = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    points = 0;
    for (const double level : levels)
      for (const auto& line : graphics::Contour_Lines(z, n, n, level)) points += line.size();
    benchmark::DoNotOptimize(points);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["points"] = static_cast<double>(points);
  state.counters["contourpy_ms"] = peer * 1e3;
  state.counters["vs_contourpy"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Contour_Lines_20)->Name("BM_Contour_Lines_20_Levels")->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
