// qdtoolbar: the suite toolbar.
#include <string>
#include <vector>

#include "qdtoolbar/gui/gui.hpp"

int main(int argc, char** argv) {
  return qdtoolbar::gui::Toolbar_Main(std::vector<std::string>(argv + 1, argv + argc));
}
