// mapdens: the windowed map program of the Fourier maps.
#include "mapdens/gui/mapdens.hpp"
#include "platform/kit/qt/program.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(mapdens::gui::Windowed_Program, argc, argv);
}
