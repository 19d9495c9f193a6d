#pragma once
// State shared by the files of the windowed module: colours of the plane
// view, the version texts and the helpers of the loop.
#include <array>
#include <cstdint>
#include <string>

#include "orbilat/view/view.hpp"

namespace orbilat::gui {

inline constexpr const char* Version_Text = "02.00";
inline constexpr const char* Release_Date = "June - 2013";
// The radius of a node's dot, in pixels.
inline constexpr double Node_Dot_Radius = 1.0;

struct Plane_Colours {
  int recip_cell = view::Rgb(255, 0, 0);
  int spot = view::Rgb(255, 255, 255);
  int absence = view::Rgb(255, 0, 255);
  std::array<int, 20> level{
      view::Rgb(0, 255, 0),     view::Rgb(0, 0, 251),    view::Rgb(23, 23, 255),   view::Rgb(62, 62, 255),
      view::Rgb(31, 131, 184),  view::Rgb(78, 176, 214), view::Rgb(128, 128, 255), view::Rgb(3, 222, 222),
      view::Rgb(103, 254, 213), view::Rgb(10, 245, 169), view::Rgb(10, 245, 128),  view::Rgb(16, 248, 33),
      view::Rgb(135, 222, 18),  view::Rgb(199, 247, 53), view::Rgb(234, 234, 0),   view::Rgb(255, 255, 0),
      view::Rgb(255, 62, 62),   view::Rgb(255, 60, 60),  view::Rgb(255, 0, 0),     view::Rgb(223, 0, 0)};
};
extern Plane_Colours Colours;

// Reads a text field of the current dialog trimmed of blanks.
std::string Field_Text(int field);
// A kit check mark or enabled state of a command.
void Check(int command, bool on);
void Enable(int command, bool on);
bool Checked(int command);

// Rebuilds the current plane's nodes and draws it (false when that failed).
bool Refresh_Plane();
void Refresh_Lattice();
void New_Lattice_Bitmap();

}  // namespace orbilat::gui
