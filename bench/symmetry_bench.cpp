// Building every setting of the settings table with Set_SpaceGroup, from its
// Hall symbol and from its Hermann-Mauguin symbol: one iteration is one pass
// over the settings.
//
// Beside it, in the same run, cctbx through tools/symmetry_symbols/
// time_cctbx.py: space_group(hall) over the same 612 Hall symbols, and
// space_group_info(symbol) over the H-M symbols that cctbx reads (the H-M
// pass here builds the same rows). Each run of a benchmark asks the peer
// for one pass (best of 3) and then times its own; the counter "vs_cctbx"
// is ours per pass divided by the peer's (below 1: faster than cctbx). Run
// with --benchmark_repetitions=5 for the medians. Without the peer the
// counter is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "python_peer.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/hall_symbols.hpp"

namespace {

bench::Python_Peer Peer;
bool Peer_Started = false;
std::vector<int> Peer_HM_Rows;  // 1-based rows whose H-M symbols cctbx reads

bench::Python_Peer* Cctbx() {
  if (!Peer_Started) {
    Peer_Started = true;
    if (bench::Start_Peer(Peer, "tools/symmetry_symbols/time_cctbx.py") &&
        Peer.first_line.rfind("rows", 0) == 0) {
      std::istringstream in(Peer.first_line.substr(4));
      for (int r; in >> r;) Peer_HM_Rows.push_back(r);
    } else {
      std::fprintf(stderr, "cctbx peer not available: no ratios\n");
      bench::Stop_Peer(Peer);
    }
  }
  return Peer.pid > 0 ? &Peer : nullptr;
}

std::vector<std::string> Symbols(bool hall) {
  namespace sgt = vdl::space_group_tables;
  sgt::Set_Settings_Table();
  std::vector<std::string> out;
  if (hall || !Cctbx()) {
    for (const auto& row : sgt::Settings_Table) out.push_back(hall ? row.Hall_Symbol : row.HM_Symbol);
  } else {
    for (int r : Peer_HM_Rows) out.push_back(sgt::Settings_Table[static_cast<std::size_t>(r - 1)].HM_Symbol);
  }
  return out;
}

double Peer_Pass(const char* what) {
  bench::Python_Peer* peer = Cctbx();
  if (!peer) return 0.0;
  const std::string answer = bench::Ask(*peer, what);
  return answer.empty() ? 0.0 : std::stod(answer);
}

void Build_All(benchmark::State& state, bool hall) {
  const std::vector<std::string> symbols = Symbols(hall);
  const double peer = Peer_Pass(hall ? "hall" : "hm");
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
  const double per_pass = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["settings"] = static_cast<double>(symbols.size());
  state.counters["cctbx_ms"] = peer * 1e3;
  state.counters["vs_cctbx"] = peer > 0.0 ? per_pass / peer : 0.0;
}

void BM_Settings_From_Hall_Symbol(benchmark::State& state) { Build_All(state, true); }
void BM_Settings_From_HM_Symbol(benchmark::State& state) { Build_All(state, false); }

// The reduced operators alone, from the Hall symbols (no peer).
void BM_Hall_Interpreter_Alone(benchmark::State& state) {
  const std::vector<std::string> symbols = Symbols(true);
  std::vector<vdl::symmetry::Rot3> rot(24);
  std::vector<vdl::symmetry::Vec3R> tr(24);
  int32_t system = 0, code = 0, lattice = 0, n = 0, generators = 0;
  std::string lattice_symbol;
  vdl::symmetry::Vec3R centre{};
  for (auto _ : state) {
    for (const auto& s : symbols) {
      vdl::symmetry::Interpret_Hall_Symbol(system, code, lattice, n, rot, tr, lattice_symbol, centre,
                                           generators, s);
      benchmark::DoNotOptimize(n);
    }
  }
}

BENCHMARK(BM_Settings_From_Hall_Symbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings_From_HM_Symbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hall_Interpreter_Alone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
