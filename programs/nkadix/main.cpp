// nkadix [file.pcr]: the control-file editor on the Qt view.
#include <cstdio>
#include <string>

#include "editor/shell/shell.hpp"
#include "platform/qt/qt_view.hpp"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: nkadix [file.pcr]\n");
    return 2;
  }
  kit::qt::Start();
  const int status = editor::shell::Run_Editor(argc == 2 ? argv[1] : "");
  kit::qt::Stop();
  return status;
}
