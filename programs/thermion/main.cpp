// thermion: crystal structures solved by simulated annealing against
// combined cost functions.
#include <string>
#include <vector>

#include "thermion/run/driver.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return thermion::run::Thermion_Main(args);
}
