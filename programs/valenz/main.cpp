// valenz: distances, bond-valence sums and bond-valence maps of a structure.
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/run_files.hpp"
#include "valenz/run/run.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: valenz [code[.vdf | .cif]]\n"
    "  code  the structure file code.vdf, else code.cif (asked for when not\n"
    "        given); the listing code.bvs and the other results are written\n"
    "        beside it";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 1);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "valenz", Usage);
  return valenz::run::Valenz_Main(args);
}
