// mapdens: the windowed map program of the Fourier maps.
#include <string>
#include <vector>

#include "mapdens/gui/mapdens.hpp"
#include "platform/kit/qt/view_options.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "mapdens",
                                                        "usage: mapdens [map-file] [view options]");
      refused >= 0)
    return refused;
  return mapdens::gui::Run(mapdens::gui::Parse_Arguments(args));
}
