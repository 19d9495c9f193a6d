// absentia: proposes the space groups compatible with the systematic
// absences of a reflection list. Argument 1, optional, is its keyword file.
#include <string>
#include <vector>

#include "absentia/gui/gui.hpp"
#include "platform/kit/qt/view_options.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "absentia",
                                                        "usage: absentia [keyword-file] [view options]");
      refused >= 0)
    return refused;
  return absentia::gui::Run(absentia::gui::Parse_Arguments(args));
}
