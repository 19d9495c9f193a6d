// redux: single-crystal data reduction.
#include <string_view>

#include "redux/reduction/run.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

// Passes the command line to the shared console runner with the usage text, a limit of one
// argument and the reduction's entry point; the runner's result is the exit status.
constexpr std::string_view Usage =
    "usage: redux [code[.red]]\n"
    "  code  the control file code.red (without it the run asks its\n"
    "        questions); its data file is looked for beside it, then here,\n"
    "        and the output files are written beside it";

}  // namespace

int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "redux", .usage = Usage, .most_arguments = 1, .run = redux::reduction::Redux_Main});
}
