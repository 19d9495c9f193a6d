// One refinement cycle on the PbSO4 neutron pattern of the examples (the
// job's 31 parameters), after the control file has been read and the run
// set up in a scratch directory: on the whole pattern (2920 points to
// 155.95 degrees), on the pattern cut at 100 and at 60 degrees (fewer points
// and fewer reflections) and on the whole pattern thinned to every second
// point (half the points, the same reflections).
//
// Beside it, in the same run, one least-squares cycle of python3-pyobjcryst
// on the same data and model through tools/cycles/pyobjcryst_cycle.py (best
// of 3 per request), for each size. The counter "vs_pyobjcryst" is ours per
// cycle divided by the peer's (below 1: faster). Without the peer the
// counter is 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "job_setup.hpp"
#include "platform/records/records.hpp"
#include "python_peer.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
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

bench::Python_Peer* Pyobjcryst() {
  if (!Peer_Started) {
    Peer_Started = true;
    if (!bench::Start_Peer(Peer, "tools/cycles/pyobjcryst_cycle.py") || Peer.first_line != "ready") {
      std::fprintf(stderr, "pyobjcryst peer not available: no ratios\n");
      bench::Stop_Peer(Peer);
    }
  }
  return Peer.pid > 0 ? &Peer : nullptr;
}

struct Size {
  const char* name;
  float thmax;
  int32_t every;  // keep one point in every
};
constexpr Size Sizes[] = {
    {"whole", 155.95f, 1}, {"to100", 100.0f, 1}, {"to60", 60.0f, 1}, {"thinned", 155.95f, 2}};

fs::path Scratch() {
  static const fs::path dir = fs::temp_directory_path() / ("qs-cycles-bench-" + std::to_string(::getpid()));
  return dir;
}

// The example's counts cut at thmax and thinned, in its free format, as
// name.dat in the scratch directory; the control file of the same job on it
// as name.pcr. Returns the data file's path.
std::string Write_Job(const Size& size) {
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  std::ifstream data(ex + "neutron.dat");
  std::string head;
  std::getline(data, head);
  std::vector<std::string> counts;
  for (std::string v; data >> v;) counts.push_back(v);
  const float step = 0.05f * static_cast<float>(size.every);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < counts.size(); i += static_cast<std::size_t>(size.every))
    if (10.0f + 0.05f * static_cast<float>(i) <= size.thmax + 1e-3f) kept.push_back(counts[i]);
  const float last = 10.0f + step * static_cast<float>(kept.size() - 1);
  char range[96];
  std::snprintf(range, sizeof range, "%.3f %.3f %.2f", 10.0, static_cast<double>(step),
                static_cast<double>(last));
  const fs::path dat = Scratch() / (std::string(size.name) + ".dat");
  std::ofstream out(dat);
  out << range << " PbSO4 D1A neutron pattern, cut or thinned\n";
  for (std::size_t i = 0; i < kept.size(); ++i) out << "  " << kept[i] << ((i % 10 == 9) ? "\n" : "");
  out << "\n";
  std::string text = bench::File_Text(ex + "pbso4.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    bench::Replace_First(text, from, to);
  };
  std::snprintf(range, sizeof range, "    10.0000   %.6f   %.4f", static_cast<double>(step),
                static_cast<double>(last));
  replace("    10.0000   0.050000   155.9500", range);
  replace("neutron.dat", std::string(size.name) + ".dat");
  std::ofstream(Scratch() / (std::string(size.name) + ".pcr")) << text;
  return dat.string();
}

// The job of the size written and set up; false when it cannot be.
bool Set_Up(const Size& size) {
  fs::create_directories(Scratch());
  fs::current_path(Scratch());
  (void)Write_Job(size);
  return bench::Set_Up_Job(size.name);
}

void BM_PbSO4_Cycle(benchmark::State& state) {
  const Size& size = Sizes[state.range(0)];
  state.SetLabel(size.name);
  if (!Set_Up(size)) {
    state.SkipWithError("the PbSO4 job could not be set up");
    return;
  }
  double peer = 0.0;
  if (bench::Python_Peer* p = Pyobjcryst())
    std::istringstream(bench::Ask(*p, "cycle " + (Scratch() / (std::string(size.name) + ".dat")).string())) >>
        peer;
  double seconds = 0.0;
  for (auto _ : state) {
    // Each cycle starts from the control file's model (the short patterns
    // would drift away from it cycle after cycle); the set-up is not timed.
    if (!Set_Up(size)) {
      state.SkipWithError("the PbSO4 job could not be set up");
      return;
    }
    seconds += bench::Time_One_Cycle();
    benchmark::DoNotOptimize(qd::Pcr.Chi2_Global);
  }
  const double per_cycle = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["points"] = qd::Dim.NPTS[0];
  state.counters["reflections"] = qd::Phase_Pat(1, 1).Nrefl_Phase;
  state.counters["parameters"] = qd::Pcr.NREFPAR;
  state.counters["pyobjcryst_ms"] = peer * 1e3;
  state.counters["vs_pyobjcryst"] = peer > 0.0 ? per_cycle / peer : 0.0;
}
BENCHMARK(BM_PbSO4_Cycle)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
