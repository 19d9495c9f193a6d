// orbilat: the reciprocal-space visualiser. Its one argument chooses the
// working folder; jobs are opened from the File menu.
#include <string>
#include <vector>

#include "orbilat/gui/gui.hpp"

int main(int argc, char** argv) {
  return orbilat::gui::Run(orbilat::gui::Parse_Arguments(std::vector<std::string>(argv + 1, argv + argc)));
}
