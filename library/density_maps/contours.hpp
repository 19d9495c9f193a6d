#pragma once
// Contour lines of a two-dimensional section: each grid cell is cut into
// four triangles around its centre and the level line of each triangle is
// one straight segment.
#include <array>
#include <cstdint>
#include <span>

#include "vdl/density_maps/grid.hpp"

namespace vdl::density_maps {

// A section of ni x nj values, the first index fastest: value (i, j) at
// Values[i + ni*j], at the coordinates X[i], Y[j].
struct Section_Grid {
  int32_t Ni = 0, Nj = 0;
  std::vector<float> Values;
  float operator()(int32_t i, int32_t j) const {
    return Values[static_cast<std::size_t>(i) + static_cast<std::size_t>(Ni) * static_cast<std::size_t>(j)];
  }
};

// One end of a segment: x, y and the level number (1-based) as a real.
using Contour_Point = std::array<float, 3>;

// Appends the segments of levels z (increasing) of every cell after
// points[0..count-1], start then end, and updates count. The array holds at
// most Max_Points points (and no more than points.size()); a segment that
// does not fit is left out and sets Err_Maps.
void Calc_Contour_Lines(const Section_Grid& d, std::span<const float> x, std::span<const float> y,
                        std::span<const float> z, int32_t& count, std::span<Contour_Point> points);

// (h[q] c[p] - h[p] c[q]) / (h[q] - h[p]): where the line from vertex p to
// vertex q crosses height 0.
float Get_Zero_Crossing(int32_t p, int32_t q, std::span<const float> h, std::span<const float> c);

}  // namespace vdl::density_maps
