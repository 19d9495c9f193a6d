// The toolbar's main window and message loop.
#include <string>
#include <vector>

#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::gui {

int Toolbar_Main(const std::vector<std::string>& args) {
  toolbar::Read_Toolbar_Settings();
  toolbar::Read_Command_Line_Job(args);
  toolbar::Write_Toolbar_Settings();
  return 0;
}

}  // namespace qdtoolbar::gui
