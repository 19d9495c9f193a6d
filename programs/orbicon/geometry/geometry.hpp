#pragma once
// The geometry menu and the calculator's current cell: the cell entered or
// shown, a basis change to a new cell, zone axes of planes, directions and
// angles between them, and the frame of Euler angles.
#include <cstddef>
#include <cstdint>

#include "vdl/cell/metrics.hpp"

namespace orbicon::geometry {

// The current cell of the geometry options; Cell_Given once it is filled
// (by option [1], or from the loaded structure when the menu is entered).
inline vdl::cell::Cell_Type Current_Cell;
inline bool Cell_Given = false;

void Geometry_Menu();

void Cell_Menu();
void Calc_Basis_Change_Cell();
void Calc_Zone_Axis_Two_Planes();
void List_Planes_In_Zone();
void Calc_Angle_Direct_Pair();
void Calc_Angle_Reciprocal_Pair();
void Calc_Angle_Reciprocal_Direct();
void Calc_Unit_Vectors_Direct();
void Calc_Unit_Vectors_Reciprocal();
void Calc_Euler_Frame_Angles();
void List_Zone_Plane_Angles();
void Index_Trapezoid_Edges();
// The n-edge form of the trapezoid option; no menu offers it.
void Index_Polygon_Edges();
// The solution line holds at most this many pair numbers.
inline constexpr int32_t Max_Polygon_Edges = 40;
// The chain search of the polygon option stops at these bounds.
inline constexpr std::size_t Max_Polygon_Solutions = 200;
inline constexpr int64_t Max_Polygon_Steps = 2000000;

// Indices are taken up to this magnitude, so that their products stay far
// inside 32 bits.
inline constexpr int32_t Max_Index = 10000;
// The zone search of option [11] visits at most this many index triples.
inline constexpr int64_t Max_Zone_Candidates = 4000000;

}  // namespace orbicon::geometry
