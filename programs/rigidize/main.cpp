// rigidize: molecules into rigid-body blocks of a control file.
#include <string_view>

#include "rigidize/convert/convert.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

// The options test expects the answer to --help to contain the opening words, "usage: rigidize".
constexpr std::string_view Usage =
    "usage: rigidize [input[.vdf] [output[.tpcr]]]\n"
    "  input   the molecules (asked for when not given)\n"
    "  output  the control file written (default: the input's name with .tpcr,\n"
    "          beside it)";

}  // namespace

// With most_arguments at 2, a third argument is answered with status 2, as the options test
// checks.
int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "rigidize", .usage = Usage, .most_arguments = 2, .run = rigidize::convert::Rigidize_Main});
}
