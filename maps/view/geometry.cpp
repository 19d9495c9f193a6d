/*
 * Converts points between fractional, Cartesian and tilted-plane coordinates and samples the map's
 * density at them. Define_Plane turns three fractional points into two angles, a window and an
 * offset; Sample_Plane_Section then walks that window, takes each point back to fractional
 * coordinates and adds its density to v.Section. Add_Oblique_Layer does the like for one grid
 * layer of a slanted cell. Both add to what the section already holds, so it must be sized and
 * zeroed beforehand. Interpolate_Section reads the finished section back at a plot position and
 * has to use the same origin and steps as the samplers.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "maps/view/internal.hpp"
#include "maps/view/view.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/cell_atoms.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace maps::view {

using detail::Tol;
using detail::Zeroed;
using map_files::Fourier_Map;

namespace {

// Components of the product within 1e-4 of zero become exactly zero, so rounding noise from the
// matrices does not reach later comparisons.
Vec3 Times(const vdl::cell::Mat3R& m, const Vec3& p) {
  Vec3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = Zeroed(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2]);
  return r;
}

// The first axis runs fastest with Section_N1 as the stride; a section filled under one N1 cannot
// be read under another.
std::size_t Section_Index(const Map_View& v, int32_t i, int32_t j) {
  return static_cast<std::size_t>(i) + static_cast<std::size_t>(v.Section_N1) * static_cast<std::size_t>(j);
}

// Zero counts as positive: with Sum_Negative alone a value of 0 is left out, with Sum_Positive
// alone it is added.
bool Counted(const Map_View& v, float value) {
  return v.Sum_All || (v.Sum_Positive && value >= 0.0f) || (v.Sum_Negative && value < 0.0f);
}

}  // namespace

Vec3 Convert_To_Cartesian(const vdl::cell::Cell_Type& cell, const Vec3& f) {
  return Times(cell.Cr_Orth_cel, f);
}

Vec3 Convert_To_Fractional(const vdl::cell::Cell_Type& cell, const Vec3& x) {
  return Times(cell.Orth_Cr_cel, x);
}

// Turns by Plane_Phi about z, then by Plane_Theta about y, which carries the plane's normal onto
// the third axis. With theta 90 and phi 0 the point (1, 0, 0) becomes (0, 0, 1). Points of the
// plane therefore share one third coordinate.
Vec3 Rotate_To_Plane_Frame(const Map_View& v, const Vec3& p) {
  const float ct = detail::Cosd(v.Plane_Theta), st = detail::Sind(v.Plane_Theta);
  const float cp = detail::Cosd(v.Plane_Phi), sp = detail::Sind(v.Plane_Phi);
  const float u = cp * p[0] + sp * p[1];
  const float y = -sp * p[0] + cp * p[1];
  return {ct * u - st * p[2], y, st * u + ct * p[2]};
}

// The transpose of the turn above: theta is undone first, then phi. The two functions must change
// together, or sampled points no longer lie on the defined plane.
Vec3 Rotate_From_Plane_Frame(const Map_View& v, const Vec3& p) {
  const float ct = detail::Cosd(v.Plane_Theta), st = detail::Sind(v.Plane_Theta);
  const float cp = detail::Cosd(v.Plane_Phi), sp = detail::Sind(v.Plane_Phi);
  const float u = ct * p[0] + st * p[2];
  const float z = -st * p[0] + ct * p[2];
  return {cp * u - sp * p[1], sp * u + cp * p[1], z};
}

// Brings a fractional coordinate into [0, 1). Adding 10 keeps the sum positive for w above -10, so
// truncation works as a floor: -0.25 gives 9.75 and then 0.75. An infinite or NaN input yields 0.
float Wrap_Fraction(float w) {
  const float s = w + 10.0f;
  const float r = s - std::trunc(s);
  return std::isfinite(r) ? r : 0.0f;
}

// Expects w already wrapped to [0, 1) and gives the two 0-based grid points around it, with Weight
// as the share of the upper one. For n = 4 and w = 0.9 the interval is the fourth: Lower 3, Upper
// 0, Weight (0.9 - 0.75) / 0.25 = 0.6. Without a grid the default cell is returned.
Axis_Cell Find_Axis_Cell(float w, int32_t n) {
  Axis_Cell c;
  if (n < 1) return c;
  const float h = 1.0f / static_cast<float>(n);
  int32_t l = 1;
  if (std::fabs(w) > Tol) {
    for (l = 1; l <= n; ++l) {
      const float lo = static_cast<float>(l - 1) * h;
      if ((lo < w && w <= static_cast<float>(l) * h) || std::fabs(w - lo) <= Tol) break;
    }
    if (l > n) l = n;  // past the last point by rounding: the closing interval
  }
  c.Lower = l - 1;
  // The grid is periodic and does not store its closing point, so the last interval ends at point
  // 0.
  c.Upper = l == n ? 0 : l;
  c.Weight = Zeroed((w - static_cast<float>(l - 1) * h) / h);
  return c;
}

// Trilinear interpolation: along z first, then y, then x, over the eight surrounding grid points.
// Rho_At does not check its indices, so the caller must have tested Has_Density.
float Density_At(const Fourier_Map& map, const Vec3& f) {
  const auto& n = map.Grid.Grid_Dims;
  const Axis_Cell x = Find_Axis_Cell(Wrap_Fraction(f[0]), n[0]);
  const Axis_Cell y = Find_Axis_Cell(Wrap_Fraction(f[1]), n[1]);
  const Axis_Cell z = Find_Axis_Cell(Wrap_Fraction(f[2]), n[2]);
  auto r = [&](int32_t i, int32_t j, int32_t k) { return detail::Rho_At(map, i, j, k); };
  const float tx = x.Weight, ty = y.Weight, tz = z.Weight;
  return ((r(x.Lower, y.Lower, z.Lower) * (1 - tz) + r(x.Lower, y.Lower, z.Upper) * tz) * (1 - ty) +
          (r(x.Lower, y.Upper, z.Lower) * (1 - tz) + r(x.Lower, y.Upper, z.Upper) * tz) * ty) *
             (1 - tx) +
         ((r(x.Upper, y.Lower, z.Lower) * (1 - tz) + r(x.Upper, y.Lower, z.Upper) * tz) * (1 - ty) +
          (r(x.Upper, y.Upper, z.Lower) * (1 - tz) + r(x.Upper, y.Upper, z.Upper) * tz) * ty) *
             tx;
}

std::array<int32_t, 3> Frame_Dims(const Fourier_Map& map, int32_t view_axis) {
  const auto ax = detail::Frame_Axes(view_axis);
  const auto& n = map.Grid.Grid_Dims;
  return {n[static_cast<std::size_t>(ax[0])], n[static_cast<std::size_t>(ax[1])],
          n[static_cast<std::size_t>(ax[2])]};
}

// Points are fractional; radius is the half-width of the window in Cartesian units. The angles are
// cleared first, so a refused plane leaves them at zero, while Plane_Mode, the window and the
// offset keep their former values.
Plane_Result Define_Plane(const Fourier_Map& map, Map_View& v, const std::array<Vec3, 3>& points,
                          float radius) {
  v.Plane_Theta = v.Plane_Phi = 0.0f;
  const Vec3 c1 = Convert_To_Cartesian(map.Map_Cell, points[0]);
  const Vec3 c2 = Convert_To_Cartesian(map.Map_Cell, points[1]);
  const Vec3 c3 = Convert_To_Cartesian(map.Map_Cell, points[2]);
  const Vec3 n = {(c2[1] - c1[1]) * (c3[2] - c1[2]) - (c2[2] - c1[2]) * (c3[1] - c1[1]),
                  (c2[2] - c1[2]) * (c3[0] - c1[0]) - (c3[2] - c1[2]) * (c2[0] - c1[0]),
                  (c2[0] - c1[0]) * (c3[1] - c1[1]) - (c2[1] - c1[1]) * (c3[0] - c1[0])};
  const float norm = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // The normal already points along z, so no turn is needed. This comes before the degenerate
  // test, which looks at the length alone.
  if (std::fabs(n[0]) <= Tol && std::fabs(n[1]) <= Tol && std::fabs(n[2]) >= Tol)
    return Plane_Result::Plane_Not_Needed;
  // Coincident or collinear points give a zero cross product. The negated comparison also refuses
  // a NaN length.
  if (!(norm > Tol)) return Plane_Result::Plane_Degenerate;
  v.Plane_Normal = n;
  constexpr double Deg = 57.29577951308232;
  // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder moves that to 0 to 360,
  // so -90 is stored as 270.
  v.Plane_Phi = static_cast<float>(
      std::fmod(std::atan2(static_cast<double>(n[1]), n[0]) * Deg + 360.0, 360.0));
  v.Plane_Theta = static_cast<float>(
      std::fmod(std::acos(static_cast<double>(n[2] / norm)) * Deg + 360.0, 360.0));
  const Vec3 p1 = Rotate_To_Plane_Frame(v, c1), p2 = Rotate_To_Plane_Frame(v, c2),
             p3 = Rotate_To_Plane_Frame(v, c3);
  for (std::size_t a = 0; a < 2; ++a) {
    const float lo = std::min({p1[a], p2[a], p3[a]}), hi = std::max({p1[a], p2[a], p3[a]});
    // The window is centred on the middle of the points' extent, not on their mean: first
    // coordinates 0, 1 and 4 give a centre of 2.
    const float mid = (lo + hi) / 2.0f;
    v.Plane_Window[2 * a] = mid - radius;
    v.Plane_Window[2 * a + 1] = mid + radius;
  }
  // After the turn the three points have the same third coordinate up to rounding, so one of them
  // is enough.
  v.Plane_Offset = p3[2];
  v.Plane_Mode = true;
  for (std::size_t p = 0; p < 3; ++p) {
    std::string text;
    for (std::size_t a = 0; a < 3; ++a) {
      if (a > 0) text += "   ";
      text += records::Formatted_Text("(f12.4)", {points[p][a]});
    }
    v.Plane_Text[p] = vdl::Fit(text, 40);
  }
  return Plane_Result::Plane_Defined;
}

std::string_view Plane_Message(Plane_Result r) {
  if (r == Plane_Result::Plane_Not_Needed) return "For these points you don\xEF\xBF\xBDt need define a plane";
  if (r == Plane_Result::Plane_Degenerate) return "The points aren\xEF\xBF\xBDt defining a plane";
  return "";
}

void Sample_Plane_Section(const Fourier_Map& map, Map_View& v) {
  if (!detail::Has_Density(map)) return;
  const auto& w = v.Plane_Window;
  // The divisor 49 has to agree with the one in Interpolate_Section, otherwise a density read back
  // would belong to another point of the plane.
  float sx = std::fabs(w[1] - w[0]) / 49.0f, sy = std::fabs(w[3] - w[2]) / 49.0f;
  if (sx <= Tol) sx = 1.0f;
  if (sy <= Tol) sy = 1.0f;
  float z_lo = v.Plane_Offset, z_hi = v.Plane_Offset;
  if (v.Adding_Layers) {
    z_lo = v.Plane_Offset - std::fabs(v.Layer_From);
    z_hi = v.Plane_Offset + std::fabs(v.Layer_To);
  }
  // The thickness is cut into ten steps, hence at most eleven planes. With offset 2 and layer
  // limits -0.5 and 0.5, z runs from 1.5 to 2.5 by 0.1. Without thickness the step becomes 1, and
  // the loop stops after its first plane.
  float d = std::fabs(z_hi - z_lo) / 10.0f;
  if (d <= Tol) d = 1.0f;
  for (int32_t depth = 0; depth < 11; ++depth) {
    const float z = z_lo + static_cast<float>(depth) * d;
    if (z > z_hi) break;
    for (int32_t k = 0; k < Plane_Points; ++k)
      for (int32_t j = 0; j < Plane_Points; ++j) {
        const Vec3 p = Rotate_From_Plane_Frame(
            v, {w[0] + static_cast<float>(j) * sx, w[2] + static_cast<float>(k) * sy, z});
        v.Section[Section_Index(v, j, k)] += Density_At(map, Convert_To_Fractional(map.Map_Cell, p));
      }
  }
}

// Expects the plot window and steps from Set_Oblique_Window. Each plot point is taken to
// fractional coordinates and interpolated between four points of a single grid layer. The returned
// size is the same whether or not anything was added.
std::array<int32_t, 2> Add_Oblique_Layer(const Fourier_Map& map, Map_View& v, int32_t layer) {
  const auto n = Frame_Dims(map, v.View_Axis);
  const std::array<int32_t, 2> m = {2 * (n[0] + 1) - 1, 2 * (n[1] + 1) - 1};
  if (!detail::Has_Density(map) ||
      v.Section.size() < static_cast<std::size_t>(m[0]) * static_cast<std::size_t>(m[1]))
    return m;
  // Layer n + 1 closes the cell and repeats layer 1: its remainder is 0, which is set to 1. The
  // coordinate c still uses the layer number as given.
  int32_t b = layer % (n[2] + 1);
  if (b == 0) b = 1;
  const float c = detail::Layer_Coordinate(v, layer);
  const Vec3 g = Convert_To_Cartesian(
      map.Map_Cell, detail::Crystal_Point(v.View_Axis, v.Section_Min[0], v.Section_Min[1], c));
  const auto ax = detail::Frame_Axes(v.View_Axis);
  const int32_t gl = b - 1;
  auto rho = [&](int32_t first, int32_t second) {
    std::array<int32_t, 3> at{};
    at[static_cast<std::size_t>(ax[0])] = first;
    at[static_cast<std::size_t>(ax[1])] = second;
    at[static_cast<std::size_t>(ax[2])] = gl;
    return detail::Rho_At(map, at[0], at[1], at[2]);
  };
  for (int32_t j = 0; j < m[1]; ++j)
    for (int32_t i = 0; i < m[0]; ++i) {
      const float f = v.Plot_X_Min + static_cast<float>(i) * v.Plot_X_Step;
      const float s = v.Plot_Y_Min + static_cast<float>(j) * v.Plot_Y_Step;
      Vec3 x{};
      x[static_cast<std::size_t>(ax[0])] = f;
      x[static_cast<std::size_t>(ax[1])] = s;
      x[static_cast<std::size_t>(ax[2])] = g[static_cast<std::size_t>(ax[2])];
      const Vec3 fr = Convert_To_Fractional(map.Map_Cell, x);
      const Axis_Cell p = Find_Axis_Cell(Wrap_Fraction(fr[static_cast<std::size_t>(ax[0])]), n[0]);
      const Axis_Cell q = Find_Axis_Cell(Wrap_Fraction(fr[static_cast<std::size_t>(ax[1])]), n[1]);
      const float r00 = rho(p.Lower, q.Lower), r01 = rho(p.Lower, q.Upper), r10 = rho(p.Upper, q.Lower),
                  r11 = rho(p.Upper, q.Upper);
      const float tp = p.Weight, tq = q.Weight;
      // Bilinear form: corners 1, 3, 5 and 7 (r00, r01, r10, r11) with both weights 0.5 give 1 + 1
      // + 2 + 0 = 4.
      const float value = r00 + tq * (r01 - r00) + tp * (r10 - r00) + tp * tq * (r11 - r01 - r10 + r00);
      if (Counted(v, value)) v.Section[Section_Index(v, i, j)] += value;
    }
  return m;
}

// Origin and step depend on how the section was filled: the plane window, the oblique plot window,
// or the fractional frame. Position (u, w) must be in those same units.
float Interpolate_Section(const Map_View& v, float u, float w) {
  float x0 = v.Section_Min[0], y0 = v.Section_Min[1], sx = v.Section_Step[0], sy = v.Section_Step[1];
  if (v.Plane_Mode) {
    x0 = v.Plane_Window[0];
    y0 = v.Plane_Window[2];
    sx = std::fabs(v.Plane_Window[1] - v.Plane_Window[0]) / 49.0f;
    sy = std::fabs(v.Plane_Window[3] - v.Plane_Window[2]) / 49.0f;
  } else if (v.Section_Oblique) {
    x0 = v.Plot_X_Min;
    y0 = v.Plot_Y_Min;
    sx = v.Plot_X_Step;
    sy = v.Plot_Y_Step;
  }
  // Fewer than two points on an axis leave no interval, and the cell search below would return a
  // negative index.
  if (v.Section_N1 < 2 || v.Section_N2 < 2 || !(sx > 0.0f) || !(sy > 0.0f)) return 0.0f;
  auto cell = [](float t, float origin, float step, int32_t count) {
    for (int32_t i = 0; i < count - 1; ++i) {
      const float lo = origin + static_cast<float>(i) * step;
      if (std::fabs(t - lo) <= Tol || (lo <= t && t <= lo + step)) return i;
    }
    // A position outside the range uses the last interval and is extrapolated from it, so callers
    // check the limits first.
    return count - 2;
  };
  const int32_t i = cell(u, x0, sx, v.Section_N1), j = cell(w, y0, sy, v.Section_N2);
  const float tu = (u - (x0 + static_cast<float>(i) * sx)) / sx,
              tw = (w - (y0 + static_cast<float>(j) * sy)) / sy;
  const float s00 = v.Section[Section_Index(v, i, j)], s10 = v.Section[Section_Index(v, i + 1, j)],
              s01 = v.Section[Section_Index(v, i, j + 1)], s11 = v.Section[Section_Index(v, i + 1, j + 1)];
  return (s00 * (1 - tw) + s01 * tw) * (1 - tu) + (s10 * (1 - tw) + s11 * tw) * tu;
}

}  // namespace maps::view
