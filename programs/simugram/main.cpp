// simugram: the windowed powder-pattern calculator.
#include <string>
#include <vector>

#include "simugram/gui/gui.hpp"

int main(int argc, char** argv) {
  return simugram::gui::Main(std::vector<std::string>(argv + 1, argv + argc));
}
