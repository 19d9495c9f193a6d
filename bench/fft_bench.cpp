// Each FFT engine beside FFTW (single precision, measured plan, one thread)
// and pocketfft (its C++ header, single precision, one thread) on the same
// data in the same run. Every iteration restores the input, then times ours,
// FFTW and pocketfft one after the other, so that the machine's load falls on
// all three alike. The reported time is ours; the counters are our time over
// each peer's (below 1: we are faster).
//
//   fft_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fftw3.h>

#define POCKETFFT_NO_MULTITHREADING
#include <pocketfft.hpp>

#include <chrono>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "vdl/fft/fft_3d.hpp"
#include "vdl/fft/fft_complex.hpp"
#include "vdl/fft/fft_mixed.hpp"

namespace {

using vdl::fft::Complex;

std::vector<Complex> Signal(std::size_t n) {
  std::vector<Complex> x(n);
  uint32_t s = 1u;
  for (auto& v : x) {
    s = s * 1664525u + 1013904223u;
    const float re = static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    s = s * 1664525u + 1013904223u;
    v = Complex(re, static_cast<float>(s >> 8) / 8388608.0f - 1.0f);
  }
  return x;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Times `ours` on a grid of the given extents (slowest first, as FFTW and
// pocketfft take them) beside both peers' forward transforms.
void Compare(benchmark::State& state, const std::vector<int>& shape,
             const std::function<void(std::vector<Complex>&)>& ours) {
  std::size_t total = 1;
  for (int e : shape) total *= static_cast<std::size_t>(e);
  const std::vector<Complex> input = Signal(total);
  std::vector<Complex> x(total);

  auto* p = reinterpret_cast<fftwf_complex*>(x.data());
  fftwf_plan plan = fftwf_plan_dft(static_cast<int>(shape.size()), shape.data(), p, p, FFTW_FORWARD,
                                   FFTW_MEASURE);

  const pocketfft::shape_t pshape(shape.begin(), shape.end());
  pocketfft::stride_t pstride(shape.size());
  pocketfft::shape_t axes(shape.size());
  std::ptrdiff_t st = sizeof(Complex);
  for (std::size_t a = shape.size(); a-- > 0;) {
    pstride[a] = st;
    st *= shape[a];
    axes[a] = a;
  }

  double t_ours = 0, t_fftw = 0, t_pocket = 0;
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), total * sizeof(Complex));
    const auto a = Clock::now();
    ours(x);
    const auto b = Clock::now();
    benchmark::ClobberMemory();
    std::memcpy(x.data(), input.data(), total * sizeof(Complex));
    const auto c = Clock::now();
    fftwf_execute(plan);
    const auto d = Clock::now();
    benchmark::ClobberMemory();
    std::memcpy(x.data(), input.data(), total * sizeof(Complex));
    const auto e = Clock::now();
    pocketfft::c2c(pshape, pstride, pstride, axes, pocketfft::FORWARD, x.data(), x.data(), 1.0f, 1);
    const auto f = Clock::now();
    benchmark::ClobberMemory();
    state.SetIterationTime(Seconds(a, b));
    t_ours += Seconds(a, b);
    t_fftw += Seconds(c, d);
    t_pocket += Seconds(e, f);
  }
  fftwf_destroy_plan(plan);
  state.counters["vs_fftw"] = t_ours / t_fftw;
  state.counters["vs_pocketfft"] = t_ours / t_pocket;
}

void Split_Radix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Compare(state, {n}, [](std::vector<Complex>& x) { benchmark::DoNotOptimize(vdl::fft::FFT_Complex(x)); });
}

void Mixed_Radix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> ext{n};
  Compare(state, {n},
          [&ext](std::vector<Complex>& x) { benchmark::DoNotOptimize(vdl::fft::FFT_Mixed_Radix(x, ext)); });
}

void Grid_3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Compare(state, {n, n, n}, [n](std::vector<Complex>& g) {
    benchmark::DoNotOptimize(vdl::fft::FFT_3D(g.data(), n, n, n, -1));
  });
}

void Mixed_Radix_3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> ext{n, n, n};
  Compare(state, {n, n, n},
          [&ext](std::vector<Complex>& g) { benchmark::DoNotOptimize(vdl::fft::FFT_Mixed_Radix(g, ext)); });
}

BENCHMARK(Split_Radix)
    ->RangeMultiplier(2)
    ->Range(1 << 10, 1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Mixed_Radix)
    ->Arg(1 << 10)
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->Arg(6720)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Grid_3D)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Mixed_Radix_3D)->Arg(64)->Arg(96)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
