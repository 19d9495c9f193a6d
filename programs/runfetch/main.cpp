// runfetch: extraction of the facility's raw-data runs.
#include <string>
#include <vector>

#include "runfetch/extract/extract.hpp"

int main(int argc, char** argv) {
  runfetch::extract::Runfetch_Main(std::vector<std::string>(argv + 1, argv + argc));
}
