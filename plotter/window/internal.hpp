#pragma once
// What the root window's parts share.
#include <string>

#include "platform/kit/dialogs.hpp"
#include "plotter/files/gui/gui.hpp"

namespace plotter::window {

// The file commands under one name: what the readers and writers do
// (plotter/files) and the dialogs that ask for it (plotter/files/gui).
namespace files {
using namespace plotter::files;
using namespace plotter::files::gui;
}  // namespace files

}  // namespace plotter::window

namespace plotter::window::detail {

// The "Error Message" box.
void Error_Box(const std::string& text);

// The mouse tools of the 2D plot, by the move mode: 1 drags the window
// over the data by half the pointer's steps, 2 marks an x band that
// becomes an excluded region.
void Drag_Plot(const kit::Message& m);
void Select_Excluded_Band(const kit::Message& m);
// Move modes 5 and 4: a pivot click, then a reference press and its
// release give the factor end / start that multiplies x (or y) of the
// selected profiles after a confirmation. Mode 3: a drag moves them by
// end - start.
void Scale_With_Mouse(const kit::Message& m, bool along_x);
void Offset_With_Mouse(const kit::Message& m);

// 2 asin((l2 / l1) sin(t / 2)) in degrees (+-180 past the arcsine's reach).
float TwoTheta_At_Wavelength(float t, float l1, float l2);
// The shown spectral lines for the pointer's column, drawn in XOR (a
// second call at the same column takes them away): K-alpha1 yellow at the
// pointer, K-alpha2 magenta, K-beta green and L-alpha1 (W) cyan where their
// wavelengths put the same reflection, from profile 1's wavelengths.
void Spectral_Lines(int px);

}  // namespace plotter::window::detail
