// gredux: the windowed editor of the control file of redux. Its one
// argument is a control file to open.
#include "gredux/gui/gui.hpp"
#include "platform/kit/qt/program.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(gredux::gui::Windowed_Program, argc, argv);
}
