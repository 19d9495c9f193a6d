// Nanopair's G(r) of a 2 x 2 x 2 PbSO4 supercell (X-rays, anisotropic U) to
// 30 angstrom by 0.01, beside the numpy route of the same curve over the
// P1 cell's neighbour list with windowed Gaussians
// (tools/nanopair/time_pair_distribution.py), timed in the same run.
// The model of a refinement with its closed-form Jacobian (PbSO4 to 20
// angstrom, six pattern and phase parameters) beside the same numpy curve
// with a forward-difference Jacobian (the curve seven times).
// "vs_numpy" is ours divided by the peer's (below 1: faster); 0 without the
// peer or with QS_BENCH_NO_PEER set.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "nanopair/fit/model.hpp"
#include "nanopair/fit/refine.hpp"
#include "nanopair/job/job_file.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "python_peer.hpp"
#include "vdl/messages/sink.hpp"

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

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch); }
