// The restraint file of a refinement on any text, for a phase of PbSO4
// whose coordinates are all refined: a reading either fails with a message
// naming the file and line, or keeps restraints of known atoms and
// operators whose residuals and derivative rows are finite numbers, one
// row each.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "nanopair/fit/restraints.hpp"
#include "nanopair/job/job_file.hpp"
#include "quiet_sink.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace {

// The job, read once.
nanopair::job::Job_State& Job() {
  // Built on the first call and kept for the process, so later inputs work on the same job and
  // must set again whatever they change in it.
  static nanopair::job::Job_State job =
      [] {
        const auto dir = std::filesystem::path("qs_fuzz_restraints");
        std::filesystem::create_directories(dir);
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the reader opens it.
        std::ofstream(dir / "job.vdf")
            << "PATTERN_1 1.0\nJOBTYPE X\nPHASE_1 1.0\nCELL 8.482 5.398 6.959 90 90 90\n"
               "SPGR P n m a\nATOM Pb Pb 0.1879 0.25 0.1671 1.4\n"
               "ATOM S S 0.0654 0.25 0.6845 0.7\nATOM O3 O 0.0812 0.0271 0.8086 1.4\n";
        nanopair::job::Job_State j;
        std::string message;
        // A failure here comes from the fixed job text and not from the fuzzed input, so the run
        // cannot go on.
        if (!nanopair::job::Read_Pdf_Job_File((dir / "job").string(), j, message, 99)) std::abort();
        std::filesystem::remove_all(dir);
        for (auto& a : j.Phases[0].Atoms.Atoms)
          for (std::size_t m = 0; m < 3; ++m) {
            // Every atom gets the same codes 1, 2 and 3 for x, y and z, so the phase has just
            // three parameters, the three columns of the Jacobian below.
            a.Coords_Code[m] = static_cast<int32_t>(m + 1);
            a.Coords_Multiplier[m] = 1.0f;
          }
        return j;
      }();
  return job;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Set before Job(), whose first call reads a job file and may send messages.
  vdl::messages::Set_Message_Sink(fuzz::Quiet_Sink);
  fuzz::Input in{data, size};
  nanopair::job::Job_State& job = Job();
  nanopair::job::PDF_Phase& ph = job.Phases[0];
  const std::uint8_t flags = in.Byte();
  // Both flags are written on every run because the job outlives the input; when one is set, the
  // list of its kind must come back empty.
  ph.NoRest_Dist = (flags & 1u) != 0;
  ph.NoRest_Angl = (flags & 2u) != 0;
  ph.Restraints_On = true;
  ph.Restraint_File = "job.rst";
  ph.Restraint_Lines = vdl::structure_io::Text_To_File_Lines(in.Rest());
  std::vector<nanopair::fit::Phase_Restraints> restraints;
  std::string message;
  if (!nanopair::fit::Read_Restraints(job, restraints, message)) {
    FUZZ_CHECK(message.find("of the restraint file job.rst") != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(restraints.size() == 1);
  const auto& r = restraints[0];
  FUZZ_CHECK(!ph.NoRest_Dist || r.Distances.empty());
  FUZZ_CHECK(!ph.NoRest_Angl || r.Angles.empty());
  const int32_t rows = nanopair::fit::Restraint_Rows(restraints);
  FUZZ_CHECK(rows == static_cast<int32_t>(r.Distances.size() + r.Angles.size()));
  // No rows leave nothing to evaluate, and the upper limit bounds the time and memory one input
  // can take.
  if (rows == 0 || rows > 2000) return 0;
  std::vector<float> fvec(static_cast<std::size_t>(rows), NAN);
  const float cost = nanopair::fit::Restraint_Residuals(job, restraints, fvec);
  // A cost that is NaN fails this comparison too.
  FUZZ_CHECK(cost >= 0.0f);
  for (const auto& d : restraints[0].Distances) FUZZ_CHECK(std::isfinite(d.Calc) && d.Calc >= 0.0f);
  for (const auto& a : restraints[0].Angles) FUZZ_CHECK(a.Calc >= 0.0f && a.Calc <= 180.0f);
  // Filled with NaN so that an entry the Jacobian never writes shows up in the check below.
  vdl::least_squares::Matrix<float> jac(rows, 3, NAN);
  nanopair::fit::Restraint_Jacobian(job, restraints, jac, 0);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t c = 0; c < 3; ++c) FUZZ_CHECK(!std::isnan(jac(i, c)));
  return 0;
}
