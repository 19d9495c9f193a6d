#pragma once
// Helpers shared by the view's sources.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "maps/map_files/binary_map.hpp"
#include "maps/view/view.hpp"

namespace maps::view::detail {

inline constexpr float Tol = 1.0e-4f;

inline float Zeroed(float x) { return std::fabs(x) <= Tol ? 0.0f : x; }

inline float Sind(float a) {
  return static_cast<float>(std::sin(static_cast<double>(a) * 0.017453292519943295));
}
inline float Cosd(float a) {
  return static_cast<float>(std::cos(static_cast<double>(a) * 0.017453292519943295));
}

// Rho at 0-based grid indices.
inline float Rho_At(const map_files::Fourier_Map& map, int32_t i, int32_t j, int32_t k) {
  const auto& n = map.Grid.Grid_Dims;
  return map
      .Rho[static_cast<std::size_t>(i) +
           static_cast<std::size_t>(n[0]) *
               (static_cast<std::size_t>(j) + static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(k))];
}

// Whether the map holds the density of its grid.
inline bool Has_Density(const map_files::Fourier_Map& map) {
  const int64_t points = map_files::Grid_Points(map.Grid.Grid_Dims);
  return points > 0 && map.Rho.size() >= static_cast<std::size_t>(points);
}

// The crystal axes (0 x, 1 y, 2 z) of the first, second and layer axis of a
// viewing axis (1-3).
inline std::array<int32_t, 3> Frame_Axes(int32_t view_axis) {
  if (view_axis == 2) return {1, 2, 0};
  if (view_axis == 3) return {2, 0, 1};
  return {0, 1, 2};
}

// A fractional point of the section frame: (first, second, layer) put in
// crystal order.
inline Vec3 Crystal_Point(int32_t view_axis, float first, float second, float layer) {
  Vec3 f{};
  const auto ax = Frame_Axes(view_axis);
  f[static_cast<std::size_t>(ax[0])] = first;
  f[static_cast<std::size_t>(ax[1])] = second;
  f[static_cast<std::size_t>(ax[2])] = layer;
  return f;
}

// The fractional coordinate of a layer (1-based) of the section frame.
inline float Layer_Coordinate(const Map_View& v, int32_t layer) {
  return static_cast<float>(layer - 1) * v.Section_Step[2] + v.Section_Min[2];
}

}  // namespace maps::view::detail
