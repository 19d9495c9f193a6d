// laminar: powder patterns, streaks and selected-area patterns of layered
// crystals with stacking faults, from a .lmnr input file.
#include <string>
#include <vector>

#include "laminar/run/run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  laminar::run::Laminar_Main(args);
}
