// orbilat: the reciprocal-space visualiser. Its one argument chooses the
// working folder; jobs are opened from the File menu.
#include "orbilat/gui/gui.hpp"
#include "platform/kit/qt/program.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  return kit::qt::Run_Program(orbilat::gui::Windowed_Program, argc, argv);
}
