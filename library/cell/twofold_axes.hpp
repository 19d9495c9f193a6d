#pragma once
// Two-fold axes of the lattice of a cell within an angular tolerance, and
// the conventional cell they define, with the integer matrix from the given
// basis to the conventional one and a text that names the result.
#include <array>
#include <optional>
#include <string>

#include "vdl/cell/metrics.hpp"
#include "vdl/cell/transformations.hpp"

namespace vdl::cell {

inline constexpr int32_t Max_Twofold_Axes = 12;

struct Twofold_Axes_List {
  int32_t N_Axes = 0;
  float Angle_Tol = 3.0f;                             // degrees
  std::array<Vec3R, Max_Twofold_Axes> Cart_Axes{};    // the rows in Cartesian components
  std::array<Vec3I, Max_Twofold_Axes> Direct_Axes{};  // the rows [u v w]
  std::array<Vec3I, Max_Twofold_Axes> Recip_Axes{};   // (h k l) perpendicular to them
  std::array<int32_t, Max_Twofold_Axes> Axis_Dot{};   // |u h + v k + w l|, 1 or 2
  std::array<float, Max_Twofold_Axes> Axis_Angle{};   // degrees between row and (h k l)
  std::array<float, Max_Twofold_Axes> Axis_Length{};  // angstrom
  Vec3R Cart_A{}, Cart_B{}, Cart_C{};
};

// The axes of rows with components from -2 to 2 (not all even), ordered by
// increasing length.
void Get_Twofold_Axes(const Cell_Type& cell, float tol, Twofold_Axes_List& axes);

// The conventional cell of the axes (1 monoclinic, 3 orthorhombic or
// trigonal, 5 tetragonal, 7 hexagonal, 9 cubic), tr its basis as rows in
// terms of the given one, and message the crystal system and centring, or
// the failure (ok false; cell is then not written unless the message is
// "Error in monoclinic cell"). length_tol (angstrom) decides equal lengths.
void Get_Conventional_Cell(const Twofold_Axes_List& axes, Cell_Type& cell, Mat3I& tr, std::string& message,
                           bool& ok, std::optional<float> length_tol = std::nullopt);

}  // namespace vdl::cell
