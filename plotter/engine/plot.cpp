// The 2D profile plot, its PRF layer and the redraws of the main window.
#include "plotter/engine/plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/multi.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

namespace plotter::engine {

namespace gr = graphics;
namespace pr = plotter::profiles;

// Does not return: it prints the fault, flushes it before the exit and ends the process with
// status 1. Callers rely on this, as Draw_Prf_Layer does when it indexes the profile list right
// after its range checks without an else branch.
void Stop_Program(const std::string& fault) {
  std::fprintf(stdout, "%s\n", fault.c_str());
  std::fflush(stdout);
  std::exit(1);
}

namespace {

// Points of a curve whose columns one chunk of the pool takes.
constexpr int32_t Points_A_Chunk = 65536;

// The kept points of the runs of points of one pixel column (column(i)
// of point i) that begin in [from, to) among the points [start, end)
// inside the window, each run followed to where it ends.
template <class Column>
void Keep_Column_Runs(std::span<const float> y, std::size_t start, std::size_t from, std::size_t to,
                      std::size_t end, const Column& column, std::vector<std::size_t>& kept) {
  // The outer loop below ends at "to" but the inner one at "end", so a run that crosses a chunk
  // border is finished by the chunk it began in. With a border at 65536 and one column holding
  // points 65530 to 65540, the first chunk takes the whole run and the next starts at 65541. No
  // column is split or kept twice.
  std::size_t i = from;
  // A run begun before the chunk is the chunk's before.
  if (i > start && i < end) {
    // Reading column(i - 1) needs a point before this one inside the window, hence the test i >
    // start above. For the first chunk from equals start, so nothing is skipped there.
    const long before = column(i - 1);
    while (i < to && column(i) == before) ++i;
  }
  while (i < to) {
    const long c = column(i);
    const std::size_t first = i;
    // The comparisons below are strict, so among equal values the first point stands for the
    // lowest or the highest.
    std::size_t low = i, high = i;
    while (i < end && column(i) == c) {
      if (y[i] < y[low]) low = i;
      if (y[i] > y[high]) high = i;
      ++i;
    }
    // First and last join the run to its neighbours, lowest and highest give its vertical extent.
    // Sorting puts the indices back in curve order and brings equal ones side by side, so the loop
    // can drop repeats: first 10, lowest 12, highest 10 and last 15 give 10, 12, 15.
    std::size_t four[4] = {first, low, high, i - 1};
    std::sort(four, four + 4);
    for (std::size_t k = 0; k < 4; ++k)
      if (k == 0 || four[k - 1] != four[k]) kept.push_back(four[k]);
  }
}

}  // namespace

// Returns ascending indices into x and y, not copies of the points. The x values must be in
// ascending order, since the window is found by walking from the left. A thinned curve keeps at
// most four points a column and one neighbour on either side of the window.
std::vector<std::size_t> Visible_Points(std::span<const float> x, std::span<const float> y, double xmin,
                                        double xmax, int columns) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<std::size_t> kept;
  // With no more points than columns there is nothing to gain, and the whole curve is returned,
  // points outside the window included. The negated comparison also catches a NaN limit, and an
  // empty window must not reach the division below.
  if (n <= static_cast<std::size_t>(std::max(columns, 1)) || !(xmax > xmin)) {
    kept.resize(n);
    for (std::size_t i = 0; i < n; ++i) kept[i] = i;
    return kept;
  }
  // Columns per unit of x. For a window from 10 to 20 over 1000 columns the scale is 100, and x =
  // 12.345 falls in column 234. A point exactly at xmax gets column 1000, which makes a run of its
  // own.
  const double scale = columns / (xmax - xmin);
  const auto column = [&](std::size_t i) { return static_cast<long>(std::floor((x[i] - xmin) * scale)); };
  std::size_t start = 0;
  // The last point left of the window and the first right of it join the
  // curve to the edges.
  while (start < n && x[start] < xmin) ++start;
  // From here [start, end) are the points within the window, both limits included. Either
  // neighbour may be missing, and the range is empty when the window lies between two points; the
  // two neighbours are then still kept, so a line is drawn across the window.
  std::size_t end = start;
  while (end < n && x[end] <= xmax) ++end;
  // The runs of points of one column, in chunks of points on the pool.
  const std::size_t inside = end - start;
  const std::size_t chunk = Points_A_Chunk;
  // Rounded up, so a part chunk counts: 130000 points make 2 chunks, and no points make none.
  const std::size_t chunks = (inside + chunk - 1) / chunk;
  // One list for each chunk lets the threads write without a lock. Joining the lists in chunk
  // order afterwards keeps the indices ascending whichever thread finished first.
  std::vector<std::vector<std::size_t>> parts(chunks);
  vdl::threads::For_Chunks(static_cast<int32_t>(chunks), [&](int32_t k) {
    const std::size_t from = start + static_cast<std::size_t>(k) * chunk;
    Keep_Column_Runs(y, start, from, std::min(end, from + chunk), end, column,
                     parts[static_cast<std::size_t>(k)]);
  });
  if (start > 0) kept.push_back(start - 1);
  for (const std::vector<std::size_t>& part : parts) kept.insert(kept.end(), part.begin(), part.end());
  if (end < n) kept.push_back(end);
  return kept;
}

namespace {

// While a picture goes to a file, the drawing routines draw on the file's
// target instead of a bitmap copied to the window.
bool drawing_to_file = false;

// The marker of a marker option: none, or the kit's marker for it.
int Kit_Marker(int option) {
  // Indexed by the option less one, so the clamped option has to lie between 1 and 8. Option 1
  // gives 0, which the drawing routines take as no marker, and option 3 gives 13.
  constexpr int markers[] = {0, 14, 13, 15, 16, 4, 5, 6};
  return markers[Clamped_Option(Option_List::Marker, option) - 1];
}

// Sets the size of markers as well as of text: the routines that draw markers call this with a
// marker size first. Only the two lowest bits of the style's code are passed on.
void Text_Style(int font, int style, int size) {
  gr::WGrTextFont(Option_Code(Option_List::Font, font), Option_Code(Option_List::Text_Style, style) & 3,
                  Get_Font_Width(size), Get_Font_Height(size));
}

// The pixel columns of the plot area on the current target.
int Plot_Columns() { return std::max(1, static_cast<int>((Plot_Right - Plot_Left) * gr::Target_Width())); }

// The points kept of a curve (or a copy with offset added to y) as one set
// of the presentation graphics.
void Draw_Kept(int kind, std::span<const float> x, std::span<const float> y,
               const std::vector<std::size_t>& kept, int colour, int colour2, int marker, int line_type,
               double width, double offset = 0) {
  if (kind == gr::Pg_Markers && marker == 0) return;  // "-none-"
  if (kept.empty()) return;
  std::vector<double> px(kept.size()), py(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    // The indices in kept refer to the spans handed in here, so they must come from a thinning of
    // the same x and of a curve of the same length. The offset is added to the copy and leaves the
    // profile as it is.
    px[k] = x[kept[k]];
    py[k] = y[kept[k]] + offset;
  }
  // A negative line type means "no line" in the profile styles, and it arrives here with the
  // markers of such a profile too; it is raised to 0 before it reaches the graphics.
  gr::IGrLineType(std::max(0, line_type));
  gr::IPgNewPlot(kind, 1, static_cast<int>(px.size()));
  gr::IPgStyle(1, 0, 0, 0, colour, colour2);
  gr::IPgMarker(1, marker);
  gr::IPgLineWidth(1, width);
  gr::IPgXYPairs(px, py);
  // Back to type 0, so that scales, ticks and frames drawn later do not take over the curve's line
  // type.
  gr::IGrLineType(0);
}

// The same for the curve thinned to what the pixel columns show.
void Draw_Curve(int kind, std::span<const float> x, std::span<const float> y, float xmin, float xmax,
                int colour, int colour2, int marker, int line_type, double width, double offset = 0) {
  // Draw_Kept makes the same test, but here it comes before the costly thinning.
  if (kind == gr::Pg_Markers && marker == 0) return;
  Draw_Kept(kind, x, y, Visible_Points(x, y, xmin, xmax, Plot_Columns()), colour, colour2, marker, line_type,
            width, offset);
}

// The points kept of the observed and the calculated curve of a profile.
struct Thinned_Profile {
  // Two lists, because the lowest and highest points of a column differ between the two curves.
  // The second stays empty for a profile that is not a Rietveld one.
  std::vector<std::size_t> y, y_calc;
};

// The points of a profile that the plot's curves draw: n points of x and y,
// and of y_calc for a refinement's profile.
std::size_t Drawn_Points(const pr::Plot_Profile& p) {
  // The count is raised to 0 before the cast, as a negative one would turn into a huge size. With
  // 1000 values of x and y and n_points 800 the result is 800; with n_points -1 it is 0.
  return std::min({p.x.size(), p.y.size(), static_cast<std::size_t>(std::max(p.n_points, 0))});
}

// The profiles' curves thinned to the pixel columns, each profile on a
// thread of its own (the drawing that follows is in the profiles' order).
std::vector<Thinned_Profile> Thin_Profiles(int nprof, float xmin, float xmax) {
  const pr::Plot_Profile_List& list = pr::List();
  // Profiles are numbered from 1, so there is one element more than profiles and element 0 stays
  // unused. Chunk c of the pool takes profile c + 1.
  std::vector<Thinned_Profile> thinned(static_cast<std::size_t>(nprof) + 1);
  // Asked of the graphics target once, before the pool starts, so that the threads make no
  // graphics calls.
  const int columns = Plot_Columns();
  vdl::threads::For_Chunks(nprof, [&](int32_t c) {
    const auto u = static_cast<std::size_t>(c + 1);
    // A hidden or empty profile leaves its entry empty, and Draw_Kept draws nothing for an empty
    // list.
    if (!list.profile_shown[u]) return;
    const pr::Plot_Profile& p = list.profiles[u];
    const std::size_t n = Drawn_Points(p);
    if (n == 0) return;
    const std::span<const float> x(p.x.data(), n);
    // Visible_Points itself hands chunks to the pool, so this is a pool call from within a pool
    // call.
    thinned[u].y = Visible_Points(x, std::span<const float>(p.y.data(), n), xmin, xmax, columns);
    if (list.rietveld_profile[u] && p.y_calc.size() >= n)
      thinned[u].y_calc = Visible_Points(x, std::span<const float>(p.y_calc.data(), n), xmin, xmax, columns);
  });
  return thinned;
}

// Makes the whole picture the drawing area, measured in frame units. Routines that switch to data
// units call this before they return, because the code after them places things as fractions of
// Frame_Width and Frame_Height.
void Frame_Units() {
  gr::IGrArea(0, 0, 1, 1);
  gr::IGrUnits(0, 0, Frame_Width, Frame_Height);
}

// The title's style, its letters narrowed as far as it takes for the text
// to stand within the picture from the place its justification gives it
// (the start, middle or end of the plot area).
void Fit_Title_Style(const std::string& title, char justify, int font, int style, int size) {
  constexpr double Margin = 0.01;  // of the picture's width, kept clear at its sides
  Text_Style(font, style, size);
  // Needed before the measuring: the text width is divided by Frame_Width to get a fraction of the
  // picture.
  Frame_Units();
  const double width = gr::Text_Width(title) / Frame_Width;
  // A centred title grows to both sides, so its room is twice the shorter distance from the middle
  // to a margin. For a plot area from 0.1 to 0.95 the middle is 0.525, the distances are 0.515 and
  // 0.465, and the room is 0.93.
  const double room = justify == 'L'   ? 1 - Margin - Plot_Left
                      : justify == 'R' ? Plot_Right - Margin
                                       : 2 * std::min(0.5 * (Plot_Left + Plot_Right) - Margin,
                                                      1 - Margin - 0.5 * (Plot_Left + Plot_Right));
  if (!(width > room)) return;
  // Width and height take the same factor, so the letters keep their proportions. A title 1.24
  // wide in a room of 0.93 is set at 0.75 of its size.
  const double f = room / width;
  gr::WGrTextFont(Option_Code(Option_List::Font, font), Option_Code(Option_List::Text_Style, style) & 3,
                  f * Get_Font_Width(size), f * Get_Font_Height(size));
}

// A window of positive extent: an empty one is widened about its middle.
void Widen(float& lo, float& hi) {
  // A usable window is left as it is. The test turns down equal, reversed and NaN limits, and an
  // extent that is not finite.
  if (hi > lo && std::isfinite(hi - lo)) return;
  const float middle = std::isfinite(lo) ? lo : 0.0f;
  // Five per cent of the middle, but at least 1: limits of 100 and 100 become 95 to 105, and 0 and
  // 0 become -1 to 1. For reversed limits the middle is the lower argument, not the mean of both.
  const float half = std::max(std::fabs(middle) * 0.05f, 1.0f);
  lo = middle - half;
  hi = middle + half;
}

// Both ends of a region belong to it. The first nexcl entries of the two limit lists are read, so
// the lists must be at least that long.
bool Inside_Region(const pr::Plot_Profile_File& f, float x) {
  for (int j = 0; j < f.nexcl; ++j)
    if (f.excl_low[static_cast<std::size_t>(j)] <= x && x <= f.excl_high[static_cast<std::size_t>(j)])
      return true;
  return false;
}

// The colours of the ticks of pair distances, by their code.
constexpr int Distance_Colours[19][3] = {
    {0, 255, 0},    {255, 0, 0},  {0, 0, 255},   {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {0, 0, 0},
    {31, 131, 184}, {0, 0, 191},  {234, 234, 0}, {255, 62, 62}, {255, 0, 0},   {249, 87, 9},  {206, 86, 0},
    {28, 209, 67},  {179, 21, 0}, {7, 178, 1},   {41, 130, 0},  {75, 46, 10}};

int Tick_Colour(const pr::Plot_Profile& p, const pr::Plot_Profile_File& f, std::size_t j, bool magnetic) {
  const int plain = Preferences().prf.reflection_colour;
  if (vdl::Same_Text(p.x_variable, "Distance") && p.x_label.find("ixel") == std::string::npos) {
    // The code wraps round the 19 colours, with a remainder of 0 or below going to the first: 23
    // gives colour 3, blue, and 20 gives colour 1, green.
    int c = f.refl_code[j] % 20;
    if (c <= 0) c = 1;
    if (c > 19) c = 1;
    const int* rgb = Distance_Colours[c - 1];
    return gr::Rgb(rgb[0], rgb[1], rgb[2]);
  }
  if (magnetic) {
    // This test has to come first, since a label with "Nuc.+Mag." also contains "Mag." and would
    // otherwise be coloured red.
    if (f.refl_label[j].find("Nuc.+Mag.") != std::string::npos) return gr::Rgb(0, 0, 255);
    if (f.refl_label[j].find("Mag.") != std::string::npos) return gr::Rgb(255, 0, 0);
  }
  return plain;
}

// The excluded stretch of a curve inside region k: its first and last
// point, or false when fewer than two points lie in it.
bool Region_Points(const pr::Plot_Profile& p, float lo, float hi, float xmin, float xmax, std::size_t& j1,
                   std::size_t& j2) {
  const std::size_t n = std::min(p.x.size(), static_cast<std::size_t>(std::max(p.n_points, 0)));
  // The empty profile is tested first because the last terms read p.x[0] and p.x[n - 1]. They
  // reject a region beyond either end of the data, which relies on ascending x. On false, j1 and
  // j2 are left untouched.
  if (n == 0 || lo > hi || lo >= xmax || hi <= xmin || lo > p.x[n - 1] || p.x[0] > hi) return false;
  std::size_t a = 0;
  while (a < n && !(lo <= p.x[a] && p.x[a] <= hi)) ++a;
  if (a == n) return false;
  // The walk down from the right needs no test for a miss: it stops at a at the latest, which is
  // known to lie in the region.
  std::size_t b = n - 1;
  while (b > a && !(lo <= p.x[b] && p.x[b] <= hi)) --b;
  if (b - a + 1 < 2) return false;
  j1 = a;
  j2 = b;
  return true;
}

}  // namespace

void Begin_Picture() {
  // For a file the target is already selected by the hardcopy, and selecting a bitmap here would
  // send the picture elsewhere.
  if (drawing_to_file) return;
  Plot_State& s = State();
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  // Measured while the window is the target, so the bitmap matches it pixel for pixel. A window
  // without extent still gets a bitmap of 1 by 1.
  const int width = std::max(1, gr::Target_Width()), height = std::max(1, gr::Target_Height());
  // The state owns one bitmap at a time, and the one before is destroyed here. Read plot_bitmap
  // from the state again after a redraw, as a handle kept from before it is no longer valid.
  if (s.plot_bitmap) gr::WBitmapDestroy(s.plot_bitmap);
  s.plot_bitmap = gr::WBitmapCreate(width, height);
  gr::IGrSelect(gr::Target_Bitmap, s.plot_bitmap);
}

void End_Picture() {
  if (drawing_to_file) return;
  // The bitmap stays in the state after the copy, for Plot_Restore. The window remains the target,
  // so marks drawn after this call land on the window and not in the bitmap.
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  gr::WBitmapPut(State().plot_bitmap, 0, 0);
}

// Draws, over the finished curves, the calculated curve, the difference, the background and the
// reflection ticks of the active profile, the first three by the state's show flags. It reads
// drawn_ymin and drawn_ymax, so Draw_Plot_Area must have run for this picture. The ticks leave
// data units set, and the caller goes back to frame units.
void Draw_Prf_Layer(int nprof, float xmin, float xmax, float, float) {
  Plot_State& s = State();
  pr::Plot_Profile_List& list = pr::List();
  const int active = list.profile_prf_active;
  // Profiles are numbered from 1, so 0 means that no profile is active. PRF mode must not be on in
  // that case, and Plot_ReMake sets the two together.
  if (active < 1) Stop_Program("Fault /grafo_graphics/plot_graph2d/034");
  if (active > nprof) Stop_Program("Fault /grafo_graphics/plot_graph2d/035");
  const pr::Plot_Profile& p = list.profiles[static_cast<std::size_t>(active)];
  const pr::Plot_Profile_File& f = list.files[static_cast<std::size_t>(active)];
  const auto& prf = Preferences().prf;
  const bool mono = vdl::Trimmed(f.kind, vdl::Trim::Both) == "MONO";
  // One label with "Mag." is enough to switch the whole profile to colouring by label in
  // Tick_Colour.
  bool magnetic = false;
  for (const std::string& label : f.refl_label)
    magnetic = magnetic || label.find("Mag.") != std::string::npos;
  const std::size_t n = std::min({p.x.size(), p.y.size(), p.y_calc.size()});
  const std::span<const float> x(p.x.data(), n);
  if (s.show_calc) {
    const std::span<const float> yc(p.y_calc.data(), n);
    if (mono) {
      Text_Style(1, 1, prf.ycalc.marker_size);
      Draw_Curve(gr::Pg_Markers, x, yc, xmin, xmax, prf.ycalc.colour, prf.ycalc.colour,
                 Kit_Marker(prf.ycalc.marker_type), prf.ycalc.line_style, 1);
    } else {
      Draw_Curve(gr::Pg_Line, x, yc, xmin, xmax, prf.ycalc.colour, prf.ycalc.colour, 0, prf.ycalc.line_style,
                 prf.ycalc.pitch);
    }
  }
  if (s.show_diff) {
    // Observed minus calculated, worked out anew at each drawing. Unless the file is of kind MONO,
    // points in excluded regions get 0, so the curve runs flat at diff_offset there. The chunks
    // write separate ranges of d and need no lock.
    std::vector<float> d(n);
    const auto count = static_cast<int32_t>(n);
    vdl::threads::For_Chunks(vdl::threads::Chunk_Count(count, Points_A_Chunk), [&](int32_t c) {
      const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(c, count, Points_A_Chunk);
      for (auto k = static_cast<std::size_t>(r.first); k < static_cast<std::size_t>(r.last); ++k)
        d[k] = mono || !Inside_Region(f, p.x[k]) ? p.y[k] - p.y_calc[k] : 0.0f;
    });
    if (mono) {
      Text_Style(1, 1, prf.ydif.marker_size);
      Draw_Curve(gr::Pg_Markers, x, d, xmin, xmax, prf.ydif.colour, prf.ydif.colour,
                 Kit_Marker(prf.ydif.marker_type), prf.ydif.line_style, 1, s.diff_offset);
    } else {
      Draw_Curve(gr::Pg_Line, x, d, xmin, xmax, prf.ydif.colour, prf.ydif.colour, 0, prf.ydif.line_style,
                 prf.ydif.pitch, s.diff_offset);
    }
  }
  // The background takes the style of the difference curve but no offset: it stands at its own
  // height among the data.
  if (s.show_bgr && p.background.size() >= n) {
    Text_Style(1, 1, prf.ydif.marker_size);
    Draw_Curve(gr::Pg_Markers, x, std::span<const float>(p.background.data(), n), xmin, xmax, prf.ydif.colour,
               prf.ydif.colour, Kit_Marker(prf.ydif.marker_type), prf.ydif.line_style, 1);
  }
  if (!s.show_refl || f.nphases <= 0) return;
  // Ticks in data units over the plot area.
  gr::IGrArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IGrUnits(xmin, s.drawn_ymin, xmax, s.drawn_ymax);
  gr::IGrLineWidth(prf.reflection_pitch);
  gr::IGrLineType(0);
  // Ticks of odd widths stand on pixel centres, so that they show in their
  // own colour.
  double d0 = 0, d1 = 0, unused = 0;
  // The device positions of the window's two edges, from which on_pixel converts between x and
  // pixels. They hold for the area and units set just above.
  gr::Units_To_Device(xmin, 0, &d0, &unused);
  gr::Units_To_Device(xmax, 0, &d1, &unused);
  const bool snap = d1 > d0 && prf.reflection_pitch % 2 == 1;
  auto on_pixel = [&](double at) {
    if (!snap) return at;
    // Moves x to the middle of the pixel it falls in. With edges at pixels 100 and 900 for x from
    // 10 to 50, x = 20.01 is at 300.2, goes to 300.5 and comes back as 20.025.
    const double d = d0 + (at - xmin) / (xmax - xmin) * (d1 - d0);
    return xmin + (std::floor(d) + 0.5 - d0) / (d1 - d0) * (xmax - xmin);
  };
  for (int j = 0; j < f.nrefl; ++j) {
    const auto u = static_cast<std::size_t>(j);
    const int phase = f.refl_phase[u];
    const float pos = f.refl_pos[u];
    // A phase outside 1 to Max_Tick_Phases has no place in the tick_top and tick_bottom tables, so
    // its reflections get no tick.
    if (phase < 1 || phase > Max_Tick_Phases || pos < xmin || pos > xmax) continue;
    gr::IGrColour(Tick_Colour(p, f, u, magnetic));
    const double at = on_pixel(pos);
    // The tick heights are stored relative to diff_offset, so ticks and difference curve move
    // together when that offset changes.
    gr::IGrJoin(at, s.diff_offset + s.tick_top[static_cast<std::size_t>(phase - 1)], at,
                s.diff_offset + s.tick_bottom[static_cast<std::size_t>(phase - 1)]);
  }
  gr::IGrLineWidth(1);
}

namespace {

// The plot area cleared to the background within its frame, its units the
// window's ranges.
void Draw_Plot_Area(float xmin, float xmax, float ymin, float ymax) {
  Plot_State& s = State();
  const auto& g = Preferences().graph2d;
  // The ranges as really drawn, after Widen, which may differ from plot_xmin and its fellows. The
  // PRF ticks, the highlighted reflections and the info box place themselves by these.
  s.drawn_xmin = xmin, s.drawn_xmax = xmax, s.drawn_ymin = ymin, s.drawn_ymax = ymax;
  Frame_Units();
  gr::IPgArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IGrBackground(g.background);
  // Clears the whole picture, as Frame_Units has just made that the area. The rectangle that
  // follows fills the plot area with the foreground colour.
  gr::IGrAreaClear();
  gr::IGrFillPattern(gr::Fill_Solid);
  gr::IGrColour(g.foreground);
  gr::IGrRectangle(Plot_Left * Frame_Width, Plot_Bottom * Frame_Height, Plot_Right * Frame_Width,
                   Plot_Top * Frame_Height);
  gr::IGrFillPattern(gr::Fill_Outline);
  gr::IPgUnits(xmin, ymin, xmax, ymax);
}

// The points of profile p in its excluded regions, drawn again in the
// colour of excluded regions.
void Draw_Excluded_Regions(const pr::Plot_Profile& p, const pr::Plot_Profile_File& f,
                           std::span<const float> x, std::span<const float> y, bool mono,
                           const Pref_Profile_Style& st, float xmin, float xmax) {
  const Plot_Preferences& pref = Preferences();
  // The graph's foreground is the colour the plot area was filled with, so with this option the
  // excluded points are painted out instead of marked.
  const int colour = pref.prf.excluded_matches_foreground ? pref.graph2d.foreground
                                                          : pref.prf.excluded_colour;
  for (int k = 0; k < f.nexcl; ++k) {
    std::size_t j1 = 0, j2 = 0;
    if (!Region_Points(p, f.excl_low[static_cast<std::size_t>(k)], f.excl_high[static_cast<std::size_t>(k)],
                       xmin, xmax, j1, j2))
      continue;
    // Both ends are included, hence the 1: points 40 to 59 make a span of 20. The stretch may
    // reach beyond the window, and Draw_Curve thins it like any curve.
    const std::span<const float> ex = x.subspan(j1, j2 - j1 + 1), ey = y.subspan(j1, j2 - j1 + 1);
    Draw_Curve(gr::Pg_Markers, ex, ey, xmin, xmax, colour, colour, Kit_Marker(st.marker_type), 0, 1);
    if (st.line_style >= 0 && !mono)
      Draw_Curve(gr::Pg_Line, ex, ey, xmin, xmax, colour, colour, 0, st.line_style, st.line_pitch);
  }
}

// Profile i in the style of its number: its markers, the error bars of a
// single-crystal file, its line, the calculated curve of a Rietveld profile
// and its excluded regions.
void Draw_Profile(int i, const Thinned_Profile& thinned, float xmin, float xmax, float ymin, float ymax) {
  const pr::Plot_Profile_List& list = pr::List();
  const Plot_Preferences& pref = Preferences();
  const auto u = static_cast<std::size_t>(i);
  const pr::Plot_Profile& p = list.profiles[u];
  const pr::Plot_Profile_File& f = list.files[u];
  // Twelve styles are used in turn, so profile 13 looks like profile 1. Draw_Legend picks its
  // colours by the same rule, and the two must agree.
  const Pref_Profile_Style& st = pref.profile_style[static_cast<std::size_t>((i - 1) % 12)];
  const std::size_t n = Drawn_Points(p);
  if (n == 0) return;
  const std::span<const float> x(p.x.data(), n), y(p.y.data(), n);
  const bool mono = vdl::Trimmed(f.kind, vdl::Trim::Both) == "MONO";
  Text_Style(1, 1, st.marker_size);
  Draw_Kept(gr::Pg_Markers, x, y, thinned.y, st.line_colour, st.marker_colour, Kit_Marker(st.marker_type),
            st.line_style, 1);
  // The bars run from y - sigma to y + sigma at each point, not just the thinned ones. They need
  // data units, and frame units are put back straight after.
  if (mono && p.sigma.size() >= n) {
    gr::IGrColour(st.line_colour);
    gr::IGrArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
    gr::IGrUnits(xmin, ymin, xmax, ymax);
    for (std::size_t k = 0; k < n; ++k) gr::IGrJoin(x[k], y[k] - p.sigma[k], x[k], y[k] + p.sigma[k]);
    Frame_Units();
  }
  if (st.line_style >= 0 && !mono)
    Draw_Kept(gr::Pg_Line, x, y, thinned.y, st.line_colour, st.marker_colour, 0, st.line_style,
              st.line_pitch);
  if (list.rietveld_profile[u] && p.y_calc.size() >= n)
    Draw_Kept(gr::Pg_Line, x, std::span<const float>(p.y_calc.data(), n), thinned.y_calc,
              pref.prf.ycalc.colour, pref.prf.ycalc.colour, 0, pref.prf.ycalc.line_style,
              pref.prf.ycalc.pitch);
  // Comes last, because the excluded points are drawn a second time on top of the curve.
  if (pref.prf.show_excluded && f.nexcl > 0) Draw_Excluded_Regions(p, f, x, y, mono, st, xmin, xmax);
}

// The title: that of several profiles, the one given, or that of the last
// profile (as shown, without a comment mark) up to its cell.
void Draw_Title(int nprof) {
  const pr::Plot_Profile_List& list = pr::List();
  const auto& g = Preferences().graph2d;
  // Position 1 means no title; the axis labels and the legend use the same number for "not shown".
  if (g.title.position == 1) return;
  std::string title;
  if (nprof >= 2) {
    title = g.multi_title;
  } else if (vdl::Trimmed(g.single_title, vdl::Trim::Both).size() >= 5) {
    // A given title counts when at least five characters are left after trimming; a shorter one
    // falls through to the title of the profile.
    title = g.single_title;
  } else if (nprof >= 1) {
    title = pr::Shown_Title(list.profiles[static_cast<std::size_t>(nprof)].title);
    if (const std::size_t cell = title.find("CELL:"); cell != std::string::npos) title.resize(cell);
  }
  gr::IGrColour(g.title.colour);
  // Trimmed before it is measured, as blanks at the ends would count in the width and shift a
  // centred title.
  title = vdl::Trimmed(title, vdl::Trim::Both);
  const char where = Position_Code(Option_List::Position, g.title.position)[0];
  Fit_Title_Style(title, where, g.title.font, g.title.style, g.title.size);
  gr::IPgTitle(title, where);
}

// The y scale on the left (its negative part hidden when asked in a PRF
// plot) and the x scale at ymin.
void Draw_Scales(float xmin, float ymin) {
  const Plot_State& s = State();
  const Plot_Preferences& pref = Preferences();
  const auto& g = pref.graph2d;
  gr::IGrColour(g.scale_y.colour);
  Text_Style(g.scale_y.font, g.scale_y.style, g.scale_y.size);
  gr::IPgYScaleLeft("TN");
  if (s.prf_mode && pref.prf.hide_negative) {
    double gx = 0, gy0 = 0;
    gr::IPgUnitsToGrUnits(xmin, 0, &gx, &gy0);
    // The scale is drawn in full first and its part below zero then painted over with the
    // background colour. This is needed only when y = 0 stands above the bottom edge of the plot
    // area.
    if (gy0 > Plot_Bottom * Frame_Height) {
      gr::IGrFillPattern(gr::Fill_Solid);
      gr::IGrColour(g.background);
      // Stops just short of the axis at the right and at nine tenths of the height of zero. With
      // the bottom edge at 80 and zero at 200 it covers 72 to 180. The x scale is drawn after
      // this, so its numbers are not wiped out.
      gr::IGrRectangle(0, 0.9 * Plot_Bottom * Frame_Height, Plot_Left * Frame_Width * 0.995, 0.9 * gy0);
      gr::IGrFillPattern(gr::Fill_Outline);
    }
  }
  gr::IGrColour(g.scale_x.colour);
  Text_Style(g.scale_x.font, g.scale_x.style, g.scale_x.size);
  gr::IPgXScalePosition(ymin);
  gr::IPgXScale("TN");
}

// The labels of the axes; outside a PRF plot the y label is that of the
// first profile when it gives one.
void Draw_Axis_Labels() {
  Plot_State& s = State();
  const pr::Plot_Profile_List& list = pr::List();
  const auto& g = Preferences().graph2d;
  if (g.label_y.position != 1) {
    // The label is stored in the state, not just drawn, so it stays the y title for later redraws.
    if (list.nperfiles >= 1 && !vdl::Used(list.profiles[1].y_label).empty() && !s.prf_mode)
      s.ytitle = list.profiles[1].y_label;
    const std::string code = Position_Code(Option_List::Y_Label_Position, g.label_y.position);
    // The code's first letter gives the place along the axis and its second the direction. For V,
    // top becomes R and bottom L, the end and the start of a text that runs upwards. Without V the
    // first letter has no effect and '9' is passed.
    const char where = code[0] == 'T' ? 'R' : code[0] == 'B' ? 'L' : 'C';
    gr::IGrColour(g.label_y.colour);
    Text_Style(g.label_y.font, g.label_y.style, g.label_y.size);
    gr::IPgYLabelLeft(vdl::Trimmed(s.ytitle, vdl::Trim::Both), code[1] == 'V' ? where : '9');
  }
  if (g.label_x.position != 1) {
    gr::IGrColour(g.label_x.colour);
    Text_Style(g.label_x.font, g.label_x.style, g.label_x.size);
    gr::IPgXLabel(vdl::Trimmed(s.xtitle, vdl::Trim::Both),
                  Position_Code(Option_List::Position, g.label_x.position)[0]);
  }
}

// The cross and the two rectangles of the centre target.
void Draw_Centre_Target() {
  gr::IGrColour(0);
  gr::IGrJoin(0.5 * Frame_Width, Plot_Bottom * Frame_Height, 0.5 * Frame_Width, Plot_Top * Frame_Height);
  gr::IGrJoin(Plot_Left * Frame_Width, 0.5 * Frame_Height, Plot_Right * Frame_Width, 0.5 * Frame_Height);
  // These corners are fixed frame units, both rectangles centred on (600, 400); unlike the cross
  // they do not follow Frame_Width and Frame_Height.
  gr::IGrRectangle(500, 320, 700, 480);
  gr::IGrRectangle(400, 240, 800, 560);
}

// A swatch of each profile's colour beside its file name.
void Draw_Legend(int nprof) {
  const pr::Plot_Profile_List& list = pr::List();
  const Plot_Preferences& pref = Preferences();
  const auto& g = pref.graph2d;
  Text_Style(g.legend.font, g.legend.style, g.legend.size);
  const double lx = g.legend.position == 2 ? 0.18 : g.legend.position == 3 ? 0.7 : 0.87;
  for (int i = 1; i <= nprof; ++i) {
    const Pref_Profile_Style& st = pref.profile_style[static_cast<std::size_t>((i - 1) % 12)];
    // Lines go down by 0.02 of the picture for each profile: the first stands at 0.8 and the
    // thirty-second, the last that Plot_Graph2d allows, at 0.18.
    const double ly = 0.8 - 0.02 * (i - 1);
    gr::IGrColour(st.line_colour);
    gr::IGrFillPattern(gr::Fill_Solid);
    gr::IGrRectangle(lx * Frame_Width, (ly - 0.004) * Frame_Height, (lx + 0.02) * Frame_Width,
                     (ly + 0.008) * Frame_Height);
    gr::IGrFillPattern(gr::Fill_Outline);
    gr::IGrCharJustify('L');
    gr::IGrCharOut((lx + 0.025) * Frame_Width, ly * Frame_Height,
                   vdl::Trimmed(list.files[static_cast<std::size_t>(i)].file_name, vdl::Trim::Both));
  }
}

}  // namespace

// Draws a whole picture back to front, so the order of the steps decides what covers what. The
// ranges are copies: widening them does not change the window kept in the state. The caller's
// target is not restored; outside a file export the window is selected at the end.
void Plot_Graph2d(int nprof, float xmin, float xmax, float ymin, float ymax) {
  const Plot_State& s = State();
  const pr::Plot_Profile_List& list = pr::List();
  const auto& g = Preferences().graph2d;
  Widen(xmin, xmax);
  Widen(ymin, ymax);
  nprof = std::clamp(nprof, 0, list.nperfiles);
  // 1. A fresh bitmap of the window's size.
  Begin_Picture();
  // 2. - 4.
  Draw_Plot_Area(xmin, xmax, ymin, ymax);
  // The thinned curves include a neighbour beyond either edge, so without clipping to the plot
  // area lines would run into the margins. Clipping goes back to 'G' before the title and scales,
  // which stand outside that area.
  gr::IPgClipRectangle('P');
  // 5. The curves.
  const std::vector<Thinned_Profile> thinned = Thin_Profiles(nprof, xmin, xmax);
  for (int i = 1; i <= nprof; ++i)
    if (list.profile_shown[static_cast<std::size_t>(i)])
      Draw_Profile(i, thinned[static_cast<std::size_t>(i)], xmin, xmax, ymin, ymax);
  gr::IPgClipRectangle('G');
  // 6. The title.
  gr::IGrLineWidth(1);
  Draw_Title(nprof);
  // 7. - 9. The scales.
  Draw_Scales(xmin, ymin);
  // 10. - 11. The axis labels.
  Draw_Axis_Labels();
  // 12. The PRF layer.
  if (s.prf_mode) {
    gr::IPgClipRectangle('P');
    Draw_Prf_Layer(nprof, xmin, xmax, ymin, ymax);
    gr::IPgClipRectangle('G');
  }
  // The PRF layer may have left data units set, while the centre target below counts in frame
  // units.
  Frame_Units();
  // 14. The centre target.
  gr::IGrLineWidth(1);
  gr::IGrFillPattern(gr::Fill_Outline);
  if (s.centre_cross) Draw_Centre_Target();
  // 15. The border.
  gr::IGrLineWidth(2);
  gr::IGrColour(0);
  gr::IPgBorder();
  gr::IGrLineWidth(1);
  // 16. The legend.
  if (g.legend.position != 1 && list.nperfiles <= 32 && nprof >= 1) Draw_Legend(nprof);
  // 17. Into the window.
  End_Picture();
}

// Sets the x range of the data and the window to the same values, so a zoom in x is lost. The
// range spans the profiles that have points, hidden ones included.
void Plot_Set_XRange() {
  Plot_State& s = State();
  const pr::Plot_Profile_List& list = pr::List();
  constexpr float huge = std::numeric_limits<float>::max();
  // Started the wrong way round, so the first profile with points sets both limits.
  float lo = huge, hi = -huge;
  const bool trim = Preferences().prf.ignore_excluded_at_sides;
  for (int i = 1; i <= list.nperfiles; ++i) {
    const pr::Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
    const pr::Plot_Profile_File& f = list.files[static_cast<std::size_t>(i)];
    if (p.x.empty() || p.n_points < 1) continue;
    float a = p.x.front(), b = p.x[std::min(p.x.size(), static_cast<std::size_t>(p.n_points)) - 1];
    if (trim) {
      a = p.x_min;
      b = p.x_max;
      for (int j = 0; j < f.nexcl; ++j) {
        const float l = f.excl_low[static_cast<std::size_t>(j)], u = f.excl_high[static_cast<std::size_t>(j)];
        // Moves the left limit past a region that covers it or begins at or below zero; the second
        // loop does the like on the right. For x from 5 to 160 with regions 0 to 10 and 150 to 180
        // the range becomes 10 to 150.
        if (l <= 0 || a >= l) a = std::max(a, u);
      }
      for (int j = 0; j < f.nexcl; ++j) {
        const float l = f.excl_low[static_cast<std::size_t>(j)], u = f.excl_high[static_cast<std::size_t>(j)];
        if (b <= u) b = std::min(b, l);
      }
    }
    lo = std::min(lo, a);
    hi = std::max(hi, b);
  }
  s.data_xmin = lo;
  s.data_xmax = hi;
  s.plot_xmin = lo;
  s.plot_xmax = hi;
}

// Rebuilds what follows from the profile list after it has changed: ranges, PRF layout, menu items
// and mode, then draws. Zooms are dropped, and with a single profile so are the peaks, background
// points and generated reflections.
void Plot_ReMake() {
  Plot_State& s = State();
  pr::Plot_Profile_List& list = pr::List();
  // A remake from a calculation sub-mode or a view of the series (the
  // list changed under it) goes back to the plain plot of the list.
  const bool plain = In_Mode(Mode_None) || In_Mode(Mode_Single) || In_Mode(Mode_Multi);
  if (!plain && In_Mode(Mode_Calculation)) kit::WindowOutStatusBar(1, " ");
  // Must come before the ranges, which would stay at their reversed starting values without a
  // profile, and before the code below that reads profile 1.
  if (list.nperfiles == 0) {
    if (!plain) Reset_Menu_State();
    Plot_Start_Screen();
    return;
  }
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  Plot_Set_XRange();
  constexpr float huge = std::numeric_limits<float>::max();
  s.data_ymin = huge;
  s.data_ymax = -huge;
  for (int i = 1; i <= list.nperfiles; ++i) {
    s.data_ymin = std::min(s.data_ymin, list.profiles[static_cast<std::size_t>(i)].y_min);
    s.data_ymax = std::max(s.data_ymax, list.profiles[static_cast<std::size_t>(i)].y_max);
  }
  // A flat pattern still gets a window of some height.
  float range = s.data_ymax - s.data_ymin;
  // For a flat pattern at 500 the range is taken as 50, which gives a window from 497.5 to 502.5.
  // At a height of 0 the range is 1.
  if (!(range > 0) || !std::isfinite(range)) range = std::max(std::fabs(s.data_ymax) * 0.1f, 1.0f);
  s.plot_ymax = s.data_ymax + 0.05f * range;
  s.plot_ymin = s.data_ymin - 0.05f * range;
  s.first_pattern = 1;
  s.last_pattern = list.nperfiles;
  // The strip below the data for ticks and difference curve. For data from 0 to 1000 the zone is
  // 140 high, the zero of the difference lies at -140 and the PRF window begins at -200, while the
  // plain window begins at -50.
  s.tick_zone = 0.14f * range;
  s.diff_offset = s.data_ymin - 0.14f * range;
  s.prf_ymin = s.data_ymin - 0.2f * range;
  kit::WMenuSetState(40016, kit::Item_Enabled, 1);
  s.prf_mode = false;
  list.profile_prf_active = 0;
  // The first PRF file of the list becomes the active one and ends the loop; later ones are drawn
  // as ordinary profiles.
  for (int i = 1; i <= list.nperfiles && !s.prf_mode; ++i)
    if (pr::Is_Prf_Kind(list.files[static_cast<std::size_t>(i)])) {
      list.profile_prf_active = i;
      s.prf_mode = true;
    }
  if (s.prf_mode) {
    s.plot_ymin = s.prf_ymin;
    s.nphases = list.files[static_cast<std::size_t>(list.profile_prf_active)].nphases;
    if (s.nphases > 0) {
      // Phases are stacked downwards in rows of 8 steps, a tick of 7 and a gap of 1. Two phases in
      // a zone of 140 give a step of 3.89: phase 1 spans 101.1 to 73.9 and phase 2 spans 70 to
      // 42.8, counted upwards from diff_offset. Focus_Y_Range repeats these formulas, so change
      // both together.
      s.tick_step = s.tick_zone / static_cast<float>(8 * s.nphases + 20);
      for (int k = 1; k <= std::min(s.nphases, Max_Tick_Phases); ++k) {
        s.tick_top[static_cast<std::size_t>(k - 1)] = s.tick_zone -
                                                      static_cast<float>(8 * k + 2) * s.tick_step;
        s.tick_bottom[static_cast<std::size_t>(k - 1)] = s.tick_zone -
                                                         static_cast<float>(8 * k + 9) * s.tick_step;
      }
    }
  }
  s.mixed_xspace = false;
  // Profile 1 exists here, as an empty list has already returned. The other profiles are compared
  // with it to tell whether they share one x variable.
  const std::string first = vdl::Trimmed(list.profiles[1].x_variable, vdl::Trim::Trailing);
  for (int i = 2; i <= list.nperfiles; ++i)
    if (!vdl::Same_Text(list.profiles[static_cast<std::size_t>(i)].x_variable, first)) s.mixed_xspace = true;
  kit::WMenuSetState(40042, kit::Item_Enabled, !s.mixed_xspace && first == "2theta");
  kit::WMenuSetState(40043, kit::Item_Enabled, !s.mixed_xspace && first == "TOF");
  if (list.nperfiles == 1) {
    Set_Mode_Calculation(Calc_None);
    Set_Mode_Single();
    s.peaks.clear();
    s.background_points.clear();
    s.generated_reflections.clear();
    s.generated_labels.clear();
    if (s.prf_mode)
      for (int c : {40095, 40099, 40154}) kit::WMenuSetState(c, kit::Item_Enabled, 0);
  } else {
    if (!plain) Set_Mode_Calculation(Calc_None);
    Set_Mode_Multi();
  }
  Plot_Graph2d(list.nperfiles, s.plot_xmin, s.plot_xmax, s.plot_ymin, s.plot_ymax);
}

namespace {

// Graphics area the plot area, units the window.
void Window_Units(float xmin, float xmax, float ymin, float ymax) {
  // Switches the graphics from frame to data units; whoever calls this goes back with Frame_Units
  // when done.
  gr::IGrArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IGrUnits(xmin, ymin, xmax, ymax);
}

// The y units that span as many pixels as one x unit.
double Y_Units_Per_X_Unit() {
  // Measures with the units in force, so Window_Units must come first. Differences are used so
  // that the origin drops out. If one x unit is 10 pixels and one y unit 0.5, the result is 20; a
  // y unit of no height gives 1 instead of a division by zero.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gr::Units_To_Device(0, 0, &x0, &y0);
  gr::Units_To_Device(1, 0, &x1, &y1);
  gr::Units_To_Device(0, 1, &x2, &y2);
  const double per_y = std::fabs(y2 - y0);
  return per_y > 0 ? std::fabs(x1 - x0) / per_y : 1.0;
}

// The overlay of the calculation sub-mode, over the picture on the target.
void Calculation_Overlay() {
  const Plot_State& s = State();
  if (!In_Mode(Mode_Calculation)) return;
  switch (s.calc_mode) {
    case Calc_Profile_Fit:
      // Once the fit is done its construction marks are no longer drawn.
      if (!s.fit.done) Draw_Profile_Fit_Overlay(s.plot_xmin, s.plot_xmax, s.plot_ymin, s.plot_ymax);
      break;
    case Calc_Peaks: Draw_Peak_Overlay(s.plot_xmin, s.plot_xmax, s.plot_ymin, s.plot_ymax); break;
    case Calc_Background: Draw_Background_Overlay(s.plot_xmin, s.plot_xmax, s.plot_ymin, s.plot_ymax); break;
    case Calc_Hkl_Gen: Draw_HklGen_Overlay(s.plot_xmin, s.plot_xmax, s.plot_ymin, s.plot_ymax); break;
    default: break;
  }
  Frame_Units();
}

}  // namespace

void Plot_Refresh() {
  const Plot_State& s = State();
  if (In_Mode(Mode_None)) {
    Plot_Start_Screen();
  } else if (In_Mode(Mode_Single) || In_Mode(Mode_Multi) || In_Mode(Mode_Calculation)) {
    Plot_Graph2d(pr::List().nperfiles, s.plot_xmin, s.plot_xmax, s.plot_ymin, s.plot_ymax);
    // Must follow the picture: Plot_Graph2d ends by copying the bitmap to the window, which would
    // cover marks drawn earlier.
    Calculation_Overlay();
  } else if (In_Mode(Mode_Contour))
    Plot_Graph2DContour(s.drawn_xmin, s.drawn_xmax, s.first_pattern, s.last_pattern);
  else if (In_Mode(Mode_3D_Surface))
    Plot_Graph3DSurf(s.view_rotation, s.view_elevation);
  else if (In_Mode(Mode_3D))
    Plot_Graph3D(pr::List().nperfiles, s.data_xmin, s.data_xmax, s.data_ymin, s.data_ymax, s.view_rotation,
                 s.view_elevation);
}

void Plot_Restore() {
  const Plot_State& s = State();
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  // Copies the kept bitmap instead of drawing the curves again, which also wipes marks made
  // straight on the window. The calculation marks are not in the bitmap and are drawn afresh. In
  // the surface, 3D and contour modes nothing is copied.
  if (s.plot_bitmap && !In_Mode(Mode_3D_Surface) && !In_Mode(Mode_3D) && !In_Mode(Mode_Contour)) {
    gr::WBitmapPut(s.plot_bitmap, 0, 0);
    Calculation_Overlay();
  }
}

// Fits the y window to the points inside the present x window. It changes the state without
// drawing, so the caller has to redraw.
void Focus_Y_Range() {
  Plot_State& s = State();
  const pr::Plot_Profile_List& list = pr::List();
  float top = -std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::max();
  for (int i = 1; i <= list.nperfiles; ++i) {
    const pr::Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
    const std::size_t n = std::min(
        {p.x.size(), p.y.size(), static_cast<std::size_t>(std::max(p.n_points, 0))});
    for (std::size_t k = 0; k < n; ++k)
      if (s.plot_xmin < p.x[k] && p.x[k] < s.plot_xmax) {
        top = std::max(top, p.y[k]);
        bottom = std::min(bottom, p.y[k]);
      }
  }
  // Also true when no point lies in the window, as the limits then still have their reversed
  // starting values. The old y window stays in that case, and for a flat stretch.
  if (!(top > bottom)) return;
  const float d = 0.05f * (top - bottom);
  s.plot_ymax = top + d;
  const float low = bottom - d;
  if (!s.prf_mode) {
    s.plot_ymin = low;
    return;
  }
  // Here the 5 per cent margins count in the range, unlike in Plot_ReMake. Points from 100 to 300
  // give a top of 310, a low of 90 and r = 220, so diff_offset is 59.2 and prf_ymin 46.
  const float r = s.plot_ymax - low;
  s.diff_offset = low - 0.14f * r;
  s.prf_ymin = low - 0.2f * r;
  const int n = std::min(s.nphases, Max_Tick_Phases);
  if (n > 0) {
    s.tick_zone = 0.14f * r;
    s.tick_step = s.tick_zone / static_cast<float>(8 * s.nphases + 20);
    for (int k = 1; k <= n; ++k) {
      s.tick_top[static_cast<std::size_t>(k - 1)] = s.tick_zone - static_cast<float>(8 * k + 2) * s.tick_step;
      s.tick_bottom[static_cast<std::size_t>(k - 1)] = s.tick_zone -
                                                       static_cast<float>(8 * k + 9) * s.tick_step;
    }
  }
  // The window reaches down as far as what is shown needs: to prf_ymin with the difference curve,
  // else to the foot of the last phase's ticks, else to the data. With one phase and the numbers
  // above, the ticks end at 59.2 + 12.1 = 71.3.
  if (s.show_diff)
    s.plot_ymin = s.prf_ymin;
  else if (s.show_refl && n > 0)
    s.plot_ymin = s.diff_offset + s.tick_bottom[static_cast<std::size_t>(n - 1)];
  else
    s.plot_ymin = low;
}

namespace {

// The window an overlay is drawn in: its marks stay inside it.
struct Window_Box {
  double xmin, xmax, ymin, ymax;
  bool Holds(double x, double y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
};

// The part of the segment inside the window, drawn (nothing when it lies
// wholly outside).
void Join_Inside(const Window_Box& w, double x0, double y0, double x1, double y1) {
  // Clips by the line's parameter t, from 0 at the first end to 1 at the second. Each border gives
  // a t: where p is negative the line enters and t0 rises, where positive it leaves and t1 falls.
  // In a window from 0 to 10, a level line from x = -5 to 15 gets t0 = 0.25 and t1 = 0.75.
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - w.xmin, w.xmax - x0, y0 - w.ymin, w.ymax - y0};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 4; ++k) {
    // Parallel to this border, or a segment of no length: there is no crossing to compute, and a
    // negative q means that it lies outside.
    if (p[k] == 0) {
      if (q[k] < 0) return;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 <= t1) gr::IGrJoin(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
}

void Polyline_Inside(const Window_Box& w, const std::vector<double>& px, const std::vector<double>& py) {
  for (std::size_t k = 1; k < px.size() && k < py.size(); ++k)
    Join_Inside(w, px[k - 1], py[k - 1], px[k], py[k]);
}

// A background point's mark when the whole of it lies inside the window.
void Point_Inside(const Window_Box& w, double x, double y, double r) {
  // Half the height of the outer ellipse that Draw_Background_Point draws, in y units; the factors
  // 1.2 and 0.75 must match those there. Two opposite corners of the box around it then suffice
  // for the test.
  const double ry = 1.2 * 0.75 * r * Y_Units_Per_X_Unit();
  if (w.Holds(x - 1.2 * r, y - ry) && w.Holds(x + 1.2 * r, y + ry)) Draw_Background_Point(x, y, r);
}

}  // namespace

void Draw_Peak_Overlay(float xmin, float xmax, float ymin, float ymax) {
  if (State().peaks.empty()) return;
  Window_Units(xmin, xmax, ymin, ymax);
  const Window_Box w{xmin, xmax, ymin, ymax};
  gr::IGrColour(0);
  gr::IGrLineWidth(2);
  // A line from the foot of the window up to the peak's height; a peak outside the x range draws
  // nothing, and a taller one is cut at the top.
  for (const Detected_Peak& p : State().peaks) Join_Inside(w, p.x, ymin, p.x, p.height);
  gr::IGrLineWidth(1);
  Frame_Units();
}

void Draw_Background_Point(double x, double y, double r) {
  gr::IGrFillPattern(gr::Fill_Solid);
  // The larger ellipse comes first and the smaller is laid over it, which leaves a rim of 0.2 r.
  // Data units must be set, as the height is converted by Y_Units_Per_X_Unit to keep the shape the
  // same at any zoom.
  for (const auto& [radius, colour] :
       {std::pair{1.2 * r, gr::Rgb(128, 128, 0)}, std::pair{r, gr::Rgb(0, 0, 200)}}) {
    // An ellipse of axis ratio 0.75, as a polygon in the window's units.
    std::vector<double> px, py;
    for (int k = 0; k < 24; ++k) {
      const double a = 2 * M_PI * k / 24;
      px.push_back(x + radius * std::cos(a));
      py.push_back(y + 0.75 * radius * std::sin(a) * Y_Units_Per_X_Unit());
    }
    gr::IGrColour(colour);
    gr::IGrPolygonComplex(px, py);
  }
  gr::IGrFillPattern(gr::Fill_Outline);
}

void Draw_Background_Overlay(float xmin, float xmax, float ymin, float ymax) {
  const std::vector<Point>& points = State().background_points;
  if (points.size() < 2) return;
  Window_Units(xmin, xmax, ymin, ymax);
  const Window_Box w{xmin, xmax, ymin, ymax};
  gr::IGrColour(gr::Rgb(0, 0, 255));
  gr::IGrLineWidth(2);
  std::vector<double> px, py;
  for (const Point& p : points) {
    px.push_back(p.x);
    py.push_back(p.y);
  }
  Polyline_Inside(w, px, py);
  gr::IGrLineWidth(1);
  // Drawn after the line so that the marks cover it. The radius is 0.5 per cent of the window's
  // width, so marks keep their size on the screen when zoomed.
  for (const Point& p : points) Point_Inside(w, p.x, p.y, 0.005 * (xmax - xmin));
  Frame_Units();
}

void Draw_HklGen_Overlay(float xmin, float xmax, float ymin, float ymax) {
  if (State().generated_reflections.empty()) return;
  Window_Units(xmin, xmax, ymin, ymax);
  const Window_Box w{xmin, xmax, ymin, ymax};
  gr::IGrColour(gr::Rgb(0, 128, 0));
  gr::IGrLineWidth(1);
  for (const auto& r : State().generated_reflections) Join_Inside(w, r[0], ymin, r[0], r[1]);
  Frame_Units();
}

void Draw_Profile_Fit_Overlay(float xmin, float xmax, float ymin, float ymax) {
  const Profile_Fit_State& fit = State().fit;
  Window_Units(xmin, xmax, ymin, ymax);
  const Window_Box w{xmin, xmax, ymin, ymax};
  const double r = 0.003 * (xmax - xmin);
  const double dx = fit.line2.x - fit.line1.x;
  // The straight line y = a x + b through the two end points, level when both have the same x.
  // Points (10, 100) and (20, 120) give a = 2 and b = 80. It is used below only once both points
  // are defined.
  const double a = dx != 0 ? (fit.line2.y - fit.line1.y) / dx : 0, b = fit.line1.y - a * fit.line1.x;
  if (fit.line1_defined) {
    Point_Inside(w, fit.line1.x, fit.line1.y, r);
    if (fit.line2_defined) {
      const std::vector<Point>& points = State().background_points;
      std::vector<double> px, py;
      for (const Point& p : points) {
        Point_Inside(w, p.x, p.y, r);
        px.push_back(p.x);
        py.push_back(p.y);
      }
      Polyline_Inside(w, px, py);
      for (int k = 0; k < fit.npeaks && k < static_cast<int>(fit.peaks.size()); ++k) {
        const Fit_Peak& p = fit.peaks[static_cast<std::size_t>(k)];
        // Peaks are defined in order, so the first undefined one ends the list.
        if (!p.defined) break;
        Point_Inside(w, p.position, p.height, r);
        // Set again for each peak, because a mark drawn by Point_Inside leaves its own colour
        // behind.
        gr::IGrColour(gr::Rgb(0, 0, 255));
        gr::IGrLineWidth(1);
        Join_Inside(w, p.position, p.height, p.position, a * p.position + b);
        if (p.half_width_defined) {
          Point_Inside(w, p.half_width.x, p.half_width.y, r);
          // The half-width point mirrored about the peak: a peak at 15 with the point at 15.2 gets
          // its twin at 14.8.
          Point_Inside(w, 2 * p.position - p.half_width.x, p.half_width.y, r);
          gr::IGrColour(gr::Rgb(0, 0, 255));
          Join_Inside(w, p.half_width.x, p.half_width.y, 2 * p.position - p.half_width.x, p.half_width.y);
        }
      }
    }
  }
  Frame_Units();
}

// Takes reflection numbers counted from 1 and skips those out of range. The ticks are drawn over
// the window and not into the bitmap, so Plot_Restore takes them away again.
void Highlight_Reflections(const std::vector<int>& reflections) {
  if (reflections.empty()) return;
  const Plot_State& s = State();
  const pr::Plot_Profile_List& list = pr::List();
  if (list.profile_prf_active < 1 || list.profile_prf_active > list.nperfiles) return;
  const pr::Plot_Profile_File& f = list.files[static_cast<std::size_t>(list.profile_prf_active)];
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  // The ranges last drawn, not those of the state's next window, so the red ticks fall on the ones
  // in the picture.
  Window_Units(s.drawn_xmin, s.drawn_xmax, s.drawn_ymin, s.drawn_ymax);
  gr::IGrColour(gr::Rgb(255, 0, 0));
  gr::IGrLineWidth(3);
  for (int j : reflections) {
    if (j < 1 || j > f.nrefl) continue;
    const int phase = f.refl_phase[static_cast<std::size_t>(j - 1)];
    if (phase < 1 || phase > Max_Tick_Phases) continue;
    const float pos = f.refl_pos[static_cast<std::size_t>(j - 1)];
    gr::IGrJoin(pos, s.diff_offset + s.tick_top[static_cast<std::size_t>(phase - 1)], pos,
                s.diff_offset + s.tick_bottom[static_cast<std::size_t>(phase - 1)]);
  }
  gr::IGrLineWidth(1);
  Frame_Units();
}

void Mark_Pointed_HKLGen(const std::vector<int>& reflections) {
  const Plot_State& s = State();
  if (reflections.empty() || s.generated_reflections.empty()) return;
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  Window_Units(s.drawn_xmin, s.drawn_xmax, s.drawn_ymin, s.drawn_ymax);
  gr::IGrColour(gr::Rgb(255, 0, 0));
  gr::IGrLineWidth(3);
  for (int j : reflections) {
    if (j < 1 || j > static_cast<int>(s.generated_reflections.size())) continue;
    const auto& r = s.generated_reflections[static_cast<std::size_t>(j - 1)];
    gr::IGrJoin(r[0], s.drawn_ymin, r[0], r[1]);
  }
  gr::IGrLineWidth(1);
  Frame_Units();
}

void Draw_Info_Box(double x, double y, const std::vector<std::string>& lines, int width) {
  if (lines.empty()) return;
  const Plot_State& s = State();
  Frame_Units();
  gr::IPgArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IPgUnits(s.drawn_xmin, s.drawn_ymin, s.drawn_xmax, s.drawn_ymax);
  double gx = 0, gy = 0;
  // The point comes in data units, but the box is sized in frame units so that it does not change
  // with the zoom.
  gr::IPgUnitsToGrUnits(x, y, &gx, &gy);
  // Six units for each character of width and 20 for each line: 40 characters and 3 lines make a
  // box of 240 by 60. A box larger than the frame starts at 0, since the upper limit of the clamp
  // does not go below that.
  const double w = 6.0 * width, h = 20.0 * static_cast<double>(lines.size());
  // Kept inside the frame.
  gx = std::clamp(gx, 0.0, std::max(0.0, Frame_Width - w));
  gy = std::clamp(gy, 0.0, std::max(0.0, Frame_Height - h));
  gr::IGrFillPattern(gr::Fill_Solid);
  gr::IGrColour(gr::Rgb(220, 220, 220));
  gr::IGrRectangle(gx, gy, gx + w, gy + h);
  gr::IGrFillPattern(gr::Fill_Outline);
  gr::IGrColour(0);
  // Dark edges at the bottom and right and white ones at the left and top make the box look
  // raised.
  gr::IGrJoin(gx, gy, gx + w, gy);
  gr::IGrJoin(gx + w, gy, gx + w, gy + h);
  gr::IGrColour(gr::Rgb(255, 255, 255));
  gr::IGrJoin(gx, gy, gx, gy + h);
  gr::IGrJoin(gx, gy + h, gx + w, gy + h);
  gr::IGrColour(0);
  gr::WGrTextFont(101, 0, 0.007, 0.015);
  gr::IGrCharJustify('L');
  // The first line stands at the top: in a box 60 high the three lines are placed 46, 26 and 6
  // above its foot.
  for (std::size_t k = 0; k < lines.size(); ++k)
    gr::IGrCharOut(gx + 3, gy + h - 20.0 * (static_cast<double>(k) + 0.5) - 4,
                   vdl::Trimmed(lines[k], vdl::Trim::Both));
  Frame_Units();
}

void Plot_Start_Screen() {
  const Configuration& c = Config();
  const auto& m = Preferences().main_window;
  Begin_Picture();
  Frame_Units();
  gr::IPgArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IGrBackground(m.start_background);
  gr::IGrAreaClear();
  gr::IGrColour(m.start_foreground);
  gr::IGrCharJustify('C');
  gr::WGrTextFont(101, 1, 0.05, 0.07);
  gr::IGrCharOut(0.5 * Frame_Width, 0.6 * Frame_Height, c.program_name);
  gr::WGrTextFont(101, 3, 0.02, 0.04);
  gr::IGrCharOut(0.5 * Frame_Width, 0.5 * Frame_Height, c.description1);
  gr::IGrCharOut(0.5 * Frame_Width, 0.45 * Frame_Height, c.description2);
  gr::WGrTextFont(101, 1, 0.015, 0.03);
  gr::IGrCharOut(0.5 * Frame_Width, 0.2 * Frame_Height, c.program_version + "  " + c.program_date);
  gr::WGrTextFont(101, 0, 0.01, 0.02);
  // Left justification is put back, as it was changed above for the centred lines.
  gr::IGrCharJustify('L');
  End_Picture();
}

// Writes on whichever target is selected, so Export_Plot_To selects the bitmap or has the file's
// target open before the call.
void Plot_Program_Stamp() {
  const Configuration& c = Config();
  Frame_Units();
  gr::IGrColour(gr::Rgb(0, 0, 255));
  gr::IGrCharJustify('R');
  gr::WGrTextFont(101, 0, 0.006, 0.015);
  gr::IGrCharOut(
      Frame_Width * 0.99, Frame_Height * 0.02,
      vdl::Trimmed(c.program_name, vdl::Trim::Both) + " " + vdl::Trimmed(c.program_version, vdl::Trim::Both));
  gr::IGrCharJustify('L');
}

// The ending is compared as it is written, so ".SVG" counts as a bitmap, as does a name without a
// dot. No ending leads to the metafile format.
Export_Format Export_Format_Of(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::string ending = dot == std::string::npos ? "" : path.substr(dot);
  if (ending == ".ps") return Export_Format::PostScript;
  if (ending == ".svg") return Export_Format::Svg;
  if (ending == ".dxf") return Export_Format::Dxf;
  if (ending == ".cgm") return Export_Format::Cgm;
  return Export_Format::Bitmap;
}

bool Export_Plot_To(Export_Format format, const std::string& path) {
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  const int width = std::max(1, gr::Target_Width()), height = std::max(1, gr::Target_Height());
  if (format == Export_Format::Bitmap) {
    Plot_Refresh();
    // Plot_Refresh may have replaced the bitmap and left the window selected, so the handle is
    // read now and the bitmap selected again for the stamp. The stamped bitmap is then shown in
    // the window as well.
    gr::IGrSelect(gr::Target_Bitmap, State().plot_bitmap);
    Plot_Program_Stamp();
    const bool saved = gr::IGrSaveImage(path);
    gr::IGrSelect(gr::Target_Window, kit::Main_Window);
    gr::WBitmapPut(State().plot_bitmap, 0, 0);
    return saved;
  }
  gr::File_Kind kind = gr::File_Kind::PostScript;
  switch (format) {
    case Export_Format::PostScript: kind = gr::File_Kind::PostScript; break;
    case Export_Format::Svg: kind = gr::File_Kind::Svg; break;
    case Export_Format::Metafile: kind = gr::File_Kind::Emf; break;
    case Export_Format::Dxf: kind = gr::File_Kind::Dxf; break;
    case Export_Format::Cgm: kind = gr::File_Kind::Cgm; break;
    case Export_Format::Bitmap: break;
  }
  // Takes the window's size, so the file has the proportions of the screen. On failure the flag
  // below has not been set yet, and later drawing goes to the window as usual.
  if (!gr::Hardcopy_Begin(kind, path, width, height)) return false;
  // Must be set through the whole redraw, or Begin_Picture would select a bitmap in place of the
  // file, and must be cleared afterwards, or the window would no longer be repainted.
  drawing_to_file = true;
  Plot_Refresh();
  Plot_Program_Stamp();
  drawing_to_file = false;
  return !gr::Hardcopy_End().empty();
}

void Export_Plot_Graphics() {
  kit::WDialogLoad(Dialog_Export);
  kit::WDialogFieldState(1285, kit::Field_Disabled);  // no Windows metafiles here
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int position = 0;
  kit::WDialogGetRadioButton(1020, position);
  kit::WDialogUnload(Dialog_Export);
  // The button's number is cast to Export_Format further down, so the order of the buttons and the
  // values of that type must agree.
  if (position < 1 || position > 6) return;
  std::string name = "filename";
  kit::WSelectFile("Saving Graphics|*.*|", kit::Save_Dialog | kit::Asks_Overwrite, name,
                   "Exporting Graphics");
  if (kit::WInfoCommonDialog() != kit::Common_OK) return;
  if (vdl::Used(name).empty()) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, "Incorrect Filename", "Error Message");
    return;
  }
  // By the rule of the saves: a file there is replaced only after Yes, a
  // link is written through to its target, a read-only file is refused.
  const auto format = static_cast<Export_Format>(position);
  std::string name_written = name, file;
  // Settled before the export, so that the questions about an existing file concern the name
  // really written.
  if (format == Export_Format::Metafile) name_written = gr::Hardcopy_Path(gr::File_Kind::Emf, name_written);
  if (kit::Write_Export(
          name_written, {.what = "graphics file", .title = "Exporting Graphics", .why = ""},
          [format](const std::string& path) { return Export_Plot_To(format, path); },
          file) == kit::Exported::Failed)
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                     "The graphics file " + file + " could not be written; a file of that name is kept",
                     "Error Message");
}

}  // namespace plotter::engine
