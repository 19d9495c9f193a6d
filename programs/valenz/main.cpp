// valenz: distances, bond-valence sums and bond-valence maps of a structure.
#include <string>
#include <vector>

#include "valenz/run/run.hpp"

int main(int argc, char** argv) {
  return valenz::run::Valenz_Main(std::vector<std::string>(argv + 1, argv + argc));
}
