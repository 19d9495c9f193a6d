// rigidize: molecules into rigid-body blocks of a control file.
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/run_files.hpp"
#include "rigidize/convert/convert.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: rigidize [input[.vdf] [output[.tpcr]]]\n"
    "  input   the molecules (asked for when not given)\n"
    "  output  the control file written (default: the input's name with .tpcr,\n"
    "          beside it)";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args); check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "rigidize", Usage);
  return rigidize::convert::Rigidize_Main(args);
}
