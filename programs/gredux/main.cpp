// gredux: the windowed editor of the control file of redux. Its one
// argument is a control file to open.
#include <string>
#include <vector>

#include "gredux/gui/gui.hpp"
#include "platform/kit/qt/view_options.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "gredux",
                                                        "usage: gredux [control-file.red] [view options]");
      refused >= 0)
    return refused;
  return gredux::gui::Run(gredux::gui::Parse_Arguments(args));
}
