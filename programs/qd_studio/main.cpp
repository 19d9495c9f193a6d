// qd_studio: the 3D structure viewer of viewer command and structure files.
#include <string>
#include <vector>

#include "qd_studio/gui/studio.hpp"

int main(int argc, char** argv) {
  return qd_studio::gui::Run(
      qd_studio::gui::Parse_Arguments(std::vector<std::string>(argv + 1, argv + argc)));
}
