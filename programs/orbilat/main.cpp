// orbilat: the reciprocal-space visualiser. Its one argument chooses the
// working folder; jobs are opened from the File menu.
#include <string>
#include <vector>

#include "orbilat/gui/gui.hpp"
#include "platform/kit/qt/view_options.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "orbilat",
                                                        "usage: orbilat [working-folder] [view options]");
      refused >= 0)
    return refused;
  return orbilat::gui::Run(orbilat::gui::Parse_Arguments(args));
}
