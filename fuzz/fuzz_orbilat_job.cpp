// The job reader on a job and one side file written to a scratch folder:
// the first byte picks which side file the rest of the input is (the job
// names them all). A reading either fails with a message or leaves a job
// with a positive d_min, its box from it, and lists whose lengths agree.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "orbilat/job/job.hpp"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path d = [] {
    auto p = std::filesystem::path("qs_fuzz_orbilat");
    std::filesystem::create_directories(p);
    return p;
  }();
  return d;
}

const char* const Names[] = {"job.vdf", "obs.hkl", "spots.txt", "ang.txt", "planes.eld"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  const std::string geometry = std::to_string(static_cast<int>(pick / 5 % 8) - 1);
  const std::string rest = in.Rest();
  const std::string job_text = pick % 5 == 0
                                   ? rest
                                   : "Cell 5 6 7 90 95 90\nSpgr P 21/c\nAtom Fe FE 0.1 0.2 0.3 0.5\n"
                                     "DIFGEOM " +
                                         geometry +
                                         "\nHKLFIL obs.hkl\nREFFIL spots.txt\n"
                                         "ANGFIL ang.txt\nELDFIL planes.eld\nD_MIN 2\n";
  for (const char* n : Names) std::filesystem::remove(Folder() / n);
  std::ofstream(Folder() / "job.vdf") << job_text;
  if (pick % 5 != 0) std::ofstream(Folder() / Names[pick % 5]) << rest;

  static orbilat::job::Job_Data job;
  job = orbilat::job::Job_Data{};
  orbilat::job::Set_Error_Sink([](std::string_view) {});
  job.input_file = (Folder() / "job.vdf").string();
  orbilat::job::Read_Job_File(job);
  if (job.input_error) {
    FUZZ_CHECK(!job.error_text.empty());
    return 0;
  }
  FUZZ_CHECK(job.d_min > 0.0f);
  FUZZ_CHECK(job.limits[3] == 1.0f / job.d_min);
  FUZZ_CHECK(job.reflections.Num_Refl >= 0 &&
             static_cast<std::size_t>(job.reflections.Num_Refl) <= job.reflections.Refl.size());
  FUZZ_CHECK(job.n_cells >= 0 && job.n_cells <= 3);
  FUZZ_CHECK(job.n_planes >= 0 && job.n_planes <= orbilat::job::Max_Planes);
  return 0;
}
