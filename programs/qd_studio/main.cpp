// qd_studio: the 3D structure viewer of viewer command and structure files.
#include <string>
#include <vector>

#include "platform/kit/qt/view_options.hpp"
#include "qd_studio/gui/studio.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "qd_studio",
                                                        "usage: qd_studio [file] [view options]");
      refused >= 0)
    return refused;
  return qd_studio::gui::Run(qd_studio::gui::Parse_Arguments(args));
}
