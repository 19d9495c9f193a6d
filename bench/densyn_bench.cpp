// The map calculator's synthesis beside cctbx's fft_map, timed in the same
// run through tools/densyn/time_fft_map.py: the PbSO4 reflections to d_min
// 0.5 A (the unique set of P n m a) on a 128^3 grid, the coefficients
// spread over the eight operators and one inverse transform. The counter
// "vs_cctbx" is ours divided by the peer's (below 1: faster); 0 without the
// peer or with QS_BENCH_NO_PEER set.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "maps/calculator/calculator.hpp"
#include "python_peer.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"
#include "whole_process.hpp"

namespace {

namespace calc = maps::calculator;
namespace fs = std::filesystem;

bench::Python_Peer Peer;
bool Peer_Started = false;

double Peer_Seconds(const std::string& request) {
  if (std::getenv("QS_BENCH_NO_PEER")) return 0.0;
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/densyn/time_fft_map.py", "cctbx");
  if (!p) return 0.0;
  return std::atof(bench::Ask(*p, request).c_str());
}

// The run state of a Fobs synthesis of the unique PbSO4 reflections with
// s <= 1 (d >= 0.5 A) on an n^3 grid.
void Set_Up_Synthesis(int32_t n) {
  calc::Init_Run_Settings();
  auto& c = calc::Run.Control;
  vdl::cell::Set_Crystal_Cell({8.4651f, 5.3883f, 6.9472f}, {90.0f, 90.0f, 90.0f}, c.Cell);
  vdl::symmetry::Set_SpaceGroup("P n m a", c.SpG);
  c.Grid_Dims = {n, n, n};
  c.S_Max = 1.0f;
  for (int32_t h = 0; h <= 17; ++h)
    for (int32_t k = 0; k <= 11; ++k)
      for (int32_t l = 0; l <= 14; ++l) {
        calc::Fourier_Reflection r;
        r.H = {h, k, l};
        r.S = vdl::reflections::Get_Hkl_S(r.H, c.Cell);
        if ((h == 0 && k == 0 && l == 0) || r.S > 1.0f) continue;
        r.Fo = 10.0f / (1.0f + r.S * static_cast<float>(h + k + l));
        r.Phase = (h + k + l) % 2 == 0 ? 0.0f : 180.0f;
        calc::Run.Reflections.push_back(r);
      }
}

void Synthesis(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Set_Up_Synthesis(n);
  const double peer = Peer_Seconds("fft_map " + std::to_string(n));
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    calc::Calc_Fourier_Map();
    benchmark::DoNotOptimize(calc::Run.Rho.Values.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["reflections"] = static_cast<double>(calc::Run.Reflections.size());
  state.counters["cctbx_ms"] = peer * 1e3;
  state.counters["vs_cctbx"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Synthesis)->Name("BM_Fourier_Synthesis_PbSO4")->Arg(128)->Unit(benchmark::kMillisecond);

// A whole densyn job as a user runs it: about 51,000 unique reflections of
// a P n m a cell of 24.0 x 21.6 x 23.2 A to s = 2 (d = 0.5 A) read from its
// .fou file, the map on a 256^3 grid, its statistics and five peaks, the
// listing, the binary map, the VTK grid, the PDB atoms and the grid file.
// The peer reads the same file, makes cctbx's fft_map on the same grid and
// writes it as a CCP4 map ("vs_cctbx"); "vs_cctbx_map" is ours over the
// peer's map alone, from coefficients read beforehand, without the file.
constexpr float Job_Cell[3] = {24.0f, 21.6f, 23.2f};

std::string Write_Job(const fs::path& dir) {
  fs::create_directories(dir);
  std::FILE* fou = std::fopen((dir / "big.fou").c_str(), "w");
  if (!fou) return {};
  for (int32_t h = 0; h <= 48; ++h)
    for (int32_t k = 0; k <= 43; ++k)
      for (int32_t l = 0; l <= 46; ++l) {
        const double s = std::sqrt(std::pow(h / 24.0, 2) + std::pow(k / 21.6, 2) + std::pow(l / 23.2, 2));
        if ((h == 0 && k == 0 && l == 0) || s > 2.0) continue;
        if ((h == 0 && (k + l) % 2 != 0) || (l == 0 && h % 2 != 0)) continue;
        const double fo = 10.0 / (1.0 + s * (h + k + l) * 0.1);
        std::fprintf(fou, "%4d%4d%4d%10.4f%10.4f%8.2f\n", h, k, l, fo, fo,
                     (h + k + l) % 2 == 0 ? 0.0 : 180.0);
      }
  std::fclose(fou);
  std::FILE* inp = std::fopen((dir / "big.inp").c_str(), "w");
  if (!inp) return {};
  std::fprintf(
      inp,
      "Titl   A large P n m a map\nCell     24.0000   21.6000   23.2000   90.0000   90.0000   90.0000\n"
      "Atom  Pb       0.18762   0.25000   0.16742   1.00000\n"
      "Atom  S        0.06500   0.25000   0.68338   1.00000\n"
      "Atom  O3       0.08100   0.02684   0.80888   1.00000\n"
      "Spgr P n m a\nFourier Fobs\nGrid 256 256 256\nFile  fou big.fou\nForm    h k l fo fc phase\n"
      "List   dist  0.6  2.6\nFile   bin\nScan   5\nEnd\n");
  std::fclose(inp);
  return (dir / "big.fou").string();
}

void Densyn_Job(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("densyn_bench_" + std::to_string(::getpid()));
  const std::string fou = Write_Job(dir);
  if (fou.empty()) {
    state.SkipWithError("the job cannot be written");
    return;
  }
  std::ostringstream job;
  job << " " << fou << " " << Job_Cell[0] << " " << Job_Cell[1] << " " << Job_Cell[2] << " 256";
  const double peer = Peer_Seconds("job" + job.str());
  const double peer_map = Peer_Seconds("job_map" + job.str());
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  double seconds = 0.0;
  int status = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    status = calc::Densyn_Main({"big"});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  fs::current_path(here);
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (status != 0) state.SkipWithError("the job failed");
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["cctbx_ms"] = peer * 1e3;
  state.counters["vs_cctbx"] = peer > 0.0 ? ours / peer : 0.0;
  state.counters["cctbx_map_ms"] = peer_map * 1e3;
  state.counters["vs_cctbx_map"] = peer_map > 0.0 ? ours / peer_map : 0.0;
}

BENCHMARK(Densyn_Job)->Name("BM_Densyn_Job_256")->Unit(benchmark::kMillisecond);

// The same job as whole densyn processes, on one thread and on eight,
// beside the peer's whole process making the same map
// (time_fft_map.py --whole), run in turn five times each: "one_thread_s",
// "eight_threads_s" and "cctbx_s" are their medians, "speedup" the first
// over the second, "vs_cctbx" and "vs_cctbx_one" the eight and the one over
// the peer.
void Densyn_Process(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("densyn_bench_" + std::to_string(::getpid()));
  const std::string fou = Write_Job(dir);
  if (fou.empty()) {
    state.SkipWithError("the job cannot be written");
    return;
  }
  std::vector<std::string> peer = {
      "/usr/bin/python3", std::string(QS_SOURCE_DIR) + "/tools/densyn/time_fft_map.py", "--whole", fou};
  for (const float a : Job_Cell) {
    std::ostringstream text;
    text << a;
    peer.push_back(text.str());
  }
  peer.insert(peer.end(), {"256", (dir / "peer.ccp4").string()});
  bench::Time_In_Folder(state, dir, {QS_DENSYN_PATH, "big"}, peer, "cctbx");
}

BENCHMARK(Densyn_Process)->Name("BM_Densyn_Process_256")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
