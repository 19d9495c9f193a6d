// Cost evaluations per second of the annealing: one move of a coordinate
// (as a search moves one parameter at a time; the second argument 5 moves
// the x of every atom, so that nothing of the last cost can be used again)
// and the cost of the moved PbSO4 structure (Pnma, five atoms, neutrons of
// 0.8 A) against its unique reflections to d = 1 A (186) and 0.6 A, after
// the control file has been read, the run set up and the tables of the
// phase prepared in a scratch directory. The benchmark writes the job
// itself.
//
// The same moves are timed on the cost procedure of thermion (its total
// cost of the term C0 on the same reflections, the model read from a VDF
// job with the eleven free coordinates refined): one coordinate moved (the
// single-atom update) and every atom's x moved (a full evaluation).
//
// Beside them, in the same run, tools/global_search/cost_bench_peer.py times
// the same move and agreement of python3-pyobjcryst's single-crystal data
// (the calculated intensities, then its R factor) and of python3-cctbx's
// direct structure factors. The counters "vs_pyobjcryst" and "vs_cctbx" are
// ours per evaluation divided by the peer's (below 1: faster); without a
// peer they are 0.
//
// The cost of a magnetic phase: the antiferromagnet of
// examples/afm_domains_sxtal (one crystal and magnetic phase, its nuclear
// and magnetic parts formed in one pass over its magnetic group, two
// domains) against its reflections to the sin(theta)/lambda of the
// argument (tenths of 1/A), the moment of the iron atoms moved each time.
// No peer forms this cost: each move is timed on one thread and on every
// thread of the pool in turn, and the counter "all_vs_one" is the time on
// all of them divided by the time on one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "qd/global_search/anneal_cost.hpp"
#include "qd/global_search/anneal_tables.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "sxtal_job.hpp"
#include "thermion/run/costs.hpp"
#include "thermion/run/observations.hpp"
#include "thermion/run/total_cost.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/reset.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/structure_factors/tables.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/threads/pool.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double A = 8.482, B = 5.398, C = 6.959;

bench::Python_Peer Peer;
bool Peer_Started = false;

fs::path Scratch() {
  static const fs::path dir = fs::temp_directory_path() / ("qs-anneal-bench-" + std::to_string(::getpid()));
  return dir;
}

// The control file (a single-crystal job on the reflection file of the
// phase) and the intensity file of the unique reflections of Pnma to d_min.
void Write_Job(double d_min) {
  fs::create_directories(Scratch());
  struct Site {
    const char* label;
    const char* type;
    double x, y, z, b, occ;
  } const sites[] = {{"Pb", "PB", 0.1879, 0.25, 0.1671, 1.4, 0.5},
                     {"S", "S", 0.0653, 0.25, 0.6843, 0.4, 0.5},
                     {"O1", "O", 0.9081, 0.25, 0.5954, 1.5, 0.5},
                     {"O2", "O", 0.1935, 0.25, 0.5432, 1.5, 0.5},
                     {"O3", "O", 0.0811, 0.0272, 0.8086, 1.2, 1.0}};
  std::ostringstream atoms;
  char line[200];
  for (const Site& s : sites) {
    std::snprintf(line, sizeof line, "%-6s %-6s %8.5f %8.5f %8.5f %8.5f %9.5f   0   0   0    0\n", s.label,
                  s.type, s.x, s.y, s.z, s.b, s.occ);
    atoms << line << "                  0.00     0.00     0.00     0.00      0.00\n";
  }
  std::ofstream(Scratch() / "bench.pcr")
      << bench::Sxtal_Pcr("PbSO4 neutron single-crystal intensities", 1, "PbSO4", 5, "P n m a", atoms.str(),
                          {A, B, C, 90.0, 90.0, 90.0});
  std::ofstream in(Scratch() / "bench.int");
  in << bench::Sxtal_Int_Head("PbSO4 to d_min");
  std::ofstream hkl(Scratch() / "bench.hkl");
  std::ofstream vdf(Scratch() / "bench.vdf");
  vdf << "Title  PbSO4\nCell  8.482 5.398 6.959 90 90 90\nSpGR  P n m a\n";
  for (const Site& s : sites) {
    std::snprintf(line, sizeof line, "Atom %-4s %-4s %8.5f %8.5f %8.5f %8.5f %9.5f\n", s.label,
                  std::string(s.type) == "PB" ? "Pb" : s.type, s.x, s.y, s.z, s.b, s.occ);
    vdf << line;
  }
  vdf << "vary xyz Pb 0 1 0.1 1 S 0 1 0.1 1 O1 0 1 0.1 1 O2 0 1 0.1 1 O3 0 1 0.1 1\n"
      << "Optimize  F2obs-F2cal  1.0\n";
  const int hmax = static_cast<int>(A / d_min), kmax = static_cast<int>(B / d_min),
            lmax = static_cast<int>(C / d_min);
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= kmax; ++k)
      for (int l = 0; l <= lmax; ++l) {
        if ((h == 0 && k == 0 && l == 0) ||
            h * h / (A * A) + k * k / (B * B) + l * l / (C * C) > 1.0 / (d_min * d_min))
          continue;
        if ((h == 0 && (k + l) % 2 != 0) || (l == 0 && h % 2 != 0) || (h == 0 && l == 0 && k % 2 != 0) ||
            (k == 0 && l == 0 && h % 2 != 0))
          continue;  // the n glide, the a glide and the screw axes
        in << bench::Sxtal_Int_Record(h, k, l, 100.0, 2.0);
        hkl << h << " " << k << " " << l << " 100.0 2.0\n";
      }
}

// The peers' seconds per evaluation of the move (0 without a peer).
void Peer_Seconds(int32_t moved, double& py, double& cc) {
  py = cc = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/global_search/cost_bench_peer.py",
                                               "pyobjcryst and cctbx"))
    std::istringstream(bench::Ask(*p, (Scratch() / "bench.pcr").string() + " " +
                                          (Scratch() / "bench.int").string() + " " +
                                          std::to_string(moved))) >>
        py >> cc;
}

void Peer_Counters(benchmark::State& state, double per_eval, double py, double cc) {
  state.counters["evals_per_s"] = per_eval > 0.0 ? 1.0 / per_eval : 0.0;
  state.counters["pyobjcryst_per_s"] = py > 0.0 ? 1.0 / py : 0.0;
  state.counters["cctbx_per_s"] = cc > 0.0 ? 1.0 / cc : 0.0;
  state.counters["vs_pyobjcryst"] = py > 0.0 ? per_eval / py : 0.0;
  state.counters["vs_cctbx"] = cc > 0.0 ? per_eval / cc : 0.0;
}

// The phase's reflections at the top of the arrays, the scale following
// the observations, as a search sets them, and the tables of the phase.
struct Cost_Range {
  int32_t nref = 0, first = 0, last = 0;
  float sum_obs = 0.0f;
};
Cost_Range Ready_Cost() {
  Cost_Range r;
  r.nref = qd::Phase_Pat(1, 1).Nrefl_Phase;
  r.last = qd::Dim.MaxREFLX;
  r.first = r.last - r.nref + 1;
  qd::Pcr.Nscalef = 1;
  for (int32_t ir = r.first; ir <= r.last; ++ir)
    if (qd::Arr.FOBS(ir, 1) > 0.0f) r.sum_obs += qd::Arr.FOBS(ir, 1);
  qd::global_search::Prepare_SA_Tables(1, 1, 0, r.first, r.last);
  return r;
}

void BM_Anneal_Cost(benchmark::State& state) {
  const double d_min = static_cast<double>(state.range(0)) / 10.0;
  const auto moved = static_cast<int32_t>(std::min<int64_t>(state.range(1), 5));
  Write_Job(d_min);
  fs::current_path(Scratch());
  if (!bench::Set_Up_Job("bench")) {
    state.SkipWithError("the PbSO4 job could not be set up");
    return;
  }
  double py = 0.0, cc = 0.0;
  Peer_Seconds(moved, py, cc);

  const Cost_Range r = Ready_Cost();
  const int32_t nref = r.nref, first = r.first, last = r.last;
  const float sum_obs = r.sum_obs;

  float x0[5] = {};
  for (int32_t a = 1; a <= moved; ++a) x0[a - 1] = qd::Atom_Value(a, 1);
  float cost = 0.0f;
  int m = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const float step = 0.001f * static_cast<float>(m++ % 7);
    for (int32_t a = 1; a <= moved; ++a) qd::Atom_Value(a, 1) = x0[a - 1] + step;
    qd::global_search::Calc_SA_Cost(1, 1, 0, last, first, sum_obs, cost);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(cost);
  }
  const double per_eval = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["reflections"] = nref;
  state.counters["moved_atoms"] = moved;
  Peer_Counters(state, per_eval, py, cc);
}
BENCHMARK(BM_Anneal_Cost)->Args({10, 1})->Args({6, 1})->Args({6, 5})->Unit(benchmark::kMicrosecond);

// The example's control file and an intensity file of its reflections h,
// k, l >= 0 to stl_max.
void Write_Magnetic_Job(double stl_max) {
  fs::create_directories(Scratch());
  std::ifstream model(fs::path(QS_SOURCE_DIR) / "programs/qd2k/tests/data/afm_domains_model.pcr",
                      std::ios::binary);
  std::ofstream(Scratch() / "magnetic.pcr", std::ios::binary) << model.rdbuf();
  std::ofstream in(Scratch() / "magnetic.int");
  in << bench::Sxtal_Int_Head("Fe-O antiferromagnet");
  constexpr double a = 4.2, c = 6.1;
  const int hmax = static_cast<int>(2.0 * a * stl_max), lmax = static_cast<int>(2.0 * c * stl_max);
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= hmax; ++k)
      for (int l = 0; l <= lmax; ++l) {
        const double stl2 = (h * h + k * k) / (4.0 * a * a) + l * l / (4.0 * c * c);
        if (stl2 > 0.0 && stl2 <= stl_max * stl_max) in << bench::Sxtal_Int_Record(h, k, l, 100.0, 2.0);
      }
}

void BM_Anneal_Cost_Magnetic(benchmark::State& state) {
  Write_Magnetic_Job(static_cast<double>(state.range(0)) / 10.0);
  fs::current_path(Scratch());
  if (!bench::Set_Up_Job("magnetic") || std::abs(qd::Phase(1).Jbt) != 10) {
    state.SkipWithError("the magnetic job could not be set up");
    return;
  }
  const Cost_Range r = Ready_Cost();
  const int32_t nref = r.nref, first = r.first, last = r.last;
  const float sum_obs = r.sum_obs;

  const float m0 = qd::Atom_Value(1, qd::At_Rx);
  float cost = 0.0f;
  int m = 0;
  double one = 0.0, all = 0.0;
  for (auto _ : state) {
    const float moment = m0 + 0.01f * static_cast<float>(m++ % 7);
    qd::Atom_Value(1, qd::At_Rx) = moment;
    qd::Atom_Value(2, qd::At_Rx) = -moment;
    for (const int32_t threads : {1, 0}) {
      vdl::threads::Set_Thread_Count(threads);
      const auto start = std::chrono::steady_clock::now();
      qd::global_search::Calc_SA_Cost(1, 1, 0, last, first, sum_obs, cost);
      (threads == 1 ? one
                    : all) += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      benchmark::DoNotOptimize(cost);
    }
  }
  vdl::threads::Set_Thread_Count(0);
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["reflections"] = nref;
  state.counters["threads"] = vdl::threads::Thread_Count();
  state.counters["one_thread_evals_per_s"] = one > 0.0 ? n / one : 0.0;
  state.counters["all_threads_evals_per_s"] = all > 0.0 ? n / all : 0.0;
  state.counters["all_vs_one"] = one > 0.0 ? all / one : 0.0;
}
BENCHMARK(BM_Anneal_Cost_Magnetic)->Arg(6)->Arg(14)->Unit(benchmark::kMicrosecond);

void BM_Thermion_Total_Cost(benchmark::State& state) {
  namespace th = thermion::run;
  namespace rc = vdl::refinement_codes;
  const double d_min = static_cast<double>(state.range(0)) / 10.0;
  const auto moved = static_cast<int32_t>(std::min<int64_t>(state.range(1), 5));
  Write_Job(d_min);
  fs::current_path(Scratch());
  vdl::structure_io::File_Lines lines;
  vdl::structure_io::Read_Crystal_Structure("bench.vdf", th::Job.Cell, th::Job.Group, th::Job.Atoms, "VDF",
                                            std::nullopt, nullptr, &lines);
  rc::Allocate_Refinable_Vectors(11 * th::Job.Atoms.N_Atoms);
  rc::Refinable_Parameters.Count = 0;
  rc::Reset_Refinement_Codes(&th::Job.Atoms);
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, th::Job.Atoms, th::Job.Group);
  th::Readn_Set_CostFunctPars(lines, th::Job.Atoms, th::Job.Group);
  th::Read_Observations("bench.hkl", th::Job.Cell, th::Job.Group, true, th::Observations.Obs_Reflections);
  auto& refl = th::Observations.Obs_Reflections;
  vdl::structure_factors::Setup_Structure_Factor_Tables(refl, th::Job.Atoms, th::Job.Group,
                                                        th::Costs.Radiation, th::Costs.Wave);
  vdl::structure_factors::Calc_List_Structure_Factors(th::Job.Atoms, th::Job.Group, refl, th::Costs.Radiation,
                                                      th::Costs.Wave);
  if (rc::Refinable_Parameters.Count != 11 || refl.Num_Refl == 0) {
    state.SkipWithError("the thermion job could not be set up");
    return;
  }
  double py = 0.0, cc = 0.0;
  Peer_Seconds(moved, py, cc);
  // The parameters of the x of the first atoms.
  const auto& p = rc::Refinable_Parameters;
  std::vector<float> v(p.Value.begin(), p.Value.begin() + p.Count), x0 = v;
  std::vector<std::size_t> xs;
  for (int32_t a = 0; a < moved; ++a)
    for (int32_t k = 0; k < p.Count; ++k)
      if (p.Name[static_cast<std::size_t>(k)] ==
          "X_" + th::Job.Atoms.Atoms[static_cast<std::size_t>(a)].Label)
        xs.push_back(static_cast<std::size_t>(k));
  th::Total_Cost_Ready = false;
  float cost = 0.0f;
  th::Total_Cost(v, cost);
  int m = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Never the previous vector: one changed slot (or moved atoms) each time.
    const int i = m++;
    const float step = 0.001f * static_cast<float>(i % 7 + 1) * (i % 2 == 0 ? 1.0f : -1.0f);
    for (const std::size_t k : xs) v[k] = x0[k] + step;
    th::Total_Cost(v, cost);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(cost);
  }
  const double per_eval = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["reflections"] = refl.Num_Refl;
  state.counters["moved_atoms"] = moved;
  Peer_Counters(state, per_eval, py, cc);
}
BENCHMARK(BM_Thermion_Total_Cost)->Args({10, 1})->Args({10, 5})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch()); }
