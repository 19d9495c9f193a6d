// qd2k: the console refinement program.
#include <string>
#include <vector>

#include "qd/console_main/console_main.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  std::vector<std::string> args(argv + 1, argv + argc);
  qd::console_main::Refinement_Main_Con(args);
}
