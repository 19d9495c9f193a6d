// The neighbour search of the coordination table (Calc_Coordination_Dmax):
// all pairs within 3.5 angstrom in P1 supercells of rock salt of 1,000 to
// 10,648 atoms, the table allocated outside the timing.
//
// Beside it, in the same run, gemmi's NeighborSearch on the same supercell
// through tools/geometry/time_neighbour_search.py (populate and one query
// per atom, best of 3). The counter "vs_gemmi" is ours divided by the
// peer's (below 1: faster); "ns_per_atom" shows the growth, flat for a
// search linear in the number of atoms; "pairs" and "gemmi_pairs" are the
// two counts. Without the peer the ratio is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "python_peer.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace vdl::geometry;

bench::Python_Peer Peer;
bool Peer_Started = false;

bench::Python_Peer* Gemmi() {
  return bench::Peer_Once(Peer, Peer_Started, "tools/geometry/time_neighbour_search.py", "gemmi");
}

constexpr float A = 5.6402f;

vdl::atoms::Atom_List Rock_Salt(int n) {
  const float base[8][3] = {{0, 0, 0},          {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0},
                            {0.5f, 0.5f, 0.5f}, {0.5f, 0, 0},    {0, 0.5f, 0},    {0, 0, 0.5f}};
  vdl::atoms::Atom_List list;
  vdl::atoms::Allocate_Atom_List(8 * n * n * n, list);
  std::size_t k = 0;
  const auto fn = static_cast<float>(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < n; ++l)
        for (const auto& b : base)
          list.Atoms[k++].Coords = {(b[0] + static_cast<float>(i)) / fn, (b[1] + static_cast<float>(j)) / fn,
                                    (b[2] + static_cast<float>(l)) / fn};
  return list;
}

void Run(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell(
      {A * static_cast<float>(n), A * static_cast<float>(n), A * static_cast<float>(n)}, {90, 90, 90}, cell);
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Set_SpaceGroup("P 1", g);
  const vdl::atoms::Atom_List atoms = Rock_Salt(n);
  double peer = 0.0, peer_pairs = 0.0;
  if (bench::Python_Peer* p = Gemmi()) {
    std::istringstream answer(bench::Ask(*p, std::to_string(n)));
    answer >> peer >> peer_pairs;
  }
  const float dmax = 3.5f;
  int32_t capacity = 0;
  Allocate_Coordination_Table(atoms.N_Atoms, g.General_Multiplicity, dmax, capacity);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Calc_Coordination_Dmax(capacity, dmax, cell, g, atoms);
    benchmark::DoNotOptimize(Coordination_Table.Neighbour_Count.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double pairs = 0;
  for (int32_t c : Coordination_Table.Neighbour_Count) pairs += c;
  const double per_search = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["atoms"] = atoms.N_Atoms;
  state.counters["pairs"] = pairs;
  state.counters["gemmi_pairs"] = peer_pairs;
  state.counters["ns_per_atom"] = per_search / atoms.N_Atoms * 1e9;
  state.counters["gemmi_ms"] = peer * 1e3;
  state.counters["vs_gemmi"] = peer > 0.0 ? per_search / peer : 0.0;
  Deallocate_Coordination_Table();
}

BENCHMARK(Run)
    ->Name("BM_Neighbours_RockSalt")
    ->Arg(5)
    ->Arg(7)
    ->Arg(9)
    ->Arg(11)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
