// thermion: crystal structures solved by simulated annealing against
// combined cost functions.
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/run_files.hpp"
#include "thermion/run/driver.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: thermion [code[.vdf]]\n"
    "  code  the job file code.vdf (asked for when not given); the files it\n"
    "        names (HKL-OBS, PROFILE-OBS, RESTR_FILE) are looked for beside\n"
    "        it, then here, and the listing code.out and the results are\n"
    "        written beside it";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 1);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "thermion", Usage);
  return thermion::run::Thermion_Main(args);
}
