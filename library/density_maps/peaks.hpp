#pragma once
// The peak search of a density map: the highest maxima (with the absolute
// switch, the deepest minima too) refined between grid points, moved into
// the asymmetric unit and kept once per symmetry-equivalent set.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "vdl/cell/metrics.hpp"
#include "vdl/density_maps/grid.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::density_maps {

// x, y, z (fractional) and the density at the grid point of the peak.
using Density_Peak = std::array<float, 4>;

// Two peaks closer than this (angstrom) through symmetry are one.
inline constexpr float Peak_Duplicate_Distance = 0.25f;

// Fills peaks[0..npeaks-1] with the npeaks highest maxima of rho (on return
// npeaks is the number found; the other entries are zero). Refuses through
// Err_Maps a request below 1 or above peaks.size(); a grid of zeros gives
// no peak.
void Search_Density_Peaks(const Density_Grid& rho, const vdl::symmetry::Space_Group& group,
                          const vdl::cell::Cell_Type& cell, int32_t& npeaks, std::span<Density_Peak> peaks,
                          std::optional<bool> absolute = std::nullopt);

// The fractional position of the maximum at grid point (i, j, k) (0-based)
// of an integer grid of extents ngrid, from a quadratic fitted to the
// logarithms of its 19 nearest values.
Vec3R Refine_Peak_Position(std::span<const int32_t> g, const std::array<int32_t, 3>& ngrid, int32_t i,
                           int32_t j, int32_t k);

// Appends the peak, moved into the asymmetric unit, to peaks[0..npeaks-1]
// unless a symmetry image of a listed peak lies within 0.25 angstrom of it
// (distances through the lattice). A full list sets Err_Maps.
void Add_Density_Peak(const Density_Peak& peak, const vdl::symmetry::Space_Group& group,
                      const vdl::cell::Cell_Type& cell, int32_t& npeaks, std::span<Density_Peak> peaks);

}  // namespace vdl::density_maps
