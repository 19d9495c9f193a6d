// laminar: powder patterns, streaks and selected-area patterns of layered
// crystals with stacking faults, from a .lmnr input file.
#include <string>
#include <string_view>
#include <vector>

#include "laminar/run/run.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: laminar [file.lmnr]\n"
    "       laminar file.cif layers thickness\n"
    "  file.lmnr  the structure input file (asked for when not given); the\n"
    "             results are written beside it\n"
    "  file.cif   writes a template input file from a CIF: the number of\n"
    "             layers and the thickness of one layer (a fraction of c)";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // An input file takes nothing after it; a CIF takes the template's two numbers.
  const bool cif = !args.empty() && vdl::strings::Split_File_Name(args[0]).extension == ".cif";
  if (const auto check = vdl::strings::Check_Options(args, {}, cif ? 3 : 1);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "laminar", Usage);
  laminar::run::Laminar_Main(args);
}
