// absentia: proposes the space groups compatible with the systematic
// absences of a reflection list. Argument 1, optional, is its keyword file.
#include "absentia/gui/gui.hpp"
#include "platform/kit/qt/program.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(absentia::gui::Windowed_Program, argc, argv);
}
