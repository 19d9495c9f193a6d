#pragma once
// The toolbar's window: its menu, button bar and status bar over the kit,
// and the message loop that hands each command to the toolbar model.
#include <string>
#include <vector>

namespace qdtoolbar::gui {

int Toolbar_Main(const std::vector<std::string>& args);

}  // namespace qdtoolbar::gui
