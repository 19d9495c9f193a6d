// spectrel-2006 [file [width height]]: the plotter of powder patterns and
// refinement profiles, in its Qt window.
#include "platform/kit/qt/program.hpp"
#include "plotter/window/window.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const kit::qt::Program spectrel{
      "spectrel-2006",
      "usage: spectrel-2006 [file [width height]] [view options]\n"
      "  file  a profile (.prf) or pattern file to show; its kind is its extension",
      3,
      [](const kit::qt::View_Start& start) { return plotter::window::Main(start.arguments); },
      /*saves_grab=*/false,
      /*opengl=*/false,
      /*scripted_picture=*/true};
  return kit::qt::Run_Program(spectrel, argc, argv);
}
