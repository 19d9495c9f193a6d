// wavefind: the propagation vector of a superstructure from its satellites.
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/run_files.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"
#include "wavefind/search/search.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: wavefind [file[.sat]]\n"
    "  file  the satellites file (asked for when not given); the result\n"
    "        file file.kup is written beside it";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 1);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "wavefind", Usage);
  return wavefind::search::Wavefind_Main(args);
}
