#pragma once
// The view state of the visualiser (which view, which plane, overlays,
// colours, mouse) and the texts of the status bar. Colours are 24-bit RGB
// values R + 256 G + 65536 B.
#include <array>
#include <cstdint>
#include <string>

#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace orbilat::view {

constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

enum class Mouse_Mode { None, Rotate_XY, Rotate_Z, Translate, Zoom };

inline constexpr int32_t Max_Circles = 10;

struct View_Settings {
  bool Plane_View = false;
  bool Lattice_View = false;
  int32_t View_Axis = 0;  // 0 none, 1 a*, 2 b*, 3 c*, 4 zone axis
  std::array<vdl::cell::Vec3R, 2> Plane_Basis{};
  std::array<int32_t, 3> Zone_Axis{0, 0, 1};
  std::array<std::array<int32_t, 3>, 2> Zone_Basis{{{1, 0, 0}, {0, 1, 0}}};
  std::array<int32_t, 4> Layer{};
  std::array<std::array<int32_t, 2>, 3> Layer_Range{};  // lowest, highest along a*, b*, c*
  int32_t Intensity_Mode = 0;                           // 0 observed, 1 calculated, 2 difference
  bool Show_Circles = false;
  bool Show_Absences = false;
  bool Show_Observed = false;
  bool Show_Recip_Cell = false;
  std::array<bool, 3> Plot_Cell{};
  std::array<bool, 3> Move_Cell{true, true, true};
  // Lowest and highest cell count along X, Y, Z of each cell.
  std::array<std::array<std::array<int32_t, 2>, 3>, 3> Cell_Range{
      {{{{0, 1}, {0, 1}, {0, 1}}}, {{{0, 1}, {0, 1}, {0, 1}}}, {{{0, 1}, {0, 1}, {0, 1}}}}};
  Mouse_Mode Mouse = Mouse_Mode::None;
  std::array<float, 2> Pan_Offset{};
  float Zoom_Factor = 1.0f;
  bool Button_Down = false;
  std::array<float, 2> Press_Point{};
  std::array<int32_t, 2> Press_Pixel{};
  std::array<int32_t, 3> Picked_Hkl{};
  int32_t Lattice_Window = -1;
  int32_t Lattice_Bitmap = 0;
  int32_t Exit_Requested = 0;
  int32_t N_Circles = 0;
  std::array<int32_t, Max_Circles> Circle_Colour{
      Rgb(0, 0, 255),   Rgb(0, 128, 255), Rgb(0, 255, 255), Rgb(128, 255, 128), Rgb(0, 255, 64),
      Rgb(255, 128, 0), Rgb(255, 0, 0),   Rgb(255, 255, 0), Rgb(0, 0, 0),       Rgb(255, 255, 255)};
  std::array<float, Max_Circles> Circle_D{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<std::array<int32_t, 3>, 3> Cell_Axis_Colour{
      {{Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 255, 0)},
       {Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)},
       {Rgb(0, 0, 191), Rgb(0, 0, 251), Rgb(3, 222, 222)}}};
  float View_Elevation = 22.5f;
  float View_Azimuth = 0.0f;
};

// The view state of the run.
extern View_Settings View;

// Back to the values of the start of a session, keeping what the user
// chose that outlives a job (zone axis and basis, cell ranges, pick and
// press positions, window handle).
void Reset_State(View_Settings& view);

// The texts of the status bar: the cell's lengths (12 columns, 4 decimals)
// and angles (8 columns, 2 decimals); the group's Hermann-Mauguin symbol,
// else its Hall symbol, else "Unknown"; three indices each left-adjusted
// from "(i5)" and joined by two blanks.
std::string Cell_Status_Text(const vdl::cell::Cell_Type& cell);
std::string Group_Status_Text(const vdl::symmetry::Space_Group& group);
std::string Hkl_Status_Text(int32_t h, int32_t k, int32_t l);

}  // namespace orbilat::view
