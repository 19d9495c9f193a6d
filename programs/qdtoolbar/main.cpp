// qdtoolbar: the suite toolbar.
#include "platform/kit/qt/program.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(qdtoolbar::gui::Windowed_Program, argc, argv);
}
