// laminar: powder patterns, streaks and selected-area patterns of layered
// crystals with stacking faults, from a .lmnr input file.
#include <string>
#include <string_view>
#include <vector>

#include "laminar/run/run.hpp"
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
  // An input file takes nothing after it; a CIF takes the template's two numbers.
  const std::vector<std::string> plain = vdl::strings::Without_End_Of_Options(
      std::vector<std::string>(argv + 1, argv + argc));
  const bool cif = !plain.empty() && vdl::strings::Split_File_Name(plain[0]).extension == ".cif";
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "laminar",
       .usage = Usage,
       .most_arguments = cif ? 3u : 1u,
       .run = [](const std::vector<std::string>& args) -> int { laminar::run::Laminar_Main(args); }});
}
