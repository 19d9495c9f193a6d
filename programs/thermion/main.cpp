// thermion: crystal structures solved by simulated annealing against
// combined cost functions.
#include <string_view>

#include "thermion/run/driver.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: thermion [code[.vdf]]\n"
    "  code  the job file code.vdf (asked for when not given); the files it\n"
    "        names (HKL-OBS, PROFILE-OBS, RESTR_FILE) are looked for beside\n"
    "        it, then here, and the listing code.out and the results are\n"
    "        written beside it";

}  // namespace

int main(int argc, char** argv) {
  // The single argument allowed matches the optional code in Usage, so a new argument needs both
  // changed. Designated initialisers must keep the order in which the struct declares its members.
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "thermion", .usage = Usage, .most_arguments = 1, .run = thermion::run::Thermion_Main});
}
