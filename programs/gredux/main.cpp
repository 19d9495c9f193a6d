// gredux: the windowed editor of the control file of redux. Its one
// argument is a control file to open.
#include <string>
#include <vector>

#include "gredux/gui/gui.hpp"

int main(int argc, char** argv) {
  return gredux::gui::Run(gredux::gui::Parse_Arguments(std::vector<std::string>(argv + 1, argv + argc)));
}
