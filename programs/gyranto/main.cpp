// gyranto: the magnetic space-group calculator. It takes no arguments
// besides the kit's view options.
#include <string>
#include <vector>

#include "gyranto/gui/gui.hpp"

int main(int argc, char** argv) {
  return gyranto::gui::Run(gyranto::gui::Parse_Arguments(std::vector<std::string>(argv + 1, argv + argc)));
}
