#pragma once
// The iso-density surface of a periodic grid as polygons with their
// vertices at the midpoints of the cell edges, walked cell by cell over a
// box of the cell (with a margin of one cell on each side).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vdl/density_maps/cubes.hpp"
#include "vdl/density_maps/grid.hpp"

namespace vdl::density_maps {

// x, y, z (fractional, not wrapped into the cell) and the shape code of the
// point's group as a real.
using Surface_Point = std::array<float, 4>;

// Writes the point groups of every level, level after level, into xyz
// (at most Max_Points, and no more than xyz holds); npoints[l] counts the
// points of level l. Method "TR"/"tr" (leading blanks dropped) gives
// triangles only, anything else mixed polygons. Limits: x, y, z bounds in
// pairs, either order (default the cell); step: grid intervals per cell
// (default 1). A full output sets Err_Maps and leaves out the groups that do
// not fit; bad extents, steps or a short npoints set it and write nothing.
void Calc_Isosurface(const Density_Grid& rho, const std::array<int32_t, 3>& ngrid,
                     std::span<const float> levels, std::string_view method, std::span<int32_t> npoints,
                     std::span<Surface_Point> xyz,
                     const std::optional<std::array<float, 6>>& limits = std::nullopt,
                     const std::optional<std::array<int32_t, 3>>& step = std::nullopt);

}  // namespace vdl::density_maps
