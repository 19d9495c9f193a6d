// absentia: proposes the space groups compatible with the systematic
// absences of a reflection list. Argument 1, optional, is its keyword file.
#include <string>
#include <vector>

#include "absentia/gui/gui.hpp"

int main(int argc, char** argv) {
  return absentia::gui::Run(absentia::gui::Parse_Arguments(std::vector<std::string>(argv + 1, argv + argc)));
}
