// Reload of a viewer scene of 2000 atoms (a P1 supercell of 5 x 5 x 10
// cells of rock salt) with its CONN rule Na-Cl up to 3.5 angstrom: the file
// read, the atoms' copies made and the bonds found, drawn into the call
// recorder.
//
// Beside it, in the same run, gemmi's NeighborSearch of the same cell and
// distance through tools/viewer/time_scene_neighbours.py (populate and one
// query per atom, best of 3). The counter "vs_gemmi" is ours divided by the
// peer's (below 1: faster); "bonds" and "gemmi_pairs" the two counts (the
// scene keeps the Na-Cl pairs once and the copies of the box edges too).
// Without the peer the ratio is 0. A second benchmark adds the polyhedra.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "python_peer.hpp"
#include "viewer/scene/draw.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"

namespace {

namespace vs = viewer::scene;

bench::Python_Peer Peer;
bool Peer_Started = false;
const std::filesystem::path Scratch = std::filesystem::temp_directory_path() /
                                      ("qs_viewer_bench_" + std::to_string(::getpid()));

constexpr int Nx = 5, Ny = 5, Nz = 10;
constexpr double A = 5.6402;

std::string Scene_File(bool polyhedra = false) {
  std::filesystem::create_directories(Scratch);
  const std::string path = (Scratch / (polyhedra ? "rocksalt_poly.qst" : "rocksalt.qst")).string();
  std::ofstream out(path);
  out << "CELL " << A * Nx << " " << A * Ny << " " << A * Nz << " 90 90 90\nSPGR P 1\nBOX 0 1 0 1 0 1\n";
  const double base[8][3] = {{0, 0, 0},    {0, .5, .5}, {.5, 0, .5}, {.5, .5, 0},
                             {.5, .5, .5}, {.5, 0, 0},  {0, .5, 0},  {0, 0, .5}};
  int n = 0;
  for (int i = 0; i < Nx; ++i)
    for (int j = 0; j < Ny; ++j)
      for (int k = 0; k < Nz; ++k)
        for (int b = 0; b < 8; ++b) {
          const char* el = b < 4 ? "Na" : "Cl";
          out << "ATOM " << el << ++n << " " << el << " " << (base[b][0] + i) / Nx << " "
              << (base[b][1] + j) / Ny << " " << (base[b][2] + k) / Nz << "\n";
        }
  out << "CONN Na Cl 0.1 3.5\n";
  if (polyhedra) out << "POLY Na\n";
  return path;
}

void BM_Viewer_Reload_RockSalt(benchmark::State& state) {
  vs::Set_Draw_Table(vs::Recorder_Table());
  vs::Forget_Lists();
  const std::string file = Scene_File();
  double peer = 0.0, peer_pairs = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/viewer/time_scene_neighbours.py",
                                               "gemmi")) {
    std::istringstream answer(
        bench::Ask(*p, std::to_string(Nx) + " " + std::to_string(Ny) + " " + std::to_string(Nz)));
    answer >> peer >> peer_pairs;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    vs::Reset_Recorder();
    const auto start = std::chrono::steady_clock::now();
    vs::Load_Qst_Scene(file);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(vs::Bonds().data());
  }
  double bonds = 0;
  for (const vs::Bond_Set& s : vs::Bonds().front().sets)
    for (const auto& e : s.ends) bonds += e[0] != e[1];
  const double per_load = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["atoms"] = static_cast<double>(vs::Atoms().size());
  state.counters["bonds"] = bonds;
  state.counters["gemmi_pairs"] = peer_pairs;
  state.counters["gemmi_ms"] = peer * 1e3;
  state.counters["vs_gemmi"] = peer > 0.0 ? per_load / peer : 0.0;
}

BENCHMARK(BM_Viewer_Reload_RockSalt)->Unit(benchmark::kMillisecond);

// The same scene with an octahedron round every Na (POLY Na: 1000 centres),
// timed beside the reload without it in the same run: "bonds_ms" the
// reload with the bonds only, "poly_ms" what the polyhedra add. Beside it,
// what a user would write with scipy (tools/viewer/time_scene_polyhedra.py):
// a periodic cKDTree, one ball query per Na and a ConvexHull of its six
// Cl; "vs_scipy" is poly_ms over the peer's time, "polyhedra" and
// "scipy_hulls" the two counts.
bench::Python_Peer Scipy;
bool Scipy_Started = false;

double Reload_Seconds(const std::string& file, int times) {
  double seconds = 0.0;
  for (int k = 0; k < times; ++k) {
    vs::Reset_Recorder();
    const auto start = std::chrono::steady_clock::now();
    vs::Load_Qst_Scene(file);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seconds / times;
}

void BM_Viewer_Polyhedra_RockSalt(benchmark::State& state) {
  vs::Set_Draw_Table(vs::Recorder_Table());
  vs::Forget_Lists();
  const std::string bonds_only = Scene_File(false), with_poly = Scene_File(true);
  double peer = 0.0, peer_hulls = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Scipy, Scipy_Started, "tools/viewer/time_scene_polyhedra.py",
                                               "scipy")) {
    std::istringstream answer(
        bench::Ask(*p, std::to_string(Nx) + " " + std::to_string(Ny) + " " + std::to_string(Nz)));
    answer >> peer >> peer_hulls;
  }
  const double bonds = Reload_Seconds(bonds_only, 3);
  double seconds = 0.0;
  for (auto _ : state) {
    vs::Reset_Recorder();
    const auto start = std::chrono::steady_clock::now();
    vs::Load_Qst_Scene(with_poly);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(vs::Polyhedra().data());
  }
  const double per_load = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  const double poly = std::max(per_load - bonds, 0.0);
  double made = 0;
  for (const vs::Scene_Poly& n : vs::Polyhedra())
    for (const vs::Polyhedron& p : n.polyhedra)
      for (const auto& v : p.vertices) made += v.size() >= 4;
  state.counters["atoms"] = static_cast<double>(vs::Atoms().size());
  state.counters["polyhedra"] = made;
  state.counters["bonds_ms"] = bonds * 1e3;
  state.counters["poly_ms"] = poly * 1e3;
  state.counters["scipy_hulls"] = peer_hulls;
  state.counters["scipy_ms"] = peer * 1e3;
  state.counters["vs_scipy"] = peer > 0.0 ? poly / peer : 0.0;
}

BENCHMARK(BM_Viewer_Polyhedra_RockSalt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int rc = bench::Run_With_Peer(argc, argv, Peer, Scratch);
  bench::Stop_Peer(Scipy);
  return rc;
}
