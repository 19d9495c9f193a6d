// Writes the FFTW reference transforms that the FFT module's tests compare
// against (library/fft/tests/data/fftw_reference.txt). Built by hand, never
// by the project's build, so that the tests need no FFTW:
//
//   g++ -O2 -std=c++20 tools/fft/fftw_oracle.cpp -lfftw3f -o /tmp/fftw_oracle
//   /tmp/fftw_oracle > library/fft/tests/data/fftw_reference.txt
//
// Each case is one header line
//   <engine> <direction> <rank> <extent 1> ... <extent rank>
// followed by one line per element, column-major (first index fastest):
//   <input re> <input im> <expected re> <expected im>
// engine "split": direction 0 forward, 1 inverse ("INV", scaled by 1/n);
// engine "grid":  direction +1 (exponent +, unscaled) or -1 (exponent -, 1/N);
// engine "mixed": direction 0 forward, 1 inverse, both scaled by 1/sqrt(P).
// The inputs come from the same linear congruential sequence as the tests'
// signals, so the file also records them.
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<fftwf_complex> Signal(std::size_t n, uint32_t seed) {
  std::vector<fftwf_complex> x(n);
  uint32_t s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
  };
  for (auto& v : x) {
    v[0] = next();
    v[1] = next();
  }
  return x;
}

// extents are given first index fastest; FFTW wants the slowest first.
void Case(const char* engine, int direction, std::vector<int> extents, int fftw_sign,
          double scale, uint32_t seed) {
  std::size_t n = 1;
  for (int e : extents) n *= static_cast<std::size_t>(e);
  std::vector<fftwf_complex> in = Signal(n, seed), out(n), work(n);
  std::vector<int> dims(extents.rbegin(), extents.rend());
  fftwf_plan plan = fftwf_plan_dft(static_cast<int>(dims.size()), dims.data(), work.data(),
                                   out.data(), fftw_sign, FFTW_ESTIMATE);
  for (std::size_t i = 0; i < n; ++i) {
    work[i][0] = in[i][0];
    work[i][1] = in[i][1];
  }
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
  std::printf("%s %d %zu", engine, direction, extents.size());
  for (int e : extents) std::printf(" %d", e);
  std::printf("\n");
  for (std::size_t i = 0; i < n; ++i)
    std::printf("%.9g %.9g %.9g %.9g\n", in[i][0], in[i][1],
                static_cast<float>(out[i][0] * scale), static_cast<float>(out[i][1] * scale));
}

}  // namespace

int main() {
  // Split-radix engine: the length-2 path, odd and even logarithms.
  for (int n : {2, 8, 16, 128, 512}) Case("split", 0, {n}, FFTW_FORWARD, 1.0, 11u + n);
  for (int n : {4, 64}) Case("split", 1, {n}, FFTW_BACKWARD, 1.0 / n, 21u + n);
  // 3D grid: both directions, odd and even logarithms per axis.
  Case("grid", +1, {8, 16, 8}, FFTW_BACKWARD, 1.0, 31u);
  Case("grid", -1, {16, 8, 8}, FFTW_FORWARD, 1.0 / (16 * 8 * 8), 32u);
  // Mixed radix: every pass and both permutations, one and more dimensions.
  for (int n : {12, 45, 97, 210, 360}) Case("mixed", 0, {n}, FFTW_FORWARD, 1.0 / std::sqrt(n), 41u + n);
  Case("mixed", 1, {143}, FFTW_BACKWARD, 1.0 / std::sqrt(143.0), 51u);
  Case("mixed", 0, {6, 5, 4}, FFTW_FORWARD, 1.0 / std::sqrt(120.0), 61u);
  Case("mixed", 1, {16, 9}, FFTW_BACKWARD, 1.0 / 12.0, 62u);
  return 0;
}
