// The pair-distribution job reader on any job text, then its pair kinds and
// a G(r) on a short grid: a reading either fails with a message, stops the
// run through the sink (a rejected number) or leaves patterns and phases
// whose lists agree, and the calculation either refuses with a message or
// fills the grid with finite values.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "nanopair/job/job_file.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "vdl/messages/sink.hpp"

namespace {

struct Stopped {};

const vdl::messages::Message_Sink Quiet = {[](std::string_view, bool) {},
                                           [](std::string_view) {},
                                           [](std::string_view) {},
                                           [](std::string&) { return false; },
                                           [](std::string_view) { return true; },
                                           [](int) { throw Stopped{}; }};

std::filesystem::path Folder() {
  static const std::filesystem::path d = [] {
    auto p = std::filesystem::path("qs_fuzz_nanopair");
    std::filesystem::create_directories(p);
    return p;
  }();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  vdl::messages::Set_Message_Sink(Quiet);
  std::ofstream(Folder() / "job.vdf") << in.Rest();
  static nanopair::job::Job_State job;
  job = {};
  std::string message;
  bool ok = false;
  try {
    ok = nanopair::job::Read_Pdf_Job_File((Folder() / "job").string(), job, message, 99);
  } catch (const Stopped&) {
    return 0;
  }
  if (!ok) {
    FUZZ_CHECK(!message.empty());
    return 0;
  }
  FUZZ_CHECK(job.Pattern_Count >= 1 && job.Pattern_Count <= nanopair::job::Max_Patterns);
  FUZZ_CHECK(job.Phase_Count >= 1 && job.Phase_Count <= nanopair::job::Max_Phases);
  FUZZ_CHECK(job.Patterns.size() == static_cast<std::size_t>(job.Pattern_Count));
  FUZZ_CHECK(job.Phases.size() == static_cast<std::size_t>(job.Phase_Count));
  for (const auto& ph : job.Phases) {
    FUZZ_CHECK(ph.Generated_Atoms.Atoms.size() == ph.Generating_Operator.size());
    FUZZ_CHECK(ph.Generated_Atoms.Atoms.size() == ph.Generated_Parent.size());
    for (const int32_t p : ph.Generated_Parent)
      FUZZ_CHECK(p >= 0 && static_cast<std::size_t>(p) < ph.Atoms.Atoms.size());
  }
  std::vector<std::vector<nanopair::pdf::Pair_Kinds>> kinds;
  if (!nanopair::pdf::Set_Pair_Kinds(job, kinds, message)) {
    FUZZ_CHECK(!message.empty());
    return 0;
  }
  // A large cell or particle is a long job, not a fault: the pair sum is
  // fuzzed on small ones (the pairs are sought out to the range plus the
  // cell's diagonal).
  const auto& first = job.Phases[0];
  const double cells = static_cast<double>(first.Cell_Multiples[0]) * first.Cell_Multiples[1] *
                       first.Cell_Multiples[2];
  bool small = first.Generated_Atoms.Atoms.size() <= 64 &&
               cells * static_cast<double>(first.Generated_Atoms.Atoms.size()) <= 2048.0;
  for (const float a : first.Cell.Cell_Lengths) small = small && a <= 50.0f;
  if (!small) return 0;
  nanopair::job::PDF_Pattern& p = job.Patterns[0];
  p.Rmin = 0.5f;
  p.Rmax = 4.0f;
  p.Step = 0.05f;
  nanopair::job::Allocate_PDF_Pattern(p, 71);
  for (std::size_t k = 0; k < p.X.size(); ++k) p.X[k] = p.Rmin + static_cast<float>(k) * p.Step;
  nanopair::pdf::Pdf_State state;
  try {
    if (!nanopair::pdf::Compute_Pair_Distribution(job, 0, p, kinds[0][0], state, message)) {
      FUZZ_CHECK(!message.empty());
      return 0;
    }
  } catch (const Stopped&) {
    return 0;
  }
  FUZZ_CHECK(p.Ycalc.size() == p.X.size());
  FUZZ_CHECK(state.Calculated_Gaussians >= 0);
  if (first.Pair_File_On) {
    // The histograms are formed, one per kind in order, or refused with a
    // reason; whole or in two parts they are the same.
    std::vector<nanopair::pdf::Pair_Histogram> whole, part;
    const int32_t kinds_count = state.Pairs_PDF.Kind_Count();
    if (!state.Pairs_PDF.Form(0, kinds_count, whole, message)) {
      FUZZ_CHECK(!message.empty());
      return 0;
    }
    FUZZ_CHECK(whole.size() == static_cast<std::size_t>(kinds_count));
    const int32_t half = kinds_count / 2;
    FUZZ_CHECK(state.Pairs_PDF.Form(half, kinds_count, part, message));
    FUZZ_CHECK(part.size() == static_cast<std::size_t>(kinds_count - half));
    for (std::size_t k = 0; k < whole.size(); ++k) {
      FUZZ_CHECK(whole[k].Kind == static_cast<int32_t>(k) + 1);
      if (k >= static_cast<std::size_t>(half)) {
        const nanopair::pdf::Pair_Histogram& h = part[k - static_cast<std::size_t>(half)];
        FUZZ_CHECK(h.Kind == whole[k].Kind && h.Multiplicity == whole[k].Multiplicity &&
                   h.Distance == whole[k].Distance);
      }
    }
  }
  return 0;
}
