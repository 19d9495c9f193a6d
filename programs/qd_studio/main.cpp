// qd_studio: the 3D structure viewer of viewer command and structure files.
#include "platform/kit/qt/program.hpp"
#include "qd_studio/gui/studio.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(qd_studio::gui::Windowed_Program, argc, argv);
}
