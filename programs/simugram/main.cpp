// simugram: the windowed powder-pattern calculator.
#include <string>
#include <vector>

#include "simugram/gui/gui.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(args, {"--script", "--scripted"});
      check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(
        check, "simugram",
        "usage: simugram [--script FILE | --scripted FILE]\n"
        "  --script FILE    the user's acts played from a script file on the window\n"
        "  --scripted FILE  the same on the scripted view, without a window");
  return simugram::gui::Main(args);
}
