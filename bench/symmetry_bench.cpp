// Building every one of the 612 settings of the settings table with
// Set_SpaceGroup, from its Hermann-Mauguin symbol and from its Hall symbol:
// one iteration is one pass over all 612.
//
// Beside it, cctbx's space_group(hall) over the same 612 Hall symbols,
// timed the same way (best of 7 passes) by tools/symmetry_symbols/
// time_cctbx.py: 29.6 ms per pass (48.4 us per group) on the machine where
// the benchmark was first run. The counter "vs_cctbx" is the time of one
// pass here divided by that figure (below 1: faster than cctbx).
//
// One run (same machine, shared and noisy): from H-M symbols 84 ms per pass
// (vs_cctbx 2.8), from Hall symbols 102 ms (3.5), the Hall interpreter alone
// 2.1 ms (0.07).
// A build also refills the settings and Wyckoff tables (about 40 ms of a
// pass), writes every operator text and expands the special positions by
// text comparison, none of which cctbx's group construction does; the
// symbol reading itself is the small part.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "space_group_tables/settings_table.hpp"
#include "symmetry/builder.hpp"
#include "symmetry/hall_symbols.hpp"

namespace {

constexpr double Cctbx_Pass_Seconds = 29.6e-3;

std::vector<std::string> Symbols(bool hall) {
  namespace sgt = vdl::space_group_tables;
  sgt::Set_Settings_Table();
  std::vector<std::string> out;
  for (const auto& row : sgt::Settings_Table) out.push_back(hall ? row.Hall_Symbol : row.HM_Symbol);
  return out;
}

void Set_Ratio(benchmark::State& state, double seconds) {
  const double per_pass = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["vs_cctbx"] = per_pass / Cctbx_Pass_Seconds;
}

void Build_All(benchmark::State& state, bool hall) {
  const std::vector<std::string> symbols = Symbols(hall);
  vdl::symmetry::Space_Group g;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& s : symbols) {
      vdl::symmetry::Set_SpaceGroup(s, g, std::nullopt, std::nullopt,
                                    hall ? std::optional<std::string_view>("HAL") : std::nullopt);
      benchmark::DoNotOptimize(g.General_Multiplicity);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Set_Ratio(state, seconds);
}

void BM_Settings_From_HM_Symbol(benchmark::State& state) { Build_All(state, false); }
void BM_Settings_From_Hall_Symbol(benchmark::State& state) { Build_All(state, true); }

// The reduced operators alone, from the Hall symbols.
void BM_Hall_Interpreter_Alone(benchmark::State& state) {
  const std::vector<std::string> symbols = Symbols(true);
  std::vector<vdl::symmetry::Rot3> rot(24);
  std::vector<vdl::symmetry::Vec3R> tr(24);
  int32_t system = 0, code = 0, lattice = 0, n = 0, generators = 0;
  std::string lattice_symbol;
  vdl::symmetry::Vec3R centre{};
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& s : symbols) {
      vdl::symmetry::Interpret_Hall_Symbol(system, code, lattice, n, rot, tr, lattice_symbol, centre,
                                           generators, s);
      benchmark::DoNotOptimize(n);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Set_Ratio(state, seconds);
}

BENCHMARK(BM_Settings_From_HM_Symbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings_From_Hall_Symbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hall_Interpreter_Alone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
