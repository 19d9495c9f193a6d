// importa: crystal structures into a new control file.
#include <string>
#include <string_view>
#include <vector>

#include "importa/convert/convert.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: importa file.cif | file.buf [irf_type [irf_file]]\n"
    "  file      a CIF, or a .buf file listing CIFs\n"
    "  irf_type  the resolution-file type of the new control file\n"
    "  irf_file  the resolution file";

}  // namespace

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 3);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "importa", Usage);
  return importa::convert::Importa_Main(args);
}
