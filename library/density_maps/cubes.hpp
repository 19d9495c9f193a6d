#pragma once
// The unit cube of the isosurface walk: corner and edge numbering, the
// configuration index of a cell's corners with its complement fold, and the
// case table of the surface polygons of each configuration.
//
// Corners 0-7 at (0,0,0), (1,0,0), (1,1,0), (0,1,0), (0,0,1), (1,0,1),
// (1,1,1), (0,1,1); edges 1-12: 0-1, 1-2, 3-2, 0-3 (bottom), 4-5, 5-6, 7-6,
// 4-7 (top), 0-4, 1-5, 3-7, 2-6 (vertical).
#include <array>
#include <cstdint>

#include "vdl/density_maps/grid.hpp"

namespace vdl::density_maps {

// One record of the case table. Every point group of a record has the size
// of its shape code (3, 4, 7, 10, 4, 7 for codes 1-6): code 1 a triangle,
// 2 and 5 a quadrilateral (5: two of them make one hexagonal piece), 3 and
// 6 a triangle then a quadrilateral, 4 two triangles then a quadrilateral.
struct Cube_Config {
  int32_t N_Groups = 0;    // 0: no surface in the cell
  int32_t Shape_Code = 0;  // 1-6, 0 when N_Groups is 0
  std::array<int32_t, 12> Edges{};
};

// Records 0-127: mixed polygons; 128-255: the same pieces as triangles.
inline std::array<Cube_Config, 256> Cube_Table{};

// Points per group of a shape code (0 for a code outside 1-6).
int32_t Shape_Group_Size(int32_t code);

// Sum of 2^c over the flagged corners, folded to 128-255 (upper) or 0-127.
int32_t Get_Cube_Index(const std::array<int32_t, 8>& corners, bool upper);
// Flag c is bit c of the index.
std::array<int32_t, 8> Get_Cube_Corners(int32_t index);
// Midpoint of edge 1-12 of the unit cube; (0, 0, 0) for any other number.
Vec3R Get_Edge_Midpoint(int32_t edge);
// Fills Cube_Table with its constant content.
void Set_Cube_Table();

namespace detail {
extern const Cube_Config Cube_Table_Data[256];
}

}  // namespace vdl::density_maps
