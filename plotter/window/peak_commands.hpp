#pragma once
// The root window's commands of the peak and background tools.

namespace plotter::window {

// Runs the command when it is one of them (true), redrawing after a
// success and showing the reason of a failure.
bool Peak_Command(int command);

// Out of the calculation sub-mode shown, as its own command leaves it
// (HKL Gen as its dialog closes); nothing outside the calculation mode.
void Leave_Calculation();

}  // namespace plotter::window
