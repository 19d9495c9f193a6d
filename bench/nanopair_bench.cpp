// Nanopair's G(r) of a 2 x 2 x 2 PbSO4 supercell (X-rays, anisotropic U) to
// 30 angstrom by 0.01, beside the numpy route of the same curve over the
// P1 cell's neighbour list with windowed Gaussians
// (tools/nanopair/time_pair_distribution.py), timed in the same run.
// The model of a refinement with its closed-form Jacobian (PbSO4 to 20
// angstrom, six pattern and phase parameters) beside the same numpy curve
// with a forward-difference Jacobian (the curve seven times).
// Nickel cells of 3^3 face-centred cells written in P 1 (108 atoms, 5886
// pair kinds) and of 4^3 cells in F m -3 m (SUPCEL 4 4 4, 256 atoms), to 20
// angstrom: the calculation with its pair histograms beside the numpy
// curve over the P1 atoms, and the fit of scale, Qdamp, Qbroad and delta1
// from 0.8, 1.2, 1.5 and 0.9 times the values of the curve beside scipy's
// least_squares over the merged distances. "growth" is the exponent of
// our time over the atoms of the P 1 cells of 2^3 and 3^3 cells.
// The whole calculation as a user runs it, nanopair's process beside the
// numpy process and beside the scipy process (cKDTree's pair search), on
// the P 1 cells of 108, 500 and 2048 atoms (the numpy route forms the
// windows of 100000 pairs at a time); "max_dev" is the largest difference
// of the curves over the largest value of the peer's.
// The whole fit of the cell of 108 atoms on eight threads beside the scipy
// process, and beside nanopair on one thread.
// "vs_numpy" and "vs_scipy" are ours divided by the peer's (below 1: faster); 0 without the
// peer or with QS_BENCH_NO_PEER set.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nanopair/fit/model.hpp"
#include "nanopair/fit/refine.hpp"
#include "nanopair/job/job_file.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "python_peer.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "whole_process.hpp"

namespace {

bench::Python_Peer Peer;
bool Peer_Started = false;
const std::filesystem::path Scratch = std::filesystem::temp_directory_path() /
                                      ("qs-nanopair-bench-" + std::to_string(::getpid()));

// The fixture job of PbSO4 with the range to 30 angstrom and the supercell,
// or to 20 angstrom with refinement lines.
std::string Write_Job(bool refined = false) {
  std::filesystem::create_directories(Scratch);
  std::ifstream in(std::string(QS_SOURCE_DIR) + "/programs/nanopair/pdf/tests/data/pbso4_xray.vdf");
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  const std::size_t at = text.find("PDF_RANGE");
  text.replace(
      at, text.find('\n', at) - at,
      refined ? "PDF_RANGE  1.0  0.01  20.0\nGVARY Scalef Qdamp Qbroad" : "PDF_RANGE  1.0  0.01  30.0");
  const std::string code = (Scratch / (refined ? "pbso4_fit" : "pbso4")).string();
  std::ofstream(code + ".vdf") << text << (refined ? "GVARY delta1 delta2 Size\n" : "SUPCEL 2 2 2 N\n");
  return code;
}

double Peer_Seconds(const std::string& question = "pdf") {
  if (std::getenv("QS_BENCH_NO_PEER")) return 0.0;
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/nanopair/time_pair_distribution.py",
                                           "numpy");
  if (!p) return 0.0;
  return std::atof(bench::Ask(*p, question).c_str());
}

void Pair_Distribution(benchmark::State& state) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  nanopair::job::Job_State job;
  std::string message;
  if (!nanopair::job::Read_Pdf_Job_File(Write_Job(), job, message, 99)) {
    state.SkipWithError(message.c_str());
    return;
  }
  std::vector<std::vector<nanopair::pdf::Pair_Kinds>> kinds;
  if (!nanopair::pdf::Set_Pair_Kinds(job, kinds, message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  nanopair::job::PDF_Pattern& p = job.Patterns[0];
  nanopair::job::Allocate_PDF_Pattern(p, 2901);
  for (std::size_t k = 0; k < p.X.size(); ++k) p.X[k] = p.Rmin + static_cast<float>(k) * p.Step;
  nanopair::pdf::Pdf_State pdf;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!nanopair::pdf::Compute_Pair_Distribution(job, 0, p, kinds[0][0], pdf, message)) {
      state.SkipWithError(message.c_str());
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  const double peer = Peer_Seconds();
  state.counters["pairs"] = pdf.Calculated_Gaussians;
  state.counters["numpy_s"] = peer;
  state.counters["vs_numpy"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Pair_Distribution)->Name("BM_Nanopair_PbSO4_222_30A")->Iterations(3)->Unit(benchmark::kMillisecond);

void Model_With_Jacobian(benchmark::State& state) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  nanopair::job::Job_State job;
  std::string message;
  std::vector<std::vector<nanopair::pdf::Pair_Kinds>> kinds;
  vdl::refinement_codes::NonAtomic_List table;
  nanopair::fit::Model model;
  if (!nanopair::job::Read_Pdf_Job_File(Write_Job(true), job, message, 99) ||
      !nanopair::pdf::Set_Pair_Kinds(job, kinds, message) ||
      !nanopair::fit::Set_Refinement_Parameters(job, table, model.np, message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  nanopair::job::PDF_Pattern& p = job.Patterns[0];
  nanopair::job::Allocate_PDF_Pattern(p, 1901);
  for (std::size_t k = 0; k < p.X.size(); ++k) p.X[k] = p.Rmin + static_cast<float>(k) * p.Step;
  model.job = &job;
  model.kinds = &kinds;
  model.table = &table;
  vdl::least_squares::Matrix<float> jac(p.Npts, model.np, 0.0f);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(nanopair::fit::Compute_PDF_Model(model, &jac));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  const double peer = Peer_Seconds("jac " + std::to_string(model.np));
  state.counters["parameters"] = model.np;
  state.counters["numpy_s"] = peer;
  state.counters["vs_numpy"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Model_With_Jacobian)
    ->Name("BM_Nanopair_Model_Jacobian_PbSO4_20A")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The nickel job of n^3 face-centred cells: in P 1 with every atom, or in
// F m -3 m with SUPCEL; with the refinement lines for a fit; from_start:
// the fit's start (scale, Qdamp, Qbroad and delta1 0.8, 1.2, 1.5 and 0.9
// times the values of the curve) on the observed curve of <code>_obs.dat.
std::string Nickel_Job(int n, bool p1, bool fit, bool from_start = false) {
  constexpr double a = 3.52387;
  std::filesystem::create_directories(Scratch);
  std::ostringstream t;
  const std::string code = (Scratch / ("nickel_" + std::to_string(n) + (p1 ? "_p1" : "_fm3m"))).string();
  t << "PATTERN_1 1.0\nJOBTYPE N\nPDF_RANGE 0.5 0.01 20.0\n";
  if (from_start)
    t << "PDFGETFILE " << std::filesystem::path(code).filename().string() << "_obs.dat\nPDFFORMAT free\n"
      << "SCALE_FACTOR 0.8\nDAMP 0.036\nBROAD 0.015\n";
  else
    t << "SCALE_FACTOR 1.0\nDAMP 0.03\nBROAD 0.01\n";
  t << "PHASE_1 1.0\nTITLE nickel\n";
  if (p1) {
    t << "CELL " << a * n << " " << a * n << " " << a * n << " 90 90 90\nSPGR P 1\n";
    const double base[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    int k = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < n; ++l)
          for (const auto& b : base)
            t << "ATOM Ni" << ++k << " Ni " << (i + b[0]) / n << " " << (j + b[1]) / n << " "
              << (l + b[2]) / n << " 0.45\n";
  } else {
    t << "CELL " << a << " " << a << " " << a << " 90 90 90\nSPGR F m -3 m\nATOM Ni Ni 0 0 0 0.45\nSUPCEL "
      << n << " " << n << " " << n << " N\n";
  }
  t << (from_start ? "DELTAS 1.08 0.0\n" : "DELTAS 1.2 0.0\n") << "SPHSIZE 3 60.0\n";
  if (fit) t << "GVARY Scalef Qdamp Qbroad delta1\n";
  const std::string job = code + (from_start ? "_start" : "");
  std::ofstream(job + ".vdf") << t.str();
  return job;
}

struct Nickel {
  nanopair::job::Job_State job;
  std::vector<std::vector<nanopair::pdf::Pair_Kinds>> kinds;
  vdl::refinement_codes::NonAtomic_List table;
  nanopair::fit::Model model;
  std::string message;
};

bool Load_Nickel(Nickel& c, int n, bool p1, bool fit) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  if (!nanopair::job::Read_Pdf_Job_File(Nickel_Job(n, p1, fit), c.job, c.message, 99) ||
      !nanopair::pdf::Set_Pair_Kinds(c.job, c.kinds, c.message))
    return false;
  nanopair::job::PDF_Pattern& p = c.job.Patterns[0];
  nanopair::job::Allocate_PDF_Pattern(p, 1951);
  for (std::size_t k = 0; k < p.X.size(); ++k) p.X[k] = p.Rmin + static_cast<float>(k) * p.Step;
  c.job.Phases[0].Pair_File_On = true;
  if (!fit) return true;
  if (!nanopair::fit::Set_Refinement_Parameters(c.job, c.table, c.model.np, c.message)) return false;
  c.model.job = &c.job;
  c.model.kinds = &c.kinds;
  c.model.table = &c.table;
  // The observed curve: the model at the job's values, one per cent of its
  // largest value as the deviation of every point.
  nanopair::fit::Compute_PDF_Model(c.model);
  p.Yobs = p.Ycalc;
  float top = 0.0f;
  p.Sum_Abs_Y = 0.0f;
  for (const float g : p.Yobs) top = std::max(top, std::fabs(g)), p.Sum_Abs_Y += std::fabs(g);
  p.Sigma.assign(p.Yobs.size(), 0.01f * top);
  return true;
}

// Seconds of one calculation of the nickel cell.
double Nickel_Calc_Seconds(Nickel& c) {
  nanopair::pdf::Pdf_State pdf;
  const auto start = std::chrono::steady_clock::now();
  if (!nanopair::pdf::Compute_Pair_Distribution(c.job, 0, c.job.Patterns[0], c.kinds[0][0], pdf, c.message))
    return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of one fit of the nickel cell from its perturbed start.
double Nickel_Fit_Seconds(Nickel& c) {
  auto& values = vdl::refinement_codes::Refinable_Parameters.Value;
  const std::vector<float> truth(values.begin(), values.begin() + c.model.np);
  const float factors[4] = {0.8f, 1.2f, 1.5f, 0.9f};
  for (int32_t k = 0; k < c.model.np && k < 4; ++k)
    values[static_cast<std::size_t>(k)] = truth[static_cast<std::size_t>(k)] * factors[k];
  nanopair::fit::Best_Chi2 = 1.0e35f;
  nanopair::fit::Fit_Result result;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = nanopair::fit::Refine_PDF(c.model, c.table, 200, 1.0e-6f, result, c.message);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int32_t k = 0; k < c.model.np; ++k)
    values[static_cast<std::size_t>(k)] = truth[static_cast<std::size_t>(k)];
  return ok ? seconds : -1.0;
}

// state.range(0): cells per edge; range(1): 1 for P 1, 0 for F m -3 m;
// range(2): 1 for the fit.
void Nickel_Cell(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool p1 = state.range(1) != 0, fit = state.range(2) != 0;
  Nickel c;
  if (!Load_Nickel(c, n, p1, fit)) {
    state.SkipWithError(c.message.c_str());
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const double t = fit ? Nickel_Fit_Seconds(c) : Nickel_Calc_Seconds(c);
    if (t < 0.0) {
      state.SkipWithError(c.message.c_str());
      return;
    }
    seconds += t;
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  if (p1 && n > 2) {
    Nickel small;
    if (Load_Nickel(small, 2, true, fit)) {
      const double t = fit ? Nickel_Fit_Seconds(small) : Nickel_Calc_Seconds(small);
      const double atoms = 4.0 * n * n * n, fewer = 32.0;
      state.counters["growth"] = t > 0.0 ? std::log(ours / t) / std::log(atoms / fewer) : 0.0;
    }
  }
  const double peer = Peer_Seconds(std::string(fit ? "fit" : "calc") + " nickel " + std::to_string(n));
  state.counters["atoms"] = static_cast<double>(c.job.Phases[0].Generated_Atoms.Atoms.size());
  state.counters["numpy_s"] = peer;
  state.counters["vs_numpy"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Nickel_Cell)
    ->Name("BM_Nanopair_Nickel_Calc_P1_108")
    ->Args({3, 1, 0})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Nickel_Cell)
    ->Name("BM_Nanopair_Nickel_Calc_Fm3m_256")
    ->Args({4, 0, 0})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Nickel_Cell)
    ->Name("BM_Nanopair_Nickel_Fit_P1_108")
    ->Args({3, 1, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Nickel_Cell)
    ->Name("BM_Nanopair_Nickel_Fit_Fm3m_256")
    ->Args({4, 0, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The curve of a profile file: its last column, after the legends.
std::vector<double> Profile_Curve(const std::string& file) {
  std::ifstream in(file);
  std::vector<double> out;
  bool data = false;
  for (std::string line; std::getline(in, line);) {
    if (!data) {
      data = line.rfind("Legend_Y", 0) == 0;
      continue;
    }
    std::istringstream words(line);
    double r = 0, obs = 0, sigma = 0, calc = 0;
    if (words >> r >> obs >> sigma >> calc) out.push_back(calc);
  }
  return out;
}

// The largest difference of our profile's curve from numpy's (r and G by
// line) over numpy's largest value; -1 when they do not pair up.
double Largest_Deviation(const std::string& profile, const std::string& numpy) {
  const std::vector<double> ours = Profile_Curve(profile);
  std::ifstream in(numpy);
  std::vector<double> peer;
  for (double r = 0, g = 0; in >> r >> g;) peer.push_back(g);
  if (ours.empty() || ours.size() != peer.size()) return -1.0;
  double top = 0.0, worst = 0.0;
  for (std::size_t k = 0; k < peer.size(); ++k) {
    top = std::max(top, std::fabs(peer[k]));
    worst = std::max(worst, std::fabs(ours[k] - peer[k]));
  }
  return top > 0.0 ? worst / top : -1.0;
}

// The whole job as a user runs it: "nanopair <job> calc" on the nickel
// cell of n^3 face-centred cells in P 1 (its listing, pairs file and
// profile written) beside the whole numpy process writing the same curve
// (time_pair_distribution.py --whole) and the whole scipy process a user
// would write (time_pair_search_scipy.py --whole: cKDTree pair search,
// distances counted by numpy.bincount), run in turn range(1) times each;
// "vs_numpy" and "vs_scipy" are the ratios of the medians, "max_dev" and
// "max_dev_scipy" the largest differences of the curves.
void Whole_Calculation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int runs = static_cast<int>(state.range(1));
  const std::string job = Nickel_Job(n, true, false);
  const std::string tools = std::string(QS_SOURCE_DIR) + "/tools/nanopair/";
  const bool peer_wanted = !std::getenv("QS_BENCH_NO_PEER");
  std::vector<double> ours, peer, scipy;
  for (auto _ : state) {
    for (int run = 0; run < runs; ++run) {
      const double t = bench::Process_Seconds({QS_NANOPAIR_PATH, job, "calc"});
      if (t < 0.0) {
        state.SkipWithError("nanopair failed");
        return;
      }
      ours.push_back(t);
      if (!peer_wanted) continue;
      peer.push_back(bench::Process_Seconds({"/usr/bin/python3", tools + "time_pair_distribution.py",
                                             "--whole", "nickel", std::to_string(n), job + "_numpy.txt"}));
      scipy.push_back(bench::Process_Seconds({"/usr/bin/python3", tools + "time_pair_search_scipy.py",
                                              "--whole", "nickel", std::to_string(n), job + "_scipy.txt"}));
    }
  }
  const double a = bench::Median(ours), b = bench::Median(peer), c = bench::Median(scipy);
  state.counters["atoms"] = 4.0 * n * n * n;
  state.counters["ours_s"] = a;
  state.counters["numpy_s"] = b;
  state.counters["vs_numpy"] = b > 0.0 ? a / b : 0.0;
  state.counters["scipy_s"] = c;
  state.counters["vs_scipy"] = c > 0.0 ? a / c : 0.0;
  if (peer_wanted) {
    state.counters["max_dev"] = Largest_Deviation(job + ".prf", job + "_numpy.txt");
    state.counters["max_dev_scipy"] = Largest_Deviation(job + ".prf", job + "_scipy.txt");
  }
}

BENCHMARK(Whole_Calculation)
    ->Name("BM_Nanopair_Whole_Calc_P1_108")
    ->Args({3, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Whole_Calculation)
    ->Name("BM_Nanopair_Whole_Calc_P1_500")
    ->Args({5, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Whole_Calculation)
    ->Name("BM_Nanopair_Whole_Calc_P1_2048")
    ->Args({8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The whole fit as a user runs it: "nanopair <job>" refining scale,
// Qdamp, Qbroad and delta1 of the nickel cell of n^3 face-centred cells in
// P 1 from their start (its listing, profile and refined job written), on
// the observed curve of the model at the values of the curve (one per cent
// of its largest value the deviation of every point), beside the whole
// scipy process of the same fit (time_pair_distribution.py --whole-fit),
// nanopair on eight threads beside nanopair on one; run in turn five times
// each. "vs_numpy" is the ratio of the medians (eight threads over scipy),
// "speedup" that of one thread over eight.
void Whole_Fit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Nickel truth;
  if (!Load_Nickel(truth, n, true, true)) {
    state.SkipWithError(truth.message.c_str());
    return;
  }
  const std::string code = Nickel_Job(n, true, true);
  {
    const nanopair::job::PDF_Pattern& p = truth.job.Patterns[0];
    std::ofstream obs(code + "_obs.dat");
    obs.precision(9);
    for (std::size_t k = 0; k < p.X.size(); ++k)
      obs << p.X[k] << " " << p.Yobs[k] << " " << p.Sigma[k] << "\n";
  }
  const std::string job = Nickel_Job(n, true, true, true);
  const std::string script = std::string(QS_SOURCE_DIR) + "/tools/nanopair/time_pair_distribution.py";
  const bool peer_wanted = !std::getenv("QS_BENCH_NO_PEER");
  std::vector<double> ours, one, peer;
  for (auto _ : state) {
    for (int run = 0; run < 5; ++run) {
      const double t = bench::Process_Seconds({QS_NANOPAIR_PATH, job}, 8);
      const double t1 = bench::Process_Seconds({QS_NANOPAIR_PATH, job}, 1);
      if (t < 0.0 || t1 < 0.0) {
        state.SkipWithError("nanopair failed");
        return;
      }
      ours.push_back(t);
      one.push_back(t1);
      if (peer_wanted)
        peer.push_back(bench::Process_Seconds(
            {"/usr/bin/python3", script, "--whole-fit", "nickel", std::to_string(n), job + "_scipy.txt"}));
    }
  }
  const double a = bench::Median(ours), a1 = bench::Median(one), b = bench::Median(peer);
  state.counters["ours_s"] = a;
  state.counters["one_thread_s"] = a1;
  state.counters["speedup"] = a > 0.0 ? a1 / a : 0.0;
  state.counters["numpy_s"] = b;
  state.counters["vs_numpy"] = b > 0.0 ? a / b : 0.0;
}

BENCHMARK(Whole_Fit)
    ->Name("BM_Nanopair_Whole_Fit_P1_108")
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch); }
