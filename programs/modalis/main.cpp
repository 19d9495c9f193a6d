// modalis: irreducible representations of the group of a propagation
// vector and the basis functions of magnetic or displacive structures.
#include <string>
#include <vector>

#include "modalis/analysis/analysis.hpp"

int main(int argc, char** argv) {
  return modalis::analysis::Modalis_Main(std::vector<std::string>(argv + 1, argv + argc));
}
