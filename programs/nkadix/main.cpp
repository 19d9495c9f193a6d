// nkadix [file.pcr]: the control-file editor on the Qt view.
#include "editor/shell/shell.hpp"
#include "platform/kit/qt/program.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const kit::qt::Program nkadix{
      "nkadix", "usage: nkadix [file.pcr] [view options]", 1, [](const kit::qt::View_Start& start) {
        return editor::shell::Run_Editor(start.arguments.empty() ? "" : start.arguments[0]);
      }};
  return kit::qt::Run_Program(nkadix, argc, argv);
}
