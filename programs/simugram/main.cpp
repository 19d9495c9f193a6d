// simugram: the windowed powder-pattern calculator.
#include "platform/kit/qt/program.hpp"
#include "simugram/gui/gui.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(simugram::gui::Windowed_Program, argc, argv);
}
