// Orbicon, the general crystallography calculator: a console program of
// numbered menus, without arguments.
#include <string>
#include <vector>

#include "orbicon/shell/shell.hpp"
#include "vdl/strings/command_line.hpp"

int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "orbicon",
       .usage = "usage: orbicon\n  the calculator of numbered menus; it takes no arguments",
       .most_arguments = 0,
       .run = [](const std::vector<std::string>&) {
         orbicon::shell::Principal_Menu();
         return 0;
       }});
}
