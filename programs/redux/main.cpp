// redux: single-crystal data reduction.
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/run_files.hpp"
#include "redux/reduction/run.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: redux [code[.red]]\n"
    "  code  the control file code.red (without it the run asks its\n"
    "        questions); its data file is looked for beside it, then here,\n"
    "        and the output files are written beside it";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 1);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "redux", Usage);
  return redux::reduction::Redux_Main(args);
}
