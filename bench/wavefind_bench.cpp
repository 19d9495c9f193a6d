// Wavefind's grid search of 101^3 k-vectors (about 10^6) over 80
// satellites of a cubic cell, beside a numpy search of the same grid
// vectorised over blocks of k-vectors (tools/wavefind/time_grid_search.py),
// timed in the same run. "vs_numpy" is ours divided by the peer's (below 1:
// faster); 0 without the peer or with QS_BENCH_NO_PEER set.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/records/records.hpp"
#include "python_peer.hpp"
#include "vdl/messages/sink.hpp"
#include "wavefind/search/search.hpp"

namespace {

namespace ws = wavefind::search;

bench::Python_Peer Peer;
bool Peer_Started = false;
const std::filesystem::path Scratch = std::filesystem::temp_directory_path() /
                                      ("qs-wavefind-bench-" + std::to_string(::getpid()));

// 80 satellites |H - k| of k = (0.13, 0.27, 0.41) on a 4 A cubic cell, the
// grid of the benchmark and no output of the grid phase.
std::string Write_Sat() {
  std::filesystem::create_directories(Scratch);
  const std::string path = (Scratch / "bench.sat").string();
  std::ofstream f(path);
  f << "TITLE benchmark\nCELL 4 4 4 90 90 90\nSPGR P\nNO-OUTPUT\nCWTOL 1.5 0.01\n"
       "K_RANGE 0 1 0 1 0 1\nK_DIV 100 100 100\nD*_LIST 80\n";
  const double k[3] = {0.13, 0.27, 0.41};
  int written = 0;
  for (int h = 0; h <= 3 && written < 80; ++h)
    for (int kk = -3; kk <= 3 && written < 80; ++kk)
      for (int l = -3; l <= 3 && written < 80; ++l) {
        const double x = h - k[0], y = kk - k[1], z = l - k[2];
        const double d = std::sqrt(x * x + y * y + z * z) / 4.0;
        if (d > 0.95) continue;
        char line[32];
        std::snprintf(line, sizeof line, "%.6f\n", d);
        f << line;
        ++written;
      }
  return path;
}

double Peer_Seconds(const std::string& sat) {
  if (std::getenv("QS_BENCH_NO_PEER")) return 0.0;
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/wavefind/time_grid_search.py", "numpy");
  if (!p) return 0.0;
  return std::atof(bench::Ask(*p, "grid " + sat).c_str());
}

void Grid_Search(benchmark::State& state) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  const std::string sat = Write_Sat();
  ws::Input_File = sat;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  double seconds = 0.0;
  for (auto _ : state) {
    (void)records::Open(ws::Result_Unit, (Scratch / "bench.kup").string(), o);
    bool error = false;
    ws::Read_Sat_File(error);
    if (error) {
      state.SkipWithError("the satellite file was refused");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    ws::Search_Kvectors();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    (void)records::Close(ws::Result_Unit);
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  const double peer = Peer_Seconds(sat);
  state.counters["satellites"] = ws::Sat.n;
  state.counters["best_R"] = ws::Best_Solutions.empty() ? 0.0 : ws::Best_Solutions[0].r;
  state.counters["numpy_s"] = peer;
  state.counters["vs_numpy"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Grid_Search)->Name("BM_Wavefind_Grid_1e6")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch); }
