// importa: crystal structures into a new control file.
#include <string_view>

#include "importa/convert/convert.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: importa file.cif | file.buf [irf_type [irf_file]]\n"
    "  file      a CIF, or a .buf file listing CIFs\n"
    "  irf_type  the resolution-file type of the new control file\n"
    "  irf_file  the resolution file";

}  // namespace

// The limit of 3 matches the operands that Usage lists (file, irf_type, irf_file), so a new
// operand changes both; Importa_Main takes its arguments without the program name and returns the
// exit status.
int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "importa", .usage = Usage, .most_arguments = 3, .run = importa::convert::Importa_Main});
}
