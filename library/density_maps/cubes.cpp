/*
 * Supplies the lookups of the isosurface walk: corner flags become a configuration index, the
 * index selects a record of Cube_Table, and the record's shape code and edge numbers become group
 * sizes and points.
 */
#include "vdl/density_maps/cubes.hpp"

#include <algorithm>

namespace vdl::density_maps {

int32_t Shape_Group_Size(int32_t code) {
  static constexpr int32_t sizes[7] = {0, 3, 4, 7, 10, 4, 7};
  return code >= 1 && code <= 6 ? sizes[code] : 0;
}

int32_t Get_Cube_Index(const std::array<int32_t, 8>& corners, bool upper) {
  int32_t index = 0;
  for (int c = 0; c < 8; ++c)
    if (corners[static_cast<std::size_t>(c)] != 0) index += 1 << c;
  // Taking 255 - index flips all eight flags: corner 0 alone is 1, and with upper it becomes 254.
  if (upper ? index <= 127 : index >= 128) index = 255 - index;
  return index;
}

std::array<int32_t, 8> Get_Cube_Corners(int32_t index) {
  std::array<int32_t, 8> flags{};
  for (int c = 0; c < 8; ++c) flags[static_cast<std::size_t>(c)] = (index >> c) & 1;
  return flags;
}

Vec3R Get_Edge_Midpoint(int32_t edge) {
  static constexpr Vec3R mid[12] = {{0.5f, 0, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0, 0.5f, 0},
                                    {0.5f, 0, 1}, {1, 0.5f, 1}, {0.5f, 1, 1}, {0, 0.5f, 1},
                                    {0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.5f}};
  if (edge < 1 || edge > 12) return {0, 0, 0};
  return mid[edge - 1];
}

// Until this has run, every record has N_Groups 0, which reads as no surface.
void Set_Cube_Table() {
  std::copy(detail::Cube_Table_Data, detail::Cube_Table_Data + 256, Cube_Table.begin());
}

}  // namespace vdl::density_maps
