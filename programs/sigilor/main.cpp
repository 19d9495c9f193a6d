// sigilor: the magnetic space groups of the database, by number or symbol.
#include <string>
#include <vector>

#include "sigilor/menu/menu.hpp"
#include "vdl/strings/command_line.hpp"

int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "sigilor",
       .usage = "usage: sigilor\n  the magnetic space groups of the database, by "
                "number or symbol, from its menu; it takes no arguments",
       .most_arguments = 0,
       .run = [](const std::vector<std::string>&) { return sigilor::menu::Sigilor_Main(); }});
}
