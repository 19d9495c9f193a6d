// nanopair: pair-distribution functions G(r) of molecules and nanocrystals
// from a VDF job file.
#include <string>
#include <string_view>
#include <vector>

#include "nanopair/run/driver.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: nanopair [job[.vdf] [calc | calcp | new]]\n"
    "  job   the job file job.vdf (asked for when not given); its data files\n"
    "        are looked for beside it, then here, and the outputs are written\n"
    "        beside it\n"
    "  calc  calculate G(r) only, without the refinement the job asks for\n"
    "  calcp calculate only, and write the calculated G(r) to job_cmp_gr.dat\n"
    "  new   write the refined job to a new numbered copy job000.vdf ...";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args); check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "nanopair", Usage);
  return nanopair::run::Nanopair_Main(args);
}
