// valenz: distances, bond-valence sums and bond-valence maps of a structure.
#include <string_view>

#include "valenz/run/run.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

// Hands the command line to the shared console runner with the usage text, a limit of one argument
// and Valenz_Main as the work; the runner's result becomes the exit status.
constexpr std::string_view Usage =
    "usage: valenz [code[.vdf | .cif]]\n"
    "  code  the structure file code.vdf, else code.cif (asked for when not\n"
    "        given); the listing code.bvs and the other results are written\n"
    "        beside it";

}  // namespace

int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv, {.name = "valenz", .usage = Usage, .most_arguments = 1, .run = valenz::run::Valenz_Main});
}
