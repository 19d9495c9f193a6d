#pragma once
// Resampling of a density grid: a section perpendicular to one cell axis on
// a rectangular net, and a closed grid over a box of fractional limits.
#include <array>
#include <cstdint>

#include "vdl/density_maps/contours.hpp"
#include "vdl/density_maps/grid.hpp"

namespace vdl::density_maps {

// A (N1+1) x (N2+1) x (N3+1) grid over the box xmin, xmax, ymin, ymax, zmin,
// zmax (steps |max - min|/N upwards from the first limit), trilinear
// between the grid points; over the cell, the grid with a closing plane on
// each axis. Coordinates are reduced into the cell. Bad extents set Err_Maps
// and leave box empty.
void Resample_Density_Box(const Density_Grid& rho, const std::array<int32_t, 3>& ngrid,
                          const std::array<float, 6>& limits, Density_Grid& box);

// The nu x nv section perpendicular to axis (1-3: u, v along a, b; b, c;
// c, a) through grid plane layer (1-based, periodic), bilinear over the
// limits umin, vmin, umax, vmax (signed steps). Refuses through Err_Maps an
// axis outside 1-3, nu or nv below 2 and bad extents, leaving section empty.
void Calc_Map_Section(const Density_Grid& rho, const std::array<int32_t, 3>& ngrid, int32_t axis,
                      int32_t layer, const std::array<float, 4>& limits, int32_t nu, int32_t nv,
                      Section_Grid& section);

}  // namespace vdl::density_maps
