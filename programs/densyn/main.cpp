// densyn: the console map calculator.
#include <string>
#include <vector>

#include "maps/calculator/calculator.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return maps::calculator::Densyn_Main(args);
}
