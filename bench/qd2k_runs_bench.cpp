// Whole runs of qd2k, its end included (the final agreement factors of the
// model the cycles leave, the listing and every file), on two jobs:
//
// - "p1_400": a P 1 cell of 400 atoms (Pb, S and O at fixed pseudo-random
//   places, the first atom's position fixed, every other position and B
//   refined) on the pattern the program simulates from the model;
// - "pbso4": the PbSO4 neutron job of the examples (31 parameters).
//
// For each job, in one run:
// - BM_Whole_Process/<job>/<cycles>/<threads>: the whole process of
//   qd2k from its start to its exit, NCY 1 and NCY 10, on 1 thread and on
//   8, the control file laid anew before every run: "seconds" the median
//   of the runs. The ten cycles run out (Eps 0.001; the P 1 cell starts,
//   as the example does, from lengths 0.2 % longer than its pattern's; the
//   one cycle of the P 1 cell converges, its shifts raising the Chi2). With
//   QS_BENCH_BASELINE naming another build's qd2k, that program runs in
//   turn with ours, pair by pair, on the same files: "baseline_s" its
//   median and "vs_baseline" the median of the ratios ours over its
//   (below 1: faster), a ratio that holds on a machine whose speed drifts;
// - BM_Cycle/<job>/<threads>: one cycle in process (the cycle and the
//   run's end, the job set up before it), beside one least-squares cycle
//   of python3-pyobjcryst on the same data and model through
//   tools/cycles/pyobjcryst_cycle.py: "cycle_ms" ours, "pyobjcryst_ms" the
//   peer's (best of 3), "vs_pyobjcryst" ours over the peer's (0 without
//   the peer, or with QS_BENCH_NO_PEER set).
//
// The jobs are written in a scratch folder removed at the end, or in the
// folder QS_BENCH_JOBS names, kept there (each control file with its NCY
// in its name: p1_400_1.pcr, p1_400_10.pcr, pbso4_1.pcr, pbso4_10.pcr,
// with their patterns and quandrel.dim), to time or compare them
// otherwise.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job_setup.hpp"
#include "p1_job.hpp"
#include "platform/records/records.hpp"
#include "python_peer.hpp"
#include "qd/console/job_files.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "qd2k_job.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/threads/pool.hpp"
#include "whole_process.hpp"

namespace {

namespace fs = std::filesystem;

bench::Python_Peer Peer;
bool Peer_Started = false;

bench::Python_Peer* Pyobjcryst() { return bench::Pyobjcryst_Peer(Peer, Peer_Started); }

const char* const Jobs_Folder = std::getenv("QS_BENCH_JOBS");

fs::path Folder() {
  static const fs::path dir = Jobs_Folder != nullptr && *Jobs_Folder != '\0'
                                  ? fs::absolute(Jobs_Folder)
                                  : fs::temp_directory_path() /
                                        ("qs-runs-bench-" + std::to_string(::getpid()));
  return dir;
}

// The whole processes run this many times each (pairs with a baseline).
constexpr int Runs = 7;
constexpr int32_t Long_Cycles = 10;
// The 400-atom cell: about 2,600 reflections, 31 parameters (16 of the atoms).
constexpr double Volume_Scale = 0.155;
constexpr int32_t Atom_Parameters = 16;
// The cell lengths of the long runs' start over those of the pattern.
constexpr double Longer = 1.002;

struct Job {
  std::string code, control, data;
  std::string long_control;  // the start of the runs of many cycles
};

// The two jobs, written once into the folder: the control files as the
// benchmark's cycles read them, and the patterns.
const std::vector<Job>& Jobs() {
  static std::vector<Job> jobs;
  if (!jobs.empty()) return jobs;
  fs::create_directories(Folder());
  const std::string control = bench::P1_Control(400, Volume_Scale, "p1_400.dat", Atom_Parameters);
  if (!bench::Simulate(Folder(), "p1_400", control, "p1_400.dat")) return jobs;
  const std::string longer = bench::P1_Control(400, Volume_Scale * Longer * Longer * Longer, "p1_400.dat",
                                               Atom_Parameters);
  fs::copy_file(bench::Example("neutron.dat"), Folder() / "neutron.dat",
                fs::copy_options::overwrite_existing);
  const std::string pbso4 = bench::PbSO4_Control("neutron.dat", 0.05);
  jobs = {{"p1_400", control, "p1_400.dat", longer}, {"pbso4", pbso4, "neutron.dat", pbso4}};
  return jobs;
}

// The control file of job for a run of ncy cycles; a long run from its own
// start, with an Eps that lets its cycles all run.
std::string Control_Of(const Job& job, int32_t ncy) {
  std::string text = ncy == 1 ? job.control : job.long_control;
  char line[64];
  std::snprintf(line, sizeof line, " %d  %s", ncy, ncy == 1 ? "0.10" : "0.001");
  bench::Replace_First(text, "\n 15  0.10", "\n" + std::string(line));
  return text;
}

// The control file of job for ncy cycles laid anew (a run rewrites it).
std::string Lay_Control(const Job& job, int32_t ncy) {
  const std::string code = job.code + "_" + std::to_string(ncy);
  std::ofstream(Folder() / (code + ".pcr")) << Control_Of(job, ncy);
  return code;
}

void BM_Whole_Process(benchmark::State& state) {
  const std::vector<Job>& jobs = Jobs();
  if (jobs.empty()) return state.SkipWithError("the P 1 pattern could not be simulated");
  const Job& job = jobs[static_cast<std::size_t>(state.range(0))];
  const auto ncy = static_cast<int32_t>(state.range(1));
  const auto threads = static_cast<int>(state.range(2));
  const char* baseline = std::getenv("QS_BENCH_BASELINE");
  const bool paired = baseline != nullptr && *baseline != '\0';
  const fs::path here = fs::current_path();
  fs::current_path(Folder());
  bench::Write_Dimensions(Folder());
  std::vector<double> ours, theirs, ratios;
  bool ran = true;
  for (auto _ : state) {
    for (int run = 0; run < Runs && ran; ++run) {
      ours.push_back(bench::Process_Seconds({QS_QD2K_PATH, Lay_Control(job, ncy)}, threads));
      ran = ours.back() > 0.0;
      if (!paired || !ran) continue;
      theirs.push_back(bench::Process_Seconds({baseline, Lay_Control(job, ncy)}, threads));
      ran = theirs.back() > 0.0;
      ratios.push_back(ours.back() / theirs.back());
    }
  }
  (void)Lay_Control(job, ncy);  // the kept folder holds the files as laid
  fs::current_path(here);
  if (!ran) return state.SkipWithError("a run of qd2k failed");
  state.SetLabel(job.code);
  state.counters["seconds"] = bench::Median(ours);
  state.counters["threads"] = threads;
  state.counters["baseline_s"] = bench::Median(theirs);
  state.counters["vs_baseline"] = bench::Median(ratios);
}
BENCHMARK(BM_Whole_Process)
    ->ArgNames({"job", "cycles", "threads"})
    ->ArgsProduct({{0, 1}, {1, Long_Cycles}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_Cycle(benchmark::State& state) {
  const std::vector<Job>& jobs = Jobs();
  if (jobs.empty()) return state.SkipWithError("the P 1 pattern could not be simulated");
  const Job& job = jobs[static_cast<std::size_t>(state.range(0))];
  const bool own_model = state.range(0) == 0;
  vdl::threads::Set_Thread_Count(static_cast<int32_t>(state.range(1)));
  const std::string code = job.code + "_cycle";
  if (!bench::Set_Up(Folder(), code, job.control)) return state.SkipWithError("the job could not be set up");
  std::string request = "cycle " + (Folder() / job.data).string();
  if (own_model) request += " " + (Folder() / (code + ".pcr")).string();
  const double peer = bench::Peer_Cycle(Pyobjcryst(), request);
  double seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool ok = bench::Set_Up(Folder(), code, job.control);
    state.ResumeTiming();
    if (!ok) return state.SkipWithError("the job could not be set up");
    seconds += bench::Time_One_Cycle();
    benchmark::DoNotOptimize(qd::Pcr.Chi2_Global);
  }
  vdl::threads::Set_Thread_Count(0);
  const double per_cycle = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.SetLabel(job.code);
  state.counters["cycle_ms"] = per_cycle * 1e3;
  state.counters["reflections"] = qd::Phase_Pat(1, 1).Nrefl_Phase;
  state.counters["parameters"] = qd::Pcr.NREFPAR;
  state.counters["pyobjcryst_ms"] = peer * 1e3;
  state.counters["vs_pyobjcryst"] = peer > 0.0 ? per_cycle / peer : 0.0;
}
BENCHMARK(BM_Cycle)
    ->ArgNames({"job", "threads"})
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (Jobs_Folder != nullptr && *Jobs_Folder != '\0') return bench::Run_With_Peer(argc, argv, Peer);
  return bench::Run_With_Peer(argc, argv, Peer, Folder());
}
