/*
 * Prepares the flat section to be contoured and the texts, colours and atoms that go with it.
 * Build_Section sets the frame, chooses straight, oblique or plane sampling and sums one or more
 * layers into v.Section. Compute_Contour_Levels then spreads the levels; with added layers it
 * takes its range from the summed section and so must run after it. Set_Added_Layers, Set_Levels
 * and Reset_View change settings without rebuilding the section, so it and the levels have to be
 * computed again afterwards. Pointer_Status and Section_Atoms rely on the frame left by the last
 * build.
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
using map_files::Fourier_Map;

namespace {

// Start value for the searches of minimum and maximum.
constexpr float Huge = std::numeric_limits<float>::max();

// The fixed level colour sets #1 and #2 (red, green, blue).
constexpr std::array<std::array<int32_t, 3>, Max_Levels> Colour_Set_1 = {{
    {128, 255, 255}, {55, 255, 255},  {0, 255, 255}, {181, 218, 255}, {77, 166, 255},
    {6, 131, 255},   {153, 153, 255}, {94, 94, 255}, {0, 0, 249},     {0, 0, 170},
    {231, 81, 16},   {241, 107, 50},  {255, 128, 0}, {255, 152, 49},  {230, 169, 9},
    {247, 189, 36},  {249, 205, 89},  {206, 191, 2}, {251, 232, 2},   {254, 240, 73},
}};
constexpr std::array<std::array<int32_t, 3>, Max_Levels> Colour_Set_2 = {{
    {68, 120, 57},  {73, 150, 57},  {76, 186, 54},   {44, 252, 3},   {166, 163, 72},
    {199, 194, 55}, {224, 218, 33}, {250, 242, 0},   {120, 48, 6},   {158, 67, 14},
    {214, 91, 19},  {250, 144, 82}, {238, 167, 242}, {223, 99, 230}, {226, 50, 235},
    {242, 3, 255},  {31, 95, 115},  {37, 132, 161},  {18, 161, 204}, {3, 204, 255},
}};

// The crystal axis, 0 to 2, along which layers are counted; it indexes Layer_Index.
int32_t Layer_Axis(const Map_View& v) { return detail::Frame_Axes(v.View_Axis)[2]; }

// Rounds halves away from zero, so 2.5 gives 3. Values beyond 2e9 and infinities are cut to that
// size with their sign, and NaN gives the positive limit, because lround has no defined result for
// them.
int32_t Nint(float x) {
  if (!std::isfinite(x) || std::fabs(x) > 2.0e9f) return x < 0.0f ? -2000000000 : 2000000000;
  return static_cast<int32_t>(std::lround(x));
}

std::string F(std::string_view format, float x) { return records::Formatted_Text(format, {x}); }

}  // namespace

// Copies the map limits in the order of the viewing axis: first, second, layer. With limits 0 to 1
// and 50 grid intervals the step is 0.02. A grid count below 1 is taken as 1 so that the division
// holds.
void Set_Section_Frame(const Fourier_Map& map, Map_View& v) {
  const auto ax = detail::Frame_Axes(v.View_Axis);
  const auto& lim = map.Grid.Map_Limits;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto a = static_cast<std::size_t>(ax[i]);
    v.Section_Min[i] = lim[2 * a];
    v.Section_Max[i] = lim[2 * a + 1];
    const int32_t n = std::max(map.Grid.Grid_Dims[a], 1);
    v.Section_Step[i] = std::fabs(lim[2 * a + 1] - lim[2 * a]) / static_cast<float>(n);
  }
}

bool Is_Oblique(const Fourier_Map& map, const Map_View& v) {
  // View_Axis counts from 1, and the clamp keeps the index inside the three flags.
  const int32_t a = std::clamp(v.View_Axis, 1, 3);
  return map.Oblique[static_cast<std::size_t>(a - 1)];
}

// Outside plane mode this needs Section_Min, Section_Max and the layer step, so Set_Section_Frame
// must have run for the same viewing axis.
void Set_Oblique_Window(const Fourier_Map& map, Map_View& v) {
  auto& c = v.Section_Corners;
  if (v.Plane_Mode) {
    const auto& w = v.Plane_Window;
    // Corners go round the outline: (min, min), (min, max), (max, max), (max, min). The alignment
    // test below and the plot limits depend on this order.
    c = {{{w[0], w[2]}, {w[0], w[3]}, {w[1], w[3]}, {w[1], w[2]}}};
  } else {
    const float t = detail::Layer_Coordinate(v, v.Layer_Index[static_cast<std::size_t>(Layer_Axis(v))]);
    const auto ax = detail::Frame_Axes(v.View_Axis);
    const std::array<std::array<float, 2>, 4> hv = {{{v.Section_Min[0], v.Section_Min[1]},
                                                     {v.Section_Min[0], v.Section_Max[1]},
                                                     {v.Section_Max[0], v.Section_Max[1]},
                                                     {v.Section_Max[0], v.Section_Min[1]}}};
    for (std::size_t k = 0; k < 4; ++k) {
      const Vec3 x = Convert_To_Cartesian(map.Map_Cell,
                                          detail::Crystal_Point(v.View_Axis, hv[k][0], hv[k][1], t));
      c[k] = {x[static_cast<std::size_t>(ax[0])], x[static_cast<std::size_t>(ax[1])]};
    }
  }
  // Gives 2 if the edge from corner 0 to corner 3 is level, otherwise 1 if the edge from corner 0
  // to corner 1 is upright, and 0 if neither holds. A rectangle meets both conditions and gets 2.
  v.Edge_Alignment = std::fabs(c[3][1] - c[0][1]) <= Tol ? 2 : (std::fabs(c[1][0] - c[0][0]) <= Tol ? 1 : 0);
  // In plane mode the plot limits and steps stay untouched, since the plane window serves instead.
  if (v.Plane_Mode) return;
  v.Plot_X_Min = std::min({c[0][0], c[1][0], c[2][0], c[3][0]});
  v.Plot_X_Max = std::max({c[0][0], c[1][0], c[2][0], c[3][0]});
  v.Plot_Y_Min = std::min({c[0][1], c[1][1], c[2][1], c[3][1]});
  v.Plot_Y_Max = std::max({c[0][1], c[1][1], c[2][1], c[3][1]});
  const auto n = Frame_Dims(map, v.View_Axis);
  // Two steps per grid interval match the 2n + 1 points that Build_Section reserves: 50 intervals
  // give 100 steps and 101 points.
  v.Plot_X_Step = (v.Plot_X_Max - v.Plot_X_Min) / static_cast<float>(std::max(2 * n[0], 1));
  v.Plot_Y_Step = (v.Plot_Y_Max - v.Plot_Y_Min) / static_cast<float>(std::max(2 * n[1], 1));
}

// Size, mode flags and contents of the section are set together here. A map without density still
// leaves a section of the right size, filled with zeros.
void Build_Section(const Fourier_Map& map, Map_View& v) {
  // A count of 2 left from an earlier sum would run the loop below twice and add the same single
  // layer two times.
  if (!v.Adding_Layers) v.Interval_Count = 1;
  // Cleared before the plane branch returns, because the flag selects the origin and steps used
  // when the section is read back.
  v.Section_Oblique = false;
  if (v.Plane_Mode) {
    Set_Oblique_Window(map, v);
    // The section has to be sized and zeroed before sampling, which adds to it and indexes by
    // Section_N1.
    v.Section_N1 = v.Section_N2 = Plane_Points;
    v.Section.assign(static_cast<std::size_t>(Plane_Points) * Plane_Points, 0.0f);
    Sample_Plane_Section(map, v);
    return;
  }
  Set_Section_Frame(map, v);
  const auto n = Frame_Dims(map, v.View_Axis);
  const bool oblique = Is_Oblique(map, v);
  if (oblique) {
    Set_Oblique_Window(map, v);
    v.Section_Oblique = true;
    v.Section_N1 = 2 * (n[0] + 1) - 1;
    v.Section_N2 = 2 * (n[1] + 1) - 1;
  } else {
    // The display grid holds one more point per axis than the grid has intervals, so a straight
    // section includes the closing edge.
    v.Section_N1 = n[0] + 1;
    v.Section_N2 = n[1] + 1;
  }
  v.Section.assign(static_cast<std::size_t>(std::max(v.Section_N1, 0)) *
                       static_cast<std::size_t>(std::max(v.Section_N2, 0)),
                   0.0f);
  const auto& g = map.Grid.Grid_Dims;
  const std::size_t display = static_cast<std::size_t>(g[0] + 1) * static_cast<std::size_t>(g[1] + 1) *
                              static_cast<std::size_t>(g[2] + 1);
  // The copy loop reads Rho_Display without bounds checks, so a grid that is too short ends the
  // build here.
  if (map_files::Grid_Points(g) <= 0 || map.Rho_Display.size() < display) return;
  const auto ax = detail::Frame_Axes(v.View_Axis);
  const int32_t layers = std::max(n[2], 1);
  for (int32_t k = 0; k < std::clamp(v.Interval_Count, 1, 2); ++k) {
    int32_t first = v.Layer_Index[static_cast<std::size_t>(ax[2])], last = first;
    if (v.Adding_Layers) {
      const float step = v.Section_Step[2] > 0.0f ? v.Section_Step[2] : 1.0f;
      // Interval ends become layer numbers by dividing by the step: 0.1 to 0.2 at step 0.02 gives
      // layers 5 to 10. The limit is n, not n + 1, so 0 to 1 over 50 intervals sums layers 1 to 50
      // and leaves out the closing one.
      first = std::clamp(Nint(v.Interval_Start[static_cast<std::size_t>(k)] / step), 1, layers);
      last = std::clamp(Nint(v.Interval_End[static_cast<std::size_t>(k)] / step), 1, layers);
    }
    // A single chosen layer may be the closing one, n + 1, which is why this bound is one higher
    // than that for intervals.
    first = std::clamp(first, 1, n[2] + 1);
    last = std::clamp(last, 1, n[2] + 1);
    for (int32_t layer = first; layer <= last; ++layer) {
      if (oblique) {
        // Slanted layers are interpolated from Rho rather than copied from Rho_Display, and the
        // call applies the sign selection itself.
        Add_Oblique_Layer(map, v, layer);
        continue;
      }
      for (int32_t j = 0; j < v.Section_N2; ++j)
        for (int32_t i = 0; i < v.Section_N1; ++i) {
          std::array<std::size_t, 3> at{};
          at[static_cast<std::size_t>(ax[0])] = static_cast<std::size_t>(i);
          at[static_cast<std::size_t>(ax[1])] = static_cast<std::size_t>(j);
          // Layers count from 1 and the grid index from 0. The array at is filled in crystal order
          // so that one index formula serves all three viewing axes.
          at[static_cast<std::size_t>(ax[2])] = static_cast<std::size_t>(layer - 1);
          const float value =
              map.Rho_Display[at[0] + static_cast<std::size_t>(g[0] + 1) *
                                          (at[1] + static_cast<std::size_t>(g[1] + 1) * at[2])];
          if (v.Sum_All || (v.Sum_Positive && value >= 0.0f) || (v.Sum_Negative && value < 0.0f))
            v.Section[static_cast<std::size_t>(i) +
                      static_cast<std::size_t>(v.Section_N1) * static_cast<std::size_t>(j)] += value;
        }
    }
  }
}

// The range comes from the user's limits if set, otherwise from the map's density. The returned
// pair is the range itself, which the levels do not reach.
std::array<float, 2> Compute_Contour_Levels(const Fourier_Map& map, Map_View& v) {
  float lo = Huge, hi = -Huge;
  if (v.User_Levels) {
    lo = v.Level_Min;
    hi = v.Level_Max;
    if (v.Sigma_Levels) {
      // Limits in sigmas are multiplied by the map's sigma alone, without the mean.
      lo = v.Level_Sigma_Min * map.Grid.Rho_Sigma;
      hi = v.Level_Sigma_Max * map.Grid.Rho_Sigma;
    }
  } else if (detail::Has_Density(map)) {
    const auto points = static_cast<std::size_t>(map_files::Grid_Points(map.Grid.Grid_Dims));
    const auto [mn, mx] = std::minmax_element(map.Rho.begin(),
                                              map.Rho.begin() + static_cast<std::ptrdiff_t>(points));
    lo = *mn;
    hi = *mx;
  }
  // Sums of several layers exceed the range of single values, so the section's own extremes
  // replace both other choices, the user's limits included.
  if (v.Adding_Layers) {
    lo = Huge;
    hi = -Huge;
    for (const float s : v.Section) {
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
  }
  v.Level_Count = std::clamp(v.Level_Count, 1, Max_Levels);
  v.Contour_Levels.fill(0.0f);
  // Levels are evenly spaced strictly between the ends: four levels in the range 0 to 10 are 2, 4,
  // 6 and 8. Dividing by the count plus one keeps the extremes themselves out. Entries past the
  // count stay at zero.
  for (int32_t k = 1; k <= v.Level_Count; ++k)
    v.Contour_Levels[static_cast<std::size_t>(k - 1)] = lo + (hi - lo) * static_cast<float>(k) /
                                                                 static_cast<float>(v.Level_Count + 1);
  return {lo, hi};
}

// Returns left, lower, right and upper edges as fractions of the canvas. One scale serves both
// directions, so the section keeps its proportions.
std::array<float, 4> Plot_Area(const Fourier_Map& map, const Map_View& v, int32_t width, int32_t height) {
  const auto w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  const float up = 0.68f * h, across = (v.Legends_On ? 0.68f : 0.75f) * w;
  // Legends take room at the side, so the plot moves left and gets less width.
  const float cx = v.Legends_On ? 0.45f : 0.5f;
  float dh = 0.0f, dv = 0.0f, a = 1.0f, b = 1.0f;
  if (v.Plane_Mode) {
    dh = std::fabs(v.Plane_Window[1] - v.Plane_Window[0]);
    dv = std::fabs(v.Plane_Window[3] - v.Plane_Window[2]);
  } else if (v.Section_Oblique) {
    dh = std::fabs(v.Plot_X_Max - v.Plot_X_Min);
    dv = std::fabs(v.Plot_Y_Max - v.Plot_Y_Min);
  } else {
    const auto ax = detail::Frame_Axes(v.View_Axis);
    // A straight section is measured in fractions and needs the cell lengths to give real
    // proportions. The other two kinds are already Cartesian and keep a factor of 1.
    a = map.Map_Cell.Cell_Lengths[static_cast<std::size_t>(ax[0])];
    b = map.Map_Cell.Cell_Lengths[static_cast<std::size_t>(ax[1])];
    dh = std::fabs(v.Section_Max[0] - v.Section_Min[0]);
    dv = std::fabs(v.Section_Max[1] - v.Section_Min[1]);
  }
  // A section of no extent would divide by zero; a fixed area of the canvas is returned for it,
  // and for NaN too.
  if (!(a * dh > 0.0f) || !(b * dv > 0.0f)) return {cx - 0.375f, 0.16f, cx + 0.375f, 0.84f};
  // The tighter direction decides. On a 1000 by 500 canvas without legends, a 10 by 10 section has
  // 750 across and 340 up, so the scale is 34 and the area runs from 0.33 to 0.67 across and 0.16
  // to 0.84 up.
  const float s = std::min(across / (a * dh), up / (b * dv));
  const float hw = 0.5f * dh * a * s / w, hh = 0.5f * dv * b * s / h;
  return {cx - hw, 0.5f - hh, cx + hw, 0.5f + hh};
}

std::string Section_Status(const Fourier_Map& map, const Map_View& v) {
  static constexpr std::array<char, 3> Letter = {'X', 'Y', 'Z'};
  auto join = [](std::string text, std::string_view piece) {
    // Formatted numbers and letters are joined with one blank after trailing blanks are cut;
    // leading blanks of a number remain.
    text = vdl::Trimmed(text, vdl::Trim::Trailing);
    if (!text.empty()) text += ' ';
    return text + std::string(piece);
  };
  if (v.Plane_Mode) {
    if (v.Adding_Layers) return "";
    auto term = [](float x, std::string_view format) {
      // A negative number brings its own sign, so the plus is written just for zero and above.
      return x >= 0.0f ? "+ " + F(format, x) : F(format, x);
    };
    const float d = -(v.Plane_Normal[0] * v.Plane_Window[0] + v.Plane_Normal[1] * v.Plane_Window[2] +
                      v.Plane_Normal[2] * v.Plane_Offset);
    std::string t = "Plane ";
    t = join(t, F("(F10.3)", v.Plane_Normal[0]));
    t = join(t, "X");
    t = join(t, term(v.Plane_Normal[1], "(F10.3)"));
    t = join(t, "Y");
    t = join(t, term(v.Plane_Normal[2], "(F10.3)"));
    t = join(t, "Z");
    t = join(t, term(d, "(F12.3)"));
    return vdl::Fit(join(t, " = 0"), 100);
  }
  const int32_t axis = Layer_Axis(v);
  const char letter = Letter[static_cast<std::size_t>(axis)];
  const std::string name(1, letter);
  if (v.Adding_Layers)
    return vdl::Fit(records::Formatted_Text("(A,10X,F7.4,A,F7.4)",
                                            {" Add Layers " + name + " ", v.Layer_From, " <->", v.Layer_To}),
                    100);
  const auto a = static_cast<std::size_t>(axis);
  const int32_t layer = v.Layer_Index[a];
  // Layer 1 lies at the lower map limit: layer 6 at step 0.02 from 0 shows 0.1000. The total in
  // the text is the grid count plus one, as the closing layer can be chosen.
  const float z = static_cast<float>(layer - 1) * map.Grid.Grid_Step[a] + map.Grid.Map_Limits[2 * a];
  return vdl::Fit(
      records::Formatted_Text("(A,I3,A,I3,10X,A,F7.4)", {" Layer " + name + ": ", layer, "/",
                                                         map.Grid.Grid_Dims[a] + 1, " " + name + ": ", z}),
      100);
}

// Turns a fractional range into one or two intervals inside the cell, wrapping over its edges. A
// sum of 2 takes positive values, 3 negative ones, and any other number all of them. Build_Section
// later turns the intervals into layers.
bool Set_Added_Layers(Map_View& v, float from, float to, int32_t sum, std::string& message) {
  v.Interval_Start = {0.0f, 0.0f};
  v.Interval_End = {0.0f, 0.0f};
  v.Sum_All = sum != 2 && sum != 3;
  v.Sum_Positive = sum == 2;
  v.Sum_Negative = sum == 3;
  v.Adding_Layers = true;
  if (from >= 0.0f && to >= 0.0f) {
    // If both ends lie beyond the first cell their whole parts are dropped: 1.2 to 1.5 becomes 0.2
    // to 0.5.
    if (from > 1.0f && to > 1.0f) {
      from -= std::trunc(from);
      to -= std::trunc(to);
    }
    const float lo = std::min(from, to), hi = std::max(from, to);
    v.Layer_From = lo;
    v.Layer_To = hi;
    if (hi <= 1.0f) {
      v.Interval_Count = 1;
      v.Interval_Start[0] = lo;
      v.Interval_End[0] = hi;
    } else {
      // The range crosses the upper edge: 0.8 to 1.3 is summed as 0.8 to 1 and 0 to 0.3.
      v.Interval_Count = 2;
      v.Interval_Start = {lo, 0.0f};
      v.Interval_End = {1.0f, hi - std::trunc(hi)};
    }
  } else if (from < 0.0f && to < 0.0f) {
    // Both ends lie below the cell and are moved up by one: -0.3 to -0.1 becomes 0.7 to 0.9.
    v.Layer_From = from + 1.0f;
    v.Layer_To = to + 1.0f;
    v.Interval_Count = 1;
    v.Interval_Start[0] = std::min(v.Layer_From, v.Layer_To);
    v.Interval_End[0] = std::max(v.Layer_From, v.Layer_To);
  } else {
    const float lo = std::min(from, to), hi = std::max(from, to);
    v.Layer_From = from;
    v.Layer_To = to;
    if (hi - lo > 2.0f || hi > 1.0f) {
      message = hi - lo > 2.0f ? "Interval exceedes 2 units" : "Upper conditions exceedes the unit";
      // A refused interval sums nothing: the section stays a single layer.
      v.Adding_Layers = false;
      v.Interval_Count = 1;
      return false;
    }
    // The range crosses zero: -0.2 to 0.3 is summed as 0 to 0.3 and 0.8 to 1.
    v.Interval_Count = 2;
    v.Interval_Start = {0.0f, lo + 1.0f};
    v.Interval_End = {hi, 1.0f};
  }
  return true;
}

// Stores the limits for Compute_Contour_Levels. Sigma limits and density limits have separate
// fields, so setting one kind leaves the other as it was.
bool Set_Levels(const Fourier_Map& map, Map_View& v, int32_t count, float minimum, float maximum, bool sigma,
                std::string& message) {
  // With a zero sigma both limits would become 0 and all levels would coincide. The refusal comes
  // before anything is changed.
  if (sigma && !(std::fabs(map.Grid.Rho_Sigma) > 0.0f)) {
    message = "The map's sigma is zero: give the levels as density values";
    return false;
  }
  v.Level_Count = std::clamp(count, 1, Max_Levels);
  if (sigma) {
    v.Level_Sigma_Min = minimum;
    v.Level_Sigma_Max = maximum;
  } else {
    v.Level_Min = minimum;
    v.Level_Max = maximum;
  }
  v.Sigma_Levels = sigma;
  v.User_Levels = true;
  return true;
}

// Red is the lowest byte: (128, 255, 255) gives 128 + 65280 + 16711680 = 16777088. Parts must lie
// in 0 to 255, or they spill into the next colour.
int32_t Pack_Colour(int32_t red, int32_t green, int32_t blue) { return red + 256 * green + 65536 * blue; }

std::array<int32_t, Max_Levels> Level_Colours(const Map_View& v) {
  // Set 2 and the user's set 3 are chosen by number; any other number falls back to set 1. All
  // Max_Levels entries are filled, whatever Level_Count is.
  const auto& set = v.Colour_Set == 2 ? Colour_Set_2 : (v.Colour_Set == 3 ? v.User_Colours : Colour_Set_1);
  std::array<int32_t, Max_Levels> out{};
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = Pack_Colour(set[k][0], set[k][1], set[k][2]);
  return out;
}

void Reset_View(Fourier_Map& map, Map_View& v) {
  v.Adding_Layers = v.Show_Atoms = v.Legends_On = v.Plane_Mode = v.User_Levels = false;
  v.Interval_Count = 1;
  v.Layer_Index = {1, 1, 1};
  v.Sum_All = true;
  v.Sum_Positive = v.Sum_Negative = false;
  // The isosurface view stops here, so its map limits and viewing angles are left alone.
  if (v.View_Mode == 4) return;
  v.View_Azimuth = -90.0f;
  v.View_Elevation = 22.5f;
  auto& lim = map.Grid.Map_Limits;
  bool whole = true;
  // Limits alternate lower and upper, so even entries are compared with 0 and odd ones with 1.
  for (std::size_t i = 0; i < 6; ++i) whole = whole && std::fabs(lim[i] - (i % 2 == 0 ? 0.0f : 1.0f)) <= Tol;
  if (whole) return;
  for (std::size_t a = 0; a < 3; ++a) {
    const int32_t n = map.Grid.Grid_Dims[a];
    float step = n > 0 ? 1.0f / static_cast<float>(n) : 1.0f;
    if (step <= Tol) step = 1.0f;
    // The step goes back to one grid interval of the full cell. Steps and limits are restored
    // before the display grid is built from the map again.
    map.Grid.Grid_Step[a] = step;
  }
  lim = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  map_files::Build_Display_Grid(map);
}

// Takes the signed distance from the section: 16 within 1e-4 of it, 128 below and 192 above.
int32_t Atom_Colour(float distance) {
  if (std::fabs(distance) <= Tol) return 16;
  return distance < 0.0f ? 128 : 192;
}

// Moves every atom of the filled cell by whole cells and keeps the copies inside the section's
// slab. In plane mode the test uses Cartesian plane coordinates, otherwise fractional ones.
std::vector<Section_Atom> Section_Atoms(const Fourier_Map& map, const Map_View& v) {
  std::vector<Section_Atom> out;
  vdl::atoms::Atom_List cell;
  vdl::atoms::Set_Atoms_In_Cell(map.Map_SpG, map.Map_Atoms, cell, true);
  const auto ax = detail::Frame_Axes(v.View_Axis);
  std::array<float, 3> lo{}, hi{};
  std::array<int32_t, 3> t_lo{-1, -1, -1}, t_hi{1, 1, 1};
  const float c = detail::Layer_Coordinate(v, v.Layer_Index[static_cast<std::size_t>(ax[2])]);
  if (v.Plane_Mode) {
    // The slab reaches 0.1 to either side of the plane. The added tolerance keeps atoms lying on
    // an upper limit from being lost by rounding.
    lo = {v.Plane_Window[0], v.Plane_Window[2], v.Plane_Offset - 0.1f};
    hi = {v.Plane_Window[1] + Tol, v.Plane_Window[3] + Tol, v.Plane_Offset + 0.1f + Tol};
  } else {
    for (std::size_t i = 0; i < 2; ++i) {
      lo[static_cast<std::size_t>(ax[i])] = v.Section_Min[i];
      hi[static_cast<std::size_t>(ax[i])] = v.Section_Max[i] + Tol;
    }
    const auto l = static_cast<std::size_t>(ax[2]);
    // Without added layers the slab reaches one layer step to either side of the current layer.
    lo[l] = v.Adding_Layers ? v.Layer_From : c - v.Section_Step[2];
    hi[l] = (v.Adding_Layers ? v.Layer_To : c + v.Section_Step[2]) + Tol;
    for (std::size_t a = 0; a < 3; ++a) {
      // Shifts start one cell below the lower limit, because an atom at 0.9 needs a shift of -1 to
      // appear at -0.1. Limits 0 to 1 give shifts -1 to 1.
      t_lo[a] = Nint(map.Grid.Map_Limits[2 * a]) - 1;
      t_hi[a] = Nint(map.Grid.Map_Limits[2 * a + 1]);
    }
  }
  auto inside = [&](const Vec3& q) {
    for (std::size_t a = 0; a < 3; ++a)
      if (q[a] < lo[a] || q[a] > hi[a]) return false;
    return true;
  };
  for (const auto& atom : cell.Atoms) {
    if (!v.Show_Peaks && vdl::strings::Upper_Copy(atom.Label.substr(0, 2)) == "PK") continue;
    for (int32_t i = t_lo[0]; i <= t_hi[0]; ++i)
      for (int32_t j = t_lo[1]; j <= t_hi[1]; ++j)
        for (int32_t k = t_lo[2]; k <= t_hi[2]; ++k) {
          const Vec3 p = {atom.Coords[0] + static_cast<float>(i), atom.Coords[1] + static_cast<float>(j),
                          atom.Coords[2] + static_cast<float>(k)};
          Section_Atom s;
          s.Label = vdl::Fit(atom.Label, 20);
          if (v.Plane_Mode) {
            const Vec3 q = Rotate_To_Plane_Frame(v, Convert_To_Cartesian(map.Map_Cell, p));
            if (!inside(q)) continue;
            s.X = q[0];
            s.Y = q[1];
            s.Distance = q[2] - v.Plane_Offset;
          } else {
            if (!inside(p)) continue;
            // The slab test has already been made in fractions; a slanted section is drawn in
            // Cartesian units, so the plot position is converted while Distance stays fractional.
            const Vec3 q = Is_Oblique(map, v) ? Convert_To_Cartesian(map.Map_Cell, p) : p;
            s.X = q[static_cast<std::size_t>(ax[0])];
            s.Y = q[static_cast<std::size_t>(ax[1])];
            s.Distance = p[static_cast<std::size_t>(ax[2])] - c;
          }
          out.push_back(std::move(s));
        }
  }
  return out;
}

// Takes a position in the units of the plot and returns empty text outside the section. The
// density comes from the built section, so with added layers it is the sum.
std::string Pointer_Status(const Fourier_Map& map, const Map_View& v, float u, float w) {
  Vec3 at{};
  if (v.Plane_Mode) {
    const auto& pw = v.Plane_Window;
    if (u < pw[0] || u > pw[1] || w < pw[2] || w > pw[3]) return "";
    at = Convert_To_Fractional(map.Map_Cell, Rotate_From_Plane_Frame(v, {u, w, v.Plane_Offset}));
  } else {
    const auto ax = detail::Frame_Axes(v.View_Axis);
    const float c = detail::Layer_Coordinate(v, v.Layer_Index[static_cast<std::size_t>(ax[2])]);
    float p1 = u, p2 = w;
    if (v.Section_Oblique) {
      const Vec3 g = Convert_To_Cartesian(map.Map_Cell, detail::Crystal_Point(v.View_Axis, 0.0f, 0.0f, c));
      Vec3 x{};
      x[static_cast<std::size_t>(ax[0])] = u;
      x[static_cast<std::size_t>(ax[1])] = w;
      // The plot gives two Cartesian coordinates. The third is taken from the layer's height along
      // its axis, since the conversion back to fractions needs all three.
      x[static_cast<std::size_t>(ax[2])] = g[static_cast<std::size_t>(ax[2])];
      const Vec3 f = Convert_To_Fractional(map.Map_Cell, x);
      p1 = f[static_cast<std::size_t>(ax[0])];
      p2 = f[static_cast<std::size_t>(ax[1])];
    }
    // Tested in fractions, because the rectangular plot window of a slanted section also covers
    // corners outside the section.
    if (p1 < v.Section_Min[0] || p1 > v.Section_Max[0] || p2 < v.Section_Min[1] || p2 > v.Section_Max[1])
      return "";
    const auto l = static_cast<std::size_t>(ax[2]);
    const float layer = static_cast<float>(v.Layer_Index[l] - 1) * map.Grid.Grid_Step[l] +
                        map.Grid.Map_Limits[2 * l];
    at = detail::Crystal_Point(v.View_Axis, p1, p2, layer);
  }
  const float value = Interpolate_Section(v, u, w);
  return vdl::Fit(records::Formatted_Text("(A,F7.3,3X,A,F7.3,3X,A,F7.3,3X,A,F9.3)",
                                          {"X:", at[0], "Y:", at[1], "Z:", at[2], "Density:", value}),
                  80);
}

}  // namespace maps::view
