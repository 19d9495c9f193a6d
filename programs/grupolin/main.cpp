// grupolin: the space-group calculator. It takes no arguments besides the
// kit's view options.
#include "grupolin/gui/gui.hpp"
#include "platform/kit/qt/program.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(grupolin::gui::Windowed_Program, argc, argv);
}
