// densyn: the console map calculator.
#include <string_view>

#include "maps/calculator/calculator.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

// Hands the command line, this usage text and Densyn_Main to the shared console runner, whose
// result becomes the exit status.
constexpr std::string_view Usage =
    "usage: densyn [input [output]]\n"
    "  input   the Fourier control file (asked for when not given); the files\n"
    "          it names are looked for beside it, then here, and the map,\n"
    "          peaks and exports are written beside it\n"
    "  output  the listing (default: the input's code with .fout)";

}  // namespace

int main(int argc, char** argv) {
  // With most_arguments at 2, "densyn a b c" is refused with status 2.
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "densyn", .usage = Usage, .most_arguments = 2, .run = maps::calculator::Densyn_Main});
}
