// qdtoolbar: the suite toolbar.
#include <string>
#include <vector>

#include "platform/kit/qt/view_options.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int refused = kit::qt::Refused_View_Options(args, "qdtoolbar", "usage: qdtoolbar [view options]");
      refused >= 0)
    return refused;
  return qdtoolbar::gui::Toolbar_Main(args);
}
