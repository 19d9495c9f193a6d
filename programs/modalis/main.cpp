// modalis: irreducible representations of the group of a propagation
// vector and the basis functions of magnetic or displacive structures.
#include <string>
#include <string_view>
#include <vector>

#include "modalis/analysis/analysis.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: modalis [code[.smb | .vdf]]\n"
    "  code  the input file code.vdf, else code.smb (asked for when not given);\n"
    "        the listing code.bsr and code.qd are written beside it";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 1);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "modalis", Usage);
  return modalis::analysis::Modalis_Main(args);
}
