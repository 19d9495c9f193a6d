// qd2k: the console refinement program.
#include <string>
#include <vector>

#include "qd/console_main/console_main.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qd::console_main::Refinement_Main_Con(args);
}
