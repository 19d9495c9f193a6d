#pragma once
// The plotter's main program and its root window: the start-up (command
// line, configuration, preferences, main window, the file given), the
// message loop, the commands of the main menu and the mouse in the plot.
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"

namespace plotter::window {

// The program: arguments after the program's name ([file [width height]]).
// Returns the exit status when the window closes.
int Main(const std::vector<std::string>& arguments);

// Start-up alone (steps before the loop); false when the main window cannot
// be made.
bool Start_Up(const std::vector<std::string>& arguments);
// One message of the main window; false when the program is to end.
bool Handle_Root(const kit::Message& m);
// What the program does when it ends: the recent files and the last
// directory saved.
void Close_Down();

// The point under a pixel of the main window in plot units (false outside
// the picture last drawn).
bool Pixel_To_Plot(int px, int py, double& x, double& y);

}  // namespace plotter::window
