// modalis: irreducible representations of the group of a propagation
// vector and the basis functions of magnetic or displacive structures.
#include <string_view>

#include "modalis/analysis/analysis.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: modalis [code[.smb | .vdf]]\n"
    "  code  the input file code.vdf, else code.smb (asked for when not given);\n"
    "        the listing code.bsr and code.qd are written beside it";

}  // namespace

int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "modalis", .usage = Usage, .most_arguments = 1, .run = modalis::analysis::Modalis_Main});
}
