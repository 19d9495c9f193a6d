// simugram: the windowed powder-pattern calculator.
#include <string>
#include <vector>

#include "simugram/gui/gui.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return simugram::gui::Main(std::vector<std::string>(argv + 1, argv + argc));
}
