// redux: single-crystal data reduction.
#include <string>
#include <vector>

#include "redux/reduction/run.hpp"

int main(int argc, char** argv) {
  return redux::reduction::Redux_Main(std::vector<std::string>(argv + 1, argv + argc));
}
