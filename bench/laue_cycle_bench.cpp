// One refinement cycle of a Laue pattern: the PbSO4 model of
// examples/pbso4_laue (its seven refined parameters: scale, Ext1, x of Pb,
// z of O3, two spectrum terms and an efficiency term) on 20,000
// observations of 3,000 unique reflections, written in a scratch
// directory: the unique reflections of m m m indices nearest the origin that
// P n m a allows, each observed six or seven times at random equivalents,
// wavelengths of a short band (0.25-0.70 A) and detector angles.
//
// Beside it, in the same run, cctbx's F^2 and gradients of the same unique
// reflections (the direct sum, then the gradients of a least-squares target
// on F^2 by the sites of Pb and O3) through
// tools/intensities/time_laue_cctbx.py (best of 3), which reads the list
// the benchmark writes. The counter "vs_cctbx" is ours per cycle divided
// by the peer's (below 1: faster), "cycle_ms" ours alone (the reported
// time includes the untimed set-up of each run); without the peer the
// ratio is 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "python_peer.hpp"
#include "qd/console/job_files.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "qd2k_job.hpp"
#include "vdl/messages/sink.hpp"

namespace {

namespace fs = std::filesystem;

bench::Python_Peer Peer;
bool Peer_Started = false;

constexpr int Unique_N = 3000;
constexpr int Observations_N = 20000;
constexpr double A = 8.482, B = 5.398, C = 6.959;

fs::path Scratch() {
  static const fs::path dir = fs::temp_directory_path() / ("qs-laue-bench-" + std::to_string(::getpid()));
  return dir;
}

double Stl(const std::array<int, 3>& h) {
  return 0.5 * std::sqrt(h[0] * h[0] / (A * A) + h[1] * h[1] / (B * B) + h[2] * h[2] / (C * C));
}

// Reflections of P n m a: 0kl with k + l even, hk0 with h even, h00, 0k0
// and 00l even.
bool Allowed(const std::array<int, 3>& h) {
  if (h[0] == 0 && (h[1] + h[2]) % 2 != 0) return false;
  if (h[2] == 0 && h[0] % 2 != 0) return false;
  if (h[0] == 0 && h[2] == 0 && h[1] % 2 != 0) return false;
  if (h[0] == 0 && h[1] == 0 && h[2] % 2 != 0) return false;
  return h != std::array<int, 3>{0, 0, 0};
}

std::vector<std::array<int, 3>> Unique_Reflections() {
  std::vector<std::array<int, 3>> all;
  for (int h = 0; h <= 30; ++h)
    for (int k = 0; k <= 20; ++k)
      for (int l = 0; l <= 25; ++l)
        if (Allowed({h, k, l})) all.push_back({h, k, l});
  std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) {
    const double sx = Stl(x), sy = Stl(y);
    return sx != sy ? sx < sy : x < y;
  });
  all.resize(Unique_N);
  return all;
}

// The job: the example's control file on one reflection file of the
// observations, its band and sin(theta)/lambda range widened to them, and
// the unique list for the peer. Returns the list's path.
std::string Write_Job() {
  fs::create_directories(Scratch());
  const std::vector<std::array<int, 3>> uniq = Unique_Reflections();
  std::ofstream list(Scratch() / "unique.txt");
  for (const auto& h : uniq) list << h[0] << ' ' << h[1] << ' ' << h[2] << '\n';
  std::ofstream hkl(Scratch() / "laue.hkl");
  hkl << "! PbSO4 Laue observations of the benchmark\n";
  uint64_t seed = 5050;
  const auto uniform = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  int written = 0;
  for (int j = 0; j < Unique_N; ++j) {
    const int times = j < Observations_N - 6 * Unique_N ? 7 : 6;
    for (int t = 0; t < times; ++t, ++written) {
      std::array<int, 3> h = uniq[static_cast<std::size_t>(j)];
      for (int& v : h)
        if (uniform() < 0.5) v = -v;
      const double lambda = 0.25 + 0.45 * uniform(), nu = 40.0 * uniform();
      const double iobs = 50.0 + 100.0 * uniform();
      char line[160];
      std::snprintf(line, sizeof line, "%4d%4d%4d %14.5f %10.5f  0.0 %10.6f 0.0 %8.4f %9.6f 0.0 0.0\n", h[0],
                    h[1], h[2], iobs, 0.02 * iobs + 0.5, 0.5 / Stl(h), nu, lambda);
      hkl << line;
    }
  }
  hkl << "   0   0   0\n";
  std::string text = bench::File_Text(std::string(QS_SOURCE_DIR) + "/examples/pbso4_laue/pbso4_laue.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    bench::Replace_First(text, from, to);
  };
  replace("         2         1         0         1          0.08000          0.42000",
          "         1         1         0         1          0.05000          1.40000");
  replace("     laue_a.hkl\n     laue_b.hkl\n", "     laue.hkl\n");
  replace("        0.80000        2.00000        1.30000", "        0.20000        0.75000        0.45000");
  std::ofstream(Scratch() / "laue.pcr") << text;
  return (Scratch() / "unique.txt").string();
}

bool Set_Up() {
  fs::current_path(Scratch());
  qd::Dim.MaxREFLX = Observations_N + 1000;
  return bench::Set_Up_Job("laue");
}

void BM_Laue_Cycle(benchmark::State& state) {
  const std::string list = Write_Job();
  if (!Set_Up()) {
    state.SkipWithError("the Laue job could not be set up");
    return;
  }
  double peer = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/intensities/time_laue_cctbx.py",
                                               "cctbx"))
    std::istringstream(bench::Ask(*p, list)) >> peer;
  double seconds = 0.0;
  for (auto _ : state) {
    // Each cycle starts from the control file's model; the set-up is not
    // timed.
    if (!Set_Up()) {
      state.SkipWithError("the Laue job could not be set up");
      return;
    }
    seconds += bench::Time_One_Cycle();
    benchmark::DoNotOptimize(qd::Pcr.Chi2_Global);
  }
  const double per_cycle = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["observations"] = Observations_N;
  state.counters["reflections"] = Unique_N;
  state.counters["parameters"] = qd::Pcr.NREFPAR;
  state.counters["cycle_ms"] = per_cycle * 1e3;
  state.counters["cctbx_ms"] = peer * 1e3;
  state.counters["vs_cctbx"] = peer > 0.0 ? per_cycle / peer : 0.0;
}
BENCHMARK(BM_Laue_Cycle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
