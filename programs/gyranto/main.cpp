// gyranto: the magnetic space-group calculator. It takes no arguments
// besides the kit's view options.
#include <string>
#include <vector>

#include "gyranto/gui/gui.hpp"
#include "platform/kit/qt/view_options.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "gyranto", "usage: gyranto [view options]");
      refused >= 0)
    return refused;
  return gyranto::gui::Run(gyranto::gui::Parse_Arguments(args));
}
