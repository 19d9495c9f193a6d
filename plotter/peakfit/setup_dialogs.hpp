#pragma once
// The set-up dialogs of the embedded fits: the starting values and refine
// flags shown and edited, and on "OK/Start Refinement" stored back and
// turned into the parameter list the fit starts from.
namespace plotter::peakfit {

// The constant-wavelength set-up: true when the fit may start; false when
// cancelled, refused (no background line or no peak) or a global value was
// not a number (the reason shown).
bool Setup_CWL_Fit();
// The time-of-flight set-up: true when the fit may start; false when
// cancelled or refused. A global value that is not a number keeps the
// dialog open.
bool Setup_TOF_Fit();

}  // namespace plotter::peakfit
