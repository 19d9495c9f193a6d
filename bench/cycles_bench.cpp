// One refinement cycle on the PbSO4 neutron pattern of the examples (2920
// points, the job's 31 parameters), after the control file has been read
// and the run set up in a scratch directory.
//
// Beside it, in the same run, one least-squares cycle of python3-pyobjcryst
// on the same data and model through tools/cycles/pyobjcryst_cycle.py (best
// of 3 per request). The counter "vs_pyobjcryst" is ours per cycle divided
// by the peer's (below 1: faster). Without the peer the counter is 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "console/job_files.hpp"
#include "console/output.hpp"
#include "cycles/cycles.hpp"
#include "messages/sink.hpp"
#include "pcr_reader/pcr_reader.hpp"
#include "python_peer.hpp"
#include "records/records.hpp"
#include "run_state/arrays.hpp"
#include "run_state/run_state.hpp"
#include "setup/setup.hpp"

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

// The job read and set up in a scratch directory; false when it cannot be.
bool Set_Up_PbSO4() {
  const fs::path dir = fs::temp_directory_path() / ("qs-cycles-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  fs::copy_file(ex + "pbso4.pcr", "pbso4.pcr", fs::copy_options::overwrite_existing);
  fs::copy_file(ex + "neutron.dat", "neutron.dat", fs::copy_options::overwrite_existing);
  qd::console::Start_Console(vdl::messages::Silent_Sink);
  qd::Pcr.File_Names[0] = "pbso4";
  qd::console::Open_Job_Files_Con(1, 0, 0);
  qd::pcr_reader::Caller.Ask_Keyboard = false;
  qd::pcr_reader::Read_Pcr();
  records::Close(1);
  qd::console::Open_Job_Files_Con(2, 0, 0);
  return qd::setup::Setup_Refinement() == qd::setup::Setup_Exit::Normal;
}

void BM_PbSO4_Cycle(benchmark::State& state) {
  static const bool ready = Set_Up_PbSO4();
  if (!ready) {
    state.SkipWithError("the PbSO4 job could not be set up");
    return;
  }
  double peer = 0.0;
  if (bench::Python_Peer* p = Pyobjcryst()) std::istringstream(bench::Ask(*p, "cycle")) >> peer;
  qd::Pcr.NCY = 1;
  double seconds = 0.0;
  for (auto _ : state) {
    int32_t skip = 0;
    const auto start = std::chrono::steady_clock::now();
    qd::cycles::Run_Refinement_Cycles(skip, qd::Pcr.NREFPAR);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(qd::Pcr.Chi2_Global);
  }
  const double per_cycle = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["points"] = qd::Dim.NPTS[0];
  state.counters["parameters"] = qd::Pcr.NREFPAR;
  state.counters["pyobjcryst_ms"] = peer * 1e3;
  state.counters["vs_pyobjcryst"] = peer > 0.0 ? per_cycle / peer : 0.0;
}
BENCHMARK(BM_PbSO4_Cycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
