// Sines and cosines of 1,080 reals spread over +-500 (the phases of a
// supercell's atoms at one reflection), by Sincos_Reals and by a loop of
// the C library's sincosf, with the same bits: "vs_libm" is our time over
// the loop's (below 1: faster).
#include <benchmark/benchmark.h>
#include <math.h>  // NOLINT(modernize-deprecated-headers): sincosf is not in <cmath>

#include <chrono>
#include <random>
#include <vector>

#include "vdl/numerics/sincos.hpp"

namespace {

void BM_Sincos_Reals(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<float> x(n), s(n), c(n);
  std::mt19937 gen(2718u);
  std::uniform_real_distribution<float> dist(-500.0f, 500.0f);
  for (float& v : x) v = dist(gen);
  double ours = 0.0, libm = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    vdl::numerics::Sincos_Reals(x.data(), s.data(), c.data(), n);
    benchmark::DoNotOptimize(s.data());
    const auto t1 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < n; ++i) ::sincosf(x[i], &s[i], &c[i]);
    benchmark::DoNotOptimize(s.data());
    const auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    libm += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(n);
  state.counters["ours_ns"] = calls > 0.0 ? 1e9 * ours / calls : 0.0;
  state.counters["libm_ns"] = calls > 0.0 ? 1e9 * libm / calls : 0.0;
  state.counters["vs_libm"] = libm > 0.0 ? ours / libm : 0.0;
  state.counters["wide"] = vdl::numerics::Sincos_Reals_Wide() ? 1.0 : 0.0;
}
BENCHMARK(BM_Sincos_Reals)->Arg(1080)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
