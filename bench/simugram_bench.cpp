// Simugram's neutron pattern of 4x4x4 and 6x6x6 supercells of the SrTiO3
// template (320 and 1,080 atoms in P 1, a box of 0.5 angstrom, a fixed
// seed, 1 to 140 degrees by 0.05): the supercell, its reflections,
// structure factors, profile, pattern file and report.
//
// Beside it, in the same run, two peers compute the pattern of the same
// atoms: the numpy sum tools/simugram/time_supercell_pattern.py, and
// python3-cctbx's f_calc (the algorithm cctbx picks for the job) followed
// by the same peaks, tools/simugram/time_supercell_cctbx.py. The counters
// "vs_numpy" and "vs_cctbx" are our time divided by the peer's (below 1:
// faster; 0 without the peer); "sum", "numpy_sum" and "cctbx_sum" the sums
// of the patterns. From the second size on, "growth", "numpy_growth" and
// "cctbx_growth" are the exponents of the times against the atoms since
// the size below: d log(time) / d log(atoms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

#include "python_peer.hpp"
#include "simugram/model/model.hpp"

namespace {

namespace fs = std::filesystem;
namespace sm = simugram::model;

bench::Python_Peer Peer, Cctbx_Peer;
bool Peer_Started = false, Cctbx_Started = false;
const fs::path Scratch = fs::temp_directory_path() / ("simugram_bench_" + std::to_string(::getpid()));

// The request of the peer: the supercell's lengths and its atoms.
std::string Request(const sm::Simugram_State& st) {
  std::ostringstream o;
  o.precision(9);
  o << "go";
  for (float v : st.super_cell.Cell_Lengths) o << " " << v;
  for (int32_t i = 0; i < st.calc_atoms.N_Atoms; ++i) {
    const auto& a = st.calc_atoms.Atoms[static_cast<std::size_t>(i)];
    o << " " << a.Chem_Symbol;
    for (float x : a.Coords) o << " " << x;
    o << " " << a.Biso << " " << a.Occ;
  }
  return o.str();
}

void BM_Supercell_Pattern(benchmark::State& state) {
  fs::create_directories(Scratch);
  fs::current_path(Scratch);
  sm::Simugram_State st;
  sm::Set_Default_Settings(st);
  sm::Write_Powder_Calc_Template(st, "srtio3.vdf");
  sm::Read_Powder_Calc_File(st);
  st.supercell = true, st.N1 = st.N2 = st.N3 = static_cast<int32_t>(state.range(0)), st.box = 0.5f;
  st.seed = std::pair<int32_t, int32_t>{1234, 5678};
  if (st.run_state != 0) {
    state.SkipWithError(st.message.c_str());
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sm::Calc_Powder_Pattern_Job(st);
    benchmark::DoNotOptimize(st.pattern.y.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (st.run_state != 0) {
      state.SkipWithError(st.message.c_str());
      return;
    }
  }
  double peer = 0.0, peer_sum = 0.0, cctbx = 0.0, cctbx_sum = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/simugram/time_supercell_pattern.py",
                                               "numpy")) {
    std::istringstream answer(bench::Ask(*p, Request(st)));
    answer >> peer >> peer_sum;
  }
  if (bench::Python_Peer* p = bench::Peer_Once(Cctbx_Peer, Cctbx_Started,
                                               "tools/simugram/time_supercell_cctbx.py", "cctbx")) {
    std::istringstream answer(bench::Ask(*p, Request(st)));
    answer >> cctbx >> cctbx_sum;
  }
  const double per_run = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["atoms"] = st.calc_atoms.N_Atoms;
  state.counters["reflections"] = st.reflections.Num_Refl;
  state.counters["sum"] = std::accumulate(st.pattern.y.begin(), st.pattern.y.end(), 0.0);
  state.counters["numpy_sum"] = peer_sum;
  state.counters["numpy_ms"] = peer * 1e3;
  state.counters["vs_numpy"] = peer > 0.0 ? per_run / peer : 0.0;
  state.counters["cctbx_sum"] = cctbx_sum;
  state.counters["cctbx_ms"] = cctbx * 1e3;
  state.counters["vs_cctbx"] = cctbx > 0.0 ? per_run / cctbx : 0.0;
  // The times of each size (the latest run of it), for the growth against
  // the size below.
  struct Times {
    double ours, numpy, cctbx;
  };
  static std::map<int32_t, Times> by_atoms;
  const int32_t atoms = st.calc_atoms.N_Atoms;
  by_atoms[atoms] = {per_run, peer, cctbx};
  const auto below = by_atoms.find(atoms);
  const bool has_below = below != by_atoms.begin();
  const Times before = has_below ? std::prev(below)->second : Times{};
  const double ratio = has_below ? static_cast<double>(atoms) / std::prev(below)->first : 1.0;
  const auto growth = [&](double then, double now) {
    return has_below && then > 0.0 && now > 0.0 ? std::log(now / then) / std::log(ratio) : 0.0;
  };
  state.counters["growth"] = growth(before.ours, per_run);
  state.counters["numpy_growth"] = growth(before.numpy, peer);
  state.counters["cctbx_growth"] = growth(before.cctbx, cctbx);
}
BENCHMARK(BM_Supercell_Pattern)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int rc = bench::Run_With_Peer(argc, argv, Peer, Scratch);
  bench::Stop_Peer(Cctbx_Peer);
  return rc;
}
