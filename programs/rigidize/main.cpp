// rigidize: molecules into rigid-body blocks of a control file.
#include <string>
#include <vector>

#include "rigidize/convert/convert.hpp"

int main(int argc, char** argv) {
  return rigidize::convert::Rigidize_Main(std::vector<std::string>(argv + 1, argv + argc));
}
