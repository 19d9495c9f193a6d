// gyranto: the magnetic space-group calculator. It takes no arguments
// besides the kit's view options.
#include <string>
#include <vector>

#include "gyranto/gui/gui.hpp"
#include "platform/qt/view_options.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "gyranto", "usage: gyranto [view options]");
      refused >= 0)
    return refused;
  return gyranto::gui::Run(gyranto::gui::Parse_Arguments(args));
}
