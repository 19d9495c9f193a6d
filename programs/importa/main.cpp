// importa: crystal structures into a new control file.
#include <string>
#include <vector>

#include "importa/convert/convert.hpp"

int main(int argc, char** argv) {
  return importa::convert::Importa_Main(std::vector<std::string>(argv + 1, argv + argc));
}
