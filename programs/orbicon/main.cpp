// Orbicon, the general crystallography calculator: a console program of
// numbered menus, without arguments.
#include <string>
#include <vector>

#include "orbicon/shell/shell.hpp"
#include "platform/records/run_files.hpp"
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
        check, "orbicon", "usage: orbicon\n  the calculator of numbered menus; it takes no arguments");
  orbicon::shell::Principal_Menu();
  return 0;
}
