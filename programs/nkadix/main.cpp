// nkadix [file.pcr]: the control-file editor on the Qt view.
#include <cstdio>
#include <string>
#include <vector>

#include "editor/shell/shell.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> given(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(given); check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "nkadix", "usage: nkadix [file.pcr]");
  if (argc > 2) {
    std::fprintf(stderr, "usage: nkadix [file.pcr]\n");
    return 2;
  }
  kit::qt::Start();
  const int status = editor::shell::Run_Editor(argc == 2 ? argv[1] : "");
  kit::qt::Stop();
  return status;
}
