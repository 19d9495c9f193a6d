// sigilor: the magnetic space groups of the database, by number or symbol.
#include <string>
#include <vector>

#include "platform/records/run_files.hpp"
#include "sigilor/menu/menu.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {}, 0);
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(
        check, "sigilor",
        "usage: sigilor\n  the magnetic space groups of the database, by number or "
        "symbol, from its menu; it takes no arguments");
  return sigilor::menu::Sigilor_Main();
}
