// wavefind: the propagation vector of a superstructure from its satellites.
#include <string>
#include <vector>

#include "wavefind/search/search.hpp"

int main(int argc, char** argv) {
  return wavefind::search::Wavefind_Main(std::vector<std::string>(argv + 1, argv + argc));
}
