// densyn: the console map calculator.
#include <string>
#include <string_view>
#include <vector>

#include "maps/calculator/calculator.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: densyn [input [output]]\n"
    "  input   the Fourier control file (asked for when not given); the files\n"
    "          it names are looked for beside it, then here, and the map,\n"
    "          peaks and exports are written beside it\n"
    "  output  the listing (default: the input's code with .fout)";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 2);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "densyn", Usage);
  return maps::calculator::Densyn_Main(args);
}
