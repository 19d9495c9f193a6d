// gmodalis: the front end of modalis and the console dialogue over the
// database of physically irreducible representations.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gmodalis/irreps/irreps.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "-dialogue") {
    const char* suite = std::getenv("QUANDREL");
    std::string prefix;
    if (suite != nullptr && *suite != '\0') prefix = std::string(suite) + "/";
    return gmodalis::irreps::Run_Irreps_Dialogue(std::cin, std::cout, prefix, "smb_file.smb") ? 0 : 1;
  }
  std::cout << " => Usage: gmodalis -dialogue   (irreps blocks from the PIR database into smb_file.smb)\n";
  return 1;
}
