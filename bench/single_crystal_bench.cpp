// One pass of the single-crystal normal equations on 5,000 F^2 of a 20-atom
// P 21/c structure (sites and B of every atom and the scale factor refined,
// 81 parameters), after the control file has been read and the run set up
// in a scratch directory. The structure is drawn from a fixed seed and
// written with its reflections by the benchmark itself.
//
// Beside it, in the same run, python3-cctbx's smtbx builds the normal
// equations of the same structure and reflections (crystallographic_ls,
// build_up, unit weights) through tools/single_crystal/normal_eq_bench_peer.py.
// The counter "vs_smtbx" is ours per pass divided by the peer's (below 1:
// faster); without the peer it is 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "job_setup.hpp"
#include "platform/records/records.hpp"
#include "python_peer.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "sxtal_job.hpp"
#include "vdl/messages/sink.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int Atoms = 20;
constexpr int Reflections = 5000;
constexpr double A = 10.2, B = 12.1, C = 15.3, Beta = 101.5;

bench::Python_Peer Peer;
bool Peer_Started = false;

fs::path Scratch() {
  static const fs::path dir = fs::temp_directory_path() / ("qs-sxtal-bench-" + std::to_string(::getpid()));
  return dir;
}

// 1/d^2 of a monoclinic cell (b unique).
double Inverse_D2(int h, int k, int l) {
  const double sb = std::sin(Beta * M_PI / 180.0), cb = std::cos(Beta * M_PI / 180.0);
  return (h * h / (A * A) + l * l / (C * C) - 2.0 * h * l * cb / (A * C)) / (sb * sb) + k * k / (B * B);
}

// The control file (every atom's x, y, z and B and the scale refined) and
// the intensity file of the first 5,000 reflections of the half sphere
// (l > 0, or l = 0 and h >= 0; k >= 0) allowed by P 21/c, by shells of d.
void Write_Job() {
  fs::create_directories(Scratch());
  std::mt19937 rng(2053);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::ostringstream atoms;
  int code = 1;
  char line[200];
  for (int i = 1; i <= Atoms; ++i) {
    const double x = u(rng), y = u(rng), z = u(rng), b = 0.8 + 0.8 * u(rng);
    const char* type = i % 5 == 0 ? "O" : (i % 7 == 0 ? "N" : "C");
    std::snprintf(line, sizeof line, "%-6s %-6s %8.5f %8.5f %8.5f %8.5f %9.5f   0   0   0    0\n",
                  ("A" + std::to_string(i)).c_str(), type, x, y, z, b, 1.0);
    atoms << line;
    std::snprintf(line, sizeof line, "              %8.2f %8.2f %8.2f %8.2f      0.00\n",
                  10.0 * (code + 1) + 1, 10.0 * (code + 2) + 1, 10.0 * (code + 3) + 1, 10.0 * (code + 4) + 1);
    atoms << line;
    code += 4;
  }
  std::ofstream(Scratch() / "bench.pcr")
      << bench::Sxtal_Pcr("20 atoms in P 21/c: single-crystal F2", 4 * Atoms + 1, "twenty atoms", Atoms,
                          "P 1 21/c 1", atoms.str(), {A, B, C, 90.0, Beta, 90.0});
  struct H {
    int h, k, l;
    double q;
  };
  std::vector<H> all;
  for (int h = -16; h <= 16; ++h)
    for (int k = 0; k <= 18; ++k)
      for (int l = 0; l <= 22; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        if (l == 0 && h < 0) continue;
        if (k == 0 && l % 2 != 0) continue;            // c glide
        if (h == 0 && l == 0 && k % 2 != 0) continue;  // 2_1 screw
        if (h == 0 && l == 0 && k == 0) continue;
        all.push_back({h, k, l, Inverse_D2(h, k, l)});
      }
  std::stable_sort(all.begin(), all.end(), [](const H& a, const H& b) { return a.q < b.q; });
  all.resize(std::min<std::size_t>(all.size(), Reflections));
  std::ofstream in(Scratch() / "bench.int");
  in << bench::Sxtal_Int_Head("20 atoms in P 21/c");
  for (const H& r : all) in << bench::Sxtal_Int_Record(r.h, r.k, r.l, 100.0, 2.5);
}

bool Set_Up() {
  fs::current_path(Scratch());
  return bench::Set_Up_Job("bench");
}

void BM_Sxtal_Normal_Eq(benchmark::State& state) {
  Write_Job();
  if (!Set_Up()) {
    state.SkipWithError("the P 21/c job could not be set up");
    return;
  }
  double peer = 0.0;
  if (bench::Python_Peer* p = std::getenv("QS_BENCH_NO_PEER")
                                  ? nullptr
                                  : bench::Peer_Once(Peer, Peer_Started,
                                                     "tools/single_crystal/normal_eq_bench_peer.py", "smtbx"))
    std::istringstream(
        bench::Ask(*p, (Scratch() / "bench.pcr").string() + " " + (Scratch() / "bench.int").string())) >>
        peer;
  const int32_t npar = qd::Pcr.NREFPAR;
  double seconds = 0.0;
  for (auto _ : state) {
    for (int32_t j = 1; j <= npar; ++j) {
      qd::Arr.VX(j) = 0.0f;
      for (int32_t l = 1; l <= npar; ++l) qd::Arr.RJAC(j, l) = 0.0f;
    }
    const auto start = std::chrono::steady_clock::now();
    qd::single_crystal::Calc_Sxtal_Normal_Eq(1, npar);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(qd::Arr.VX(1));
  }
  const double per_pass = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["reflections"] = qd::Phase_Pat(1, 1).Nrefl_Phase;
  state.counters["parameters"] = npar;
  state.counters["smtbx_ms"] = peer * 1e3;
  state.counters["vs_smtbx"] = peer > 0.0 ? per_pass / peer : 0.0;
}
BENCHMARK(BM_Sxtal_Normal_Eq)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch()); }
