// Unique reflection lists (Friedel's law) with Gen_Reflection_List: a cubic
// F group to two limits, a large primitive cubic cell, and a monoclinic
// group.
//
// Beside them, in the same run, cctbx's miller.build_set on the same group,
// cell and limit through tools/reflections/time_build_set.py: each run of a
// case asks the peer for one build (best of 3) and then times its own. The
// counter "vs_cctbx" is ours per list divided by the peer's (below 1:
// faster); "reflections" and "cctbx_reflections" are the two counts. Run
// with --benchmark_repetitions=5 for the medians. Without the peer the
// counter is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "python_peer.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace vdl::reflections;

bench::Python_Peer Peer;
bool Peer_Started = false;

bench::Python_Peer* Cctbx() {
  if (!Peer_Started) {
    Peer_Started = true;
    if (!bench::Start_Peer(Peer, "tools/reflections/time_build_set.py") || Peer.first_line != "ready") {
      std::fprintf(stderr, "cctbx peer not available: no ratios\n");
      bench::Stop_Peer(Peer);
    }
  }
  return Peer.pid > 0 ? &Peer : nullptr;
}

struct Case {
  const char* symbol;
  float cell[6];
  float s_max;
};

void Run(benchmark::State& state, const Case& c) {
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, cell);
  Space_Group g;
  vdl::symmetry::Set_SpaceGroup(c.symbol, g);
  double peer = 0.0, peer_count = 0.0;
  if (bench::Python_Peer* p = Cctbx()) {
    std::ostringstream request;
    request << c.symbol << "|";
    for (int i = 0; i < 6; ++i) request << c.cell[i] << (i < 5 ? " " : "");
    request << "|" << c.s_max;
    std::istringstream answer(bench::Ask(*p, request.str()));
    answer >> peer >> peer_count;
  }
  Reflection_List list;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Gen_Reflection_List(cell, g, true, 0.0f, c.s_max, "s", 10000000, list);
    benchmark::DoNotOptimize(list.Refl.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double per_list = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["reflections"] = static_cast<double>(list.Num_Refl);
  state.counters["cctbx_reflections"] = peer_count;
  state.counters["cctbx_us"] = peer * 1e6;
  state.counters["vs_cctbx"] = peer > 0.0 ? per_list / peer : 0.0;
}

const Case Cases[] = {
    {"F m -3 m", {8.5f, 8.5f, 8.5f, 90.0f, 90.0f, 90.0f}, 1.0f},
    {"F m -3 m", {8.5f, 8.5f, 8.5f, 90.0f, 90.0f, 90.0f}, 1.5f},
    {"P m -3 m", {20.0f, 20.0f, 20.0f, 90.0f, 90.0f, 90.0f}, 0.5f},
    {"P m -3 m", {20.0f, 20.0f, 20.0f, 90.0f, 90.0f, 90.0f}, 1.0f},
    {"P 1 21/c 1", {7.3f, 9.1f, 11.2f, 90.0f, 104.5f, 90.0f}, 1.0f},
    {"P -1", {7.3f, 9.1f, 11.2f, 95.0f, 104.5f, 88.0f}, 1.0f},
};

void BM_Unique_Fm3m_s1(benchmark::State& state) { Run(state, Cases[0]); }
void BM_Unique_Fm3m_s1_5(benchmark::State& state) { Run(state, Cases[1]); }
void BM_Unique_Pm3m_a20_s0_5(benchmark::State& state) { Run(state, Cases[2]); }
void BM_Unique_Pm3m_a20_s1(benchmark::State& state) { Run(state, Cases[3]); }
void BM_Unique_P21c_s1(benchmark::State& state) { Run(state, Cases[4]); }
void BM_Unique_P_1_s1(benchmark::State& state) { Run(state, Cases[5]); }

BENCHMARK(BM_Unique_Fm3m_s1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unique_Fm3m_s1_5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unique_Pm3m_a20_s0_5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unique_Pm3m_a20_s1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unique_P21c_s1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unique_P_1_s1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
