#pragma once
// The root window's commands of the peak and background tools.

namespace plotter::window {

// Runs the command when it is one of them (true), redrawing after a
// success and showing the reason of a failure.
bool Peak_Command(int command);

}  // namespace plotter::window
