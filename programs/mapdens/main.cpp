// mapdens: the windowed map program of the Fourier maps.
#include <string>
#include <vector>

#include "mapdens/gui/mapdens.hpp"

int main(int argc, char** argv) {
  return mapdens::gui::Run(mapdens::gui::Parse_Arguments(std::vector<std::string>(argv + 1, argv + argc)));
}
