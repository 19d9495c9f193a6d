/*
 * Walks a box of grid cells once for each level and writes the surface pieces of each cell as
 * groups of points. A cell's eight corner values, read through periodic wrapping, are compared
 * with the level; the flags give an index into Cube_Table, whose record lists the cube edges that
 * carry the vertices. One running point count spans all levels, so the levels lie one after
 * another in the output. Err_Maps is set here but not cleared, so a flag raised before the call
 * survives it.
 */
#include "vdl/density_maps/isosurface.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vdl::density_maps {

void Calc_Isosurface(const Density_Grid& rho, const std::array<int32_t, 3>& ngrid,
                     std::span<const float> levels, std::string_view method, std::span<int32_t> npoints,
                     std::span<Surface_Point> xyz, const std::optional<std::array<float, 6>>& limits,
                     const std::optional<std::array<int32_t, 3>>& step) {
  // Must come before the walk, which reads the shared table.
  Set_Cube_Table();
  const std::array<int32_t, 3> st = step.value_or(std::array<int32_t, 3>{1, 1, 1});
  for (int a = 0; a < 3; ++a) {
    if (ngrid[static_cast<std::size_t>(a)] < 1) {
      Set_Err_Maps("Calc_Isosurface: the number of grid points must be at least 1 along each axis");
      return;
    }
    if (st[static_cast<std::size_t>(a)] < 1) {
      Set_Err_Maps("Calc_Isosurface: the step must be at least 1 along each axis");
      return;
    }
  }
  // Index(0, 0, ngrid[2]) is one past the last point, which equals N1*N2*N3 once the extents
  // agree.
  if (rho.N1 != ngrid[0] || rho.N2 != ngrid[1] || rho.N3 != ngrid[2] ||
      rho.Values.size() < rho.Index(0, 0, ngrid[2])) {
    Set_Err_Maps("Calc_Isosurface: the grid does not have the extents of Ngrid");
    return;
  }
  if (levels.empty()) return;
  if (npoints.size() < levels.size()) {
    Set_Err_Maps("Calc_Isosurface: fewer point counts than levels");
    return;
  }
  const float d[3] = {1.0f / static_cast<float>(ngrid[0]), 1.0f / static_cast<float>(ngrid[1]),
                      1.0f / static_cast<float>(ngrid[2])};
  int32_t lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    float l = 0.0f, h = 1.0f;
    if (limits) {
      l = std::min((*limits)[static_cast<std::size_t>(2 * a)],
                   (*limits)[static_cast<std::size_t>(2 * a + 1)]);
      h = std::max((*limits)[static_cast<std::size_t>(2 * a)],
                   (*limits)[static_cast<std::size_t>(2 * a + 1)]);
    }
    // The bounds are 1-based grid numbers widened by one. With 10 divisions and limits 0 to 1 they
    // are -1 and 11, so at step 1 the lower planes of the cells run from grid index -2 to 10.
    lo[a] = static_cast<int32_t>(std::lround(l / d[a])) - 1;
    hi[a] = static_cast<int32_t>(std::lround(h / d[a])) + 1;
  }
  const float ax = d[0] * static_cast<float>(st[0]), ay = d[1] * static_cast<float>(st[1]),
              az = d[2] * static_cast<float>(st[2]);
  std::size_t first = method.find_first_not_of(' ');
  // Two characters are compared, in one case only: "triangles" selects triangles, while "Tr" falls
  // through to mixed polygons.
  const std::string_view m = first == std::string_view::npos ? std::string_view{} : method.substr(first, 2);
  const bool triangles = m == "TR" || m == "tr";
  const int32_t capacity = static_cast<int32_t>(std::min<std::size_t>(Max_Points, xyz.size()));

  // Counts beyond the number of levels are left as they were.
  std::fill(npoints.begin(), npoints.begin() + static_cast<std::ptrdiff_t>(levels.size()), 0);
  int32_t ntr = 0;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const float level = levels[l];
    for (int32_t i = lo[0]; i <= hi[0]; i += st[0]) {
      // Corner indices: the periodic images of the cell's two planes.
      const int32_t ix[2] = {Wrap_Index(i - 1, ngrid[0]), Wrap_Index(i - 1 + st[0], ngrid[0])};
      for (int32_t j = lo[1]; j <= hi[1]; j += st[1]) {
        // Only the lookup is wrapped: with 10 divisions, j = -1 reads plane 8, while y0 below
        // stays at -0.2 so the surface runs on across the cell border.
        const int32_t jx[2] = {Wrap_Index(j - 1, ngrid[1]), Wrap_Index(j - 1 + st[1], ngrid[1])};
        for (int32_t k = lo[2]; k <= hi[2]; k += st[2]) {
          const int32_t kx[2] = {Wrap_Index(k - 1, ngrid[2]), Wrap_Index(k - 1 + st[2], ngrid[2])};
          static constexpr int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
          // A corner exactly at the level counts as inside.
          std::array<int32_t, 8> flags{};
          for (int c = 0; c < 8; ++c)
            flags[static_cast<std::size_t>(c)] =
                rho(ix[corner[c][0]], jx[corner[c][1]], kx[corner[c][2]]) >= level ? 1 : 0;
          // The second argument picks the half of the table: triangles from 128 up, mixed polygons
          // below.
          const Cube_Config& rec = Cube_Table[static_cast<std::size_t>(Get_Cube_Index(flags, triangles))];
          if (rec.N_Groups == 0) continue;
          const float x0 = static_cast<float>(i - 1) * d[0], y0 = static_cast<float>(j - 1) * d[1],
                      z0 = static_cast<float>(k - 1) * d[2];
          const int32_t s = Shape_Group_Size(rec.Shape_Code);
          for (int32_t g = 0; g < rec.N_Groups; ++g) {
            // A group is written whole or not at all. The break leaves only this cell, so with 3
            // places left a quadrilateral is dropped but a later triangle can still go in.
            if (ntr > capacity - s) {
              Set_Err_Maps("The number of points (ntr+" + std::to_string(s) +
                           ") is higher than Max_Points: 500000!");
              break;
            }
            for (int32_t v = 0; v < s; ++v) {
              // Group g owns the edge entries g*s to g*s + s - 1. The vertex is the edge's
              // midpoint whatever the two corner values are, so the level affects only which edges
              // are used.
              const Vec3R mid = Get_Edge_Midpoint(rec.Edges[static_cast<std::size_t>(g * s + v)]);
              xyz[static_cast<std::size_t>(ntr)] = {x0 + mid[0] * ax, y0 + mid[1] * ay, z0 + mid[2] * az,
                                                    static_cast<float>(rec.Shape_Code)};
              // ntr runs on over the levels while npoints[l] counts its own, so the points of
              // level l start at the sum of the earlier counts.
              ++ntr;
              ++npoints[l];
            }
          }
        }
      }
    }
  }
}

}  // namespace vdl::density_maps
