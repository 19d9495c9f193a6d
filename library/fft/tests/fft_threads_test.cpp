// The engines keep their tables and scratch per thread: transforms of
// different lengths on several threads at once give exactly the results of
// the same transforms on one thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "vdl/fft/fft_3d.hpp"
#include "vdl/fft/fft_complex.hpp"
#include "vdl/fft/fft_mixed.hpp"
#include "vdl/fft/tests/dft_reference.hpp"

namespace {

using fft_test::Signal;
using vdl::fft::Complex;

// Transforms of a few lengths, long and short, split and batched.
std::vector<std::vector<Complex>> Work(uint32_t seed) {
  std::vector<std::vector<Complex>> out;
  for (int32_t n : {4096, 64, 1000, 6720}) {
    std::vector<Complex> x = Signal(n, seed + n);
    if ((n & (n - 1)) == 0) {
      EXPECT_EQ(vdl::fft::FFT_Complex(x), 0);
    } else {
      const std::vector<int32_t> ext{n};
      EXPECT_EQ(vdl::fft::FFT_Mixed_Radix(x, ext), 0);
    }
    out.push_back(std::move(x));
  }
  std::vector<Complex> g = Signal(16 * 8 * 32, seed);
  EXPECT_EQ(vdl::fft::FFT_3D(g.data(), 16, 8, 32, -1), 0);
  out.push_back(std::move(g));
  return out;
}

TEST(FFTThreads, ConcurrentTransformsMatchTheSerialOnes) {
  const std::vector<uint32_t> seeds{1u, 2u, 3u, 4u};
  std::vector<std::vector<std::vector<Complex>>> serial, parallel(seeds.size());
  for (uint32_t s : seeds) serial.push_back(Work(s));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seeds.size(); ++t)
    threads.emplace_back([&, t] {
      for (int repeat = 0; repeat < 20; ++repeat) parallel[t] = Work(seeds[t]);
    });
  for (std::thread& th : threads) th.join();
  for (std::size_t t = 0; t < seeds.size(); ++t) EXPECT_EQ(parallel[t], serial[t]) << t;
}

}  // namespace
