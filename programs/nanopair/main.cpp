// nanopair: pair-distribution functions G(r) of molecules and nanocrystals
// from a VDF job file.
#include <string>
#include <vector>

#include "nanopair/run/driver.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return nanopair::run::Nanopair_Main(args);
}
