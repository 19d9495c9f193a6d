// Each FFT engine beside FFTW (single precision) at n = 2^10, 2^16, 2^20 and
// on a 64^3 grid. FFTW plans are made once with FFTW_ESTIMATE, outside the
// timed loop.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "fft/fft_3d.hpp"
#include "fft/fft_complex.hpp"
#include "fft/fft_mixed.hpp"

namespace {

using vdl::fft::Complex;

std::vector<Complex> Signal(std::size_t n) {
  std::vector<Complex> x(n);
  uint32_t s = 1u;
  for (auto& v : x) {
    s = s * 1664525u + 1013904223u;
    v = Complex(static_cast<float>(s >> 8) / 8388608.0f - 1.0f, 0.5f);
  }
  return x;
}

void Split_Radix(benchmark::State& state) {
  std::vector<Complex> x = Signal(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(vdl::fft::FFT_Complex(x));
    benchmark::ClobberMemory();
  }
}

void Mixed_Radix(benchmark::State& state) {
  std::vector<Complex> x = Signal(static_cast<std::size_t>(state.range(0)));
  const std::vector<int32_t> ext{static_cast<int32_t>(state.range(0))};
  for (auto _ : state) {
    benchmark::DoNotOptimize(vdl::fft::FFT_Mixed_Radix(x, ext));
    benchmark::ClobberMemory();
  }
}

void FFTW_1D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Complex> x = Signal(static_cast<std::size_t>(n));
  auto* p = reinterpret_cast<fftwf_complex*>(x.data());
  fftwf_plan plan = fftwf_plan_dft_1d(n, p, p, FFTW_FORWARD, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
}

void Grid_3D(benchmark::State& state) {
  std::vector<Complex> g = Signal(64 * 64 * 64);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vdl::fft::FFT_3D(g.data(), 64, 64, 64, -1));
    benchmark::ClobberMemory();
  }
}

void Mixed_Radix_3D(benchmark::State& state) {
  std::vector<Complex> g = Signal(64 * 64 * 64);
  const std::vector<int32_t> ext{64, 64, 64};
  for (auto _ : state) {
    benchmark::DoNotOptimize(vdl::fft::FFT_Mixed_Radix(g, ext));
    benchmark::ClobberMemory();
  }
}

void FFTW_3D(benchmark::State& state) {
  std::vector<Complex> g = Signal(64 * 64 * 64);
  auto* p = reinterpret_cast<fftwf_complex*>(g.data());
  fftwf_plan plan = fftwf_plan_dft_3d(64, 64, 64, p, p, FFTW_FORWARD, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
}

BENCHMARK(Split_Radix)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(Mixed_Radix)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(FFTW_1D)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(Grid_3D)->Unit(benchmark::kMillisecond);
BENCHMARK(Mixed_Radix_3D)->Unit(benchmark::kMillisecond);
BENCHMARK(FFTW_3D)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
