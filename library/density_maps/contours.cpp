/*
 * Turns a section of values into separate straight segments, cell by cell, with a loop over the
 * levels inside each cell. For each of the four triangles around the cell's centre, the signs of
 * the three heights above the level pick a case, and the case names the two ends, each a vertex or
 * a crossing from Get_Zero_Crossing. Segments are stored as consecutive point pairs at the
 * caller's running count.
 */
#include "vdl/density_maps/contours.hpp"

#include <algorithm>

namespace vdl::density_maps {

// With height -1 at coordinate 2 and height 3 at 6 the result is (3*2 + 1*6) / 4 = 3. Equal
// heights would divide by zero; the cases below ask for a crossing only where p and q have
// strictly opposite signs.
float Get_Zero_Crossing(int32_t p, int32_t q, std::span<const float> h, std::span<const float> c) {
  const auto P = static_cast<std::size_t>(p), Q = static_cast<std::size_t>(q);
  return (h[Q] * c[P] - h[P] * c[Q]) / (h[Q] - h[P]);
}

void Calc_Contour_Lines(const Section_Grid& d, std::span<const float> x, std::span<const float> y,
                        std::span<const float> z, int32_t& count, std::span<Contour_Point> points) {
  // Cases by the signs (+1 index) of corner b, the centre and corner a.
  static constexpr int cases[3][3][3] = {{{0, 0, 9}, {0, 1, 5}, {7, 4, 8}},
                                         {{0, 3, 6}, {2, 3, 2}, {6, 3, 0}},
                                         {{8, 4, 7}, {5, 1, 0}, {9, 0, 0}}};
  // Unusable input returns with count unchanged and no error set.
  if (z.empty() || d.Ni < 2 || d.Nj < 2 || x.size() < static_cast<std::size_t>(d.Ni) ||
      y.size() < static_cast<std::size_t>(d.Nj) || d.Values.size() < static_cast<std::size_t>(d.Ni) * d.Nj)
    return;
  const int32_t capacity = static_cast<int32_t>(std::min<std::size_t>(Max_Points, points.size()));
  // Only the first and last levels bound the range, so the cell skip below relies on z being in
  // increasing order.
  const float zlo = z.front(), zhi = z.back();
  for (int32_t j = d.Nj - 2; j >= 0; --j)
    for (int32_t i = 0; i + 1 < d.Ni; ++i) {
      const float v[4] = {d(i, j), d(i + 1, j), d(i + 1, j + 1), d(i, j + 1)};
      const float dmin = std::min({v[0], v[1], v[2], v[3]}), dmax = std::max({v[0], v[1], v[2], v[3]});
      if (dmax < zlo || dmin > zhi) continue;
      const float cx[4] = {x[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i + 1)],
                           x[static_cast<std::size_t>(i + 1)], x[static_cast<std::size_t>(i)]};
      const float cy[4] = {y[static_cast<std::size_t>(j)], y[static_cast<std::size_t>(j)],
                           y[static_cast<std::size_t>(j + 1)], y[static_cast<std::size_t>(j + 1)]};
      for (std::size_t k = 0; k < z.size(); ++k) {
        // A cell that is flat at the level passes this test; all heights are then 0 and case 3
        // draws its four sides.
        if (!(dmin <= z[k] && z[k] <= dmax)) continue;
        // Vertex 0 the centre, 1-4 the corners.
        std::array<float, 5> h{}, px{}, py{};
        for (int m = 0; m < 4; ++m) {
          h[static_cast<std::size_t>(m + 1)] = v[m] - z[k];
          px[static_cast<std::size_t>(m + 1)] = cx[m];
          py[static_cast<std::size_t>(m + 1)] = cy[m];
        }
        // The mean decides how a saddle is joined: corner heights 3, -1, 3, -1 give a centre of 1,
        // so the two high corners stay connected and each low corner is cut off.
        h[0] = (h[1] + h[2] + h[3] + h[4]) / 4.0f;
        px[0] = (cx[0] + cx[1]) / 2.0f;
        py[0] = (cy[0] + cy[2]) / 2.0f;
        auto sign = [](float t) { return t > 0 ? 2 : (t < 0 ? 0 : 1); };
        for (int32_t m = 1; m <= 4; ++m) {
          // Triangle m has corner m, the centre and the next corner round the cell; corner 4 is
          // followed by corner 1.
          const int32_t a = m, c = 0, b = m == 4 ? 1 : m + 1;
          const int kase =
              cases[sign(h[static_cast<std::size_t>(b)])][sign(h[0])][sign(h[static_cast<std::size_t>(a)])];
          if (kase == 0) continue;
          auto vertex = [&](int32_t p) {
            return std::array<float, 2>{px[static_cast<std::size_t>(p)], py[static_cast<std::size_t>(p)]};
          };
          auto cross = [&](int32_t p, int32_t q) {
            return std::array<float, 2>{Get_Zero_Crossing(p, q, h, px), Get_Zero_Crossing(p, q, h, py)};
          };
          std::array<float, 2> s{}, e{};
          switch (kase) {
            case 1: s = vertex(a), e = vertex(c); break;
            case 2: s = vertex(c), e = vertex(b); break;
            case 3: s = vertex(b), e = vertex(a); break;
            case 4: s = vertex(a), e = cross(c, b); break;
            case 5: s = vertex(c), e = cross(b, a); break;
            case 6: s = vertex(b), e = cross(a, c); break;
            case 7: s = cross(a, c), e = cross(c, b); break;
            case 8: s = cross(c, b), e = cross(b, a); break;
            default: s = cross(b, a), e = cross(a, c); break;
          }
          // Both ends must fit, so a segment is never stored by half.
          if (count < 0 || count > capacity - 2) {
            Set_Err_Maps("Calc_Contour_Lines: the array of contour points is full");
            continue;
          }
          const float level = static_cast<float>(k + 1);
          points[static_cast<std::size_t>(count)] = {s[0], s[1], level};
          points[static_cast<std::size_t>(count + 1)] = {e[0], e[1], level};
          count += 2;
        }
      }
    }
}

}  // namespace vdl::density_maps
