// grupolin: the space-group calculator. It takes no arguments besides the
// kit's view options.
#include <string>
#include <vector>

#include "grupolin/gui/gui.hpp"

int main(int argc, char** argv) {
  return grupolin::gui::Run(grupolin::gui::Parse_Arguments(std::vector<std::string>(argv + 1, argv + argc)));
}
