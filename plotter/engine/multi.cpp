// The waterfall of a pattern series, its grid, its contour map and its
// surface.
#include "plotter/engine/multi.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"

namespace plotter::engine {

namespace {

namespace gr = graphics;
namespace pr = plotter::profiles;

// Turns the loaded patterns into pictures along two paths. Set_Multi_Grid checks that the patterns
// share their x values and fills the one grid that Grid returns; the contour and surface views
// only read that grid, so it has to be built before they are drawn. The waterfall reads the
// profiles straight from the list and needs no grid. Every view opens with Begin_Picture, sets
// area and units before it plots data, and closes with End_Picture. Profiles are counted from 1.
const pr::Plot_Profile& Profile(int i) { return pr::List().profiles[static_cast<std::size_t>(i)]; }

// Takes the smaller of the declared count and the x values held: 800 declared with 500 held gives
// 500. A negative count becomes 0 before the cast, which would otherwise turn it into a huge
// unsigned number.
std::size_t Stored(const pr::Plot_Profile& p) {
  return std::min(p.x.size(), static_cast<std::size_t>(std::max(p.n_points, 0)));
}

// Whether the temperatures of all profiles run strictly one way (after a
// first step that may hold).
bool Monotonic_Temperatures(int n) {
  if (n <= 2) return true;
  // The first pair sets the direction, and equal temperatures count as falling. So 300, 300, 290
  // passes, while 300, 300, 310 fails at its second step.
  const bool down = Profile(2).t_sample <= Profile(1).t_sample;
  for (int k = 2; k < n; ++k) {
    const float a = Profile(k).t_sample, b = Profile(k + 1).t_sample;
    if (down ? !(b < a) : !(b > a)) return false;
  }
  return true;
}

// Selects the whole picture in frame units. The contour view multiplies its plot fractions by the
// frame size to draw its rectangle, which fits only while these units are set.
void Frame() {
  gr::IGrArea(0, 0, 1, 1);
  gr::IGrUnits(0, 0, Frame_Width, Frame_Height);
}

// The factor scales the height as well as the width, so the 0.8 used for the contour key shrinks
// its letters both ways. Only the two lowest bits of the style code are passed on.
void Text(int font, int style, int size, double width_factor = 1.0) {
  gr::WGrTextFont(Option_Code(Option_List::Font, font), Option_Code(Option_List::Text_Style, style) & 3,
                  width_factor * Get_Font_Width(size), width_factor * Get_Font_Height(size));
}

// Never returns an empty span, so the axis units made from it have a width: no values give 0 to 1,
// and values that are all 5 give 5 to 6.
std::pair<double, double> Range(const std::vector<double>& v) {
  if (v.empty()) return {0, 1};
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  double a = *lo, b = *hi;
  if (!(b > a)) b = a + 1;
  return {a, b};
}

}  // namespace

Multi_Grid& Grid() {
  static Multi_Grid grid;
  return grid;
}

// The first check that fails sets the message and returns. The shared grid is written only after
// the last check, so a refused request leaves the previous grid complete.
bool Set_Multi_Grid(float xmin, float xmax, int first, int last, std::string& message) {
  const std::string space = vdl::Trimmed(State().xspace, vdl::Trim::Both);
  if (space != "2theta" && space != "TOF" && space != "mono" && space != "Distance" && space != "Lambda") {
    message = "Graphic type not permitted in present xspace";
    return false;
  }
  const int n = pr::List().nperfiles;
  // Comparing neighbours is enough, as equality carries along the chain. It covers every loaded
  // pattern, so one of another length refuses the grid even when it lies outside first to last.
  for (int i = 1; i < n; ++i)
    if (Stored(Profile(i)) != Stored(Profile(i + 1))) {
      message = "X Size mismatch data";
      return false;
    }
  for (int i = 1; i < n; ++i) {
    const pr::Plot_Profile &a = Profile(i), &b = Profile(i + 1);
    // The counts are known to be equal by now, so the count of profile 1 fits both arrays. The
    // values are compared exactly, with no tolerance.
    for (std::size_t k = 0; k < Stored(Profile(1)); ++k)
      if (a.x[k] != b.x[k]) {
        message = "X-values of different patterns are not equal ";
        return false;
      }
  }
  const pr::Plot_Profile& p1 = Profile(1);
  const std::size_t m = n >= 1 ? Stored(p1) : 0;
  std::size_t ilo = m, ihi = 0;
  bool any = false;
  for (std::size_t k = 0; k < m; ++k)
    if (p1.x[k] > xmin && p1.x[k] < xmax) {
      if (!any) ilo = k;
      ihi = k;
      any = true;
    }
  // Without a point inside the window, ilo is m and ihi is 0, and the unsigned difference could
  // wrap, hence the test. With x running 1 to 20 and a window of 5 to 16, indices 5 to 14 remain,
  // which is 10 points and just enough.
  const int nx = any ? static_cast<int>(ihi - ilo + 1) : 0;
  // The range is held to the loaded patterns.
  first = std::max(first, 1);
  // With 6 patterns loaded, a request for 3 to 99 becomes 3 to 6, whose 4 patterns are just
  // enough.
  last = std::min(last, n);
  const int ny = last - first + 1;
  if (ny < 4) {
    message = "Data points along Y < 4";
    return false;
  }
  if (nx < 10) {
    message = "Data points along X < 10";
    return false;
  }
  Multi_Grid& g = Grid();
  g.nx = nx, g.ny = ny;
  g.x.assign(p1.x.begin() + static_cast<std::ptrdiff_t>(ilo),
             p1.x.begin() + static_cast<std::ptrdiff_t>(ihi) + 1);
  // Judged over all loaded patterns, not only the chosen range. If the temperatures turn back
  // anywhere, the axis uses pattern numbers, which start at first and not at 1.
  const bool by_temperature = Monotonic_Temperatures(n);
  g.y.resize(static_cast<std::size_t>(ny));
  g.z.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0);
  for (int j = 0; j < ny; ++j) {
    const pr::Plot_Profile& p = Profile(first + j);
    g.y[static_cast<std::size_t>(j)] = by_temperature ? p.t_sample : static_cast<double>(first + j);
    for (int i = 0; i < nx; ++i) {
      const std::size_t k = ilo + static_cast<std::size_t>(i);
      // The x index runs fastest: with nx = 100, i = 2 and j = 3 land at 302. A pattern with fewer
      // y than x values is filled up with zeros.
      g.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * static_cast<std::size_t>(j)] =
          k < p.y.size() ? p.y[k] : 0.0;
    }
  }
  g.y_title = by_temperature ? "Temperature" : "Pattern";
  return true;
}

std::vector<double> Custom_Contour_Levels(double zmin, double zmax) {
  auto& c = Preferences().contour;
  c.granularity = std::clamp(c.granularity, 3, 50);
  // Clamped first, then cut by integer division, so 30 becomes 20, 19 becomes 16 and 7 becomes 4.
  c.bands = std::clamp(c.bands, 4, 20) / 4 * 4;
  std::vector<double> levels;
  // The first level lies one step above zmin and the last on zmax: 0 to 100 in 4 bands gives 25,
  // 50, 75 and 100.
  for (int k = 1; k <= c.bands; ++k) levels.push_back(zmin + k * (zmax - zmin) / c.bands);
  return levels;
}

std::vector<std::string> Contour_Key_Labels(int n) {
  std::vector<std::string> labels;
  for (int k = 1; k <= n; ++k) {
    std::string l = std::to_string(k);
    if (k == 1) l += " Min";
    if (k == n && n > 1) l += " Max";
    labels.push_back(l.substr(0, 8));
  }
  return labels;
}

void Plot_Graph2DContour(float xmin, float xmax, int first, int last) {
  Plot_State& s = State();
  const Plot_Preferences& pref = Preferences();
  const auto& c = pref.contour;
  const auto& g2 = pref.graph2d;
  const Multi_Grid& g = Grid();
  // The arguments are only recorded in the state; the axes below take their limits from the grid.
  s.drawn_xmin = xmin, s.drawn_xmax = xmax;
  s.first_pattern = first, s.last_pattern = last;
  Begin_Picture();
  Frame();
  gr::IPgArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IGrBackground(c.background);
  gr::IGrAreaClear();
  gr::IGrFillPattern(gr::Fill_Solid);
  gr::IGrColour(c.foreground);
  gr::IGrRectangle(Plot_Left * Frame_Width, Plot_Bottom * Frame_Height, Plot_Right * Frame_Width,
                   Plot_Top * Frame_Height);
  gr::IGrFillPattern(gr::Fill_Outline);
  const auto [x0, x1] = Range(g.x);
  const auto [y0, y1] = Range(g.y);
  const auto [z0, z1] = Range(g.z);
  gr::IPgUnits(x0, y0, x1, y1);
  // The 2D plot places its axis at its own floor: here it lies on the
  // lower edge.
  gr::IPgXScalePosition(y0);
  gr::IPgClipRectangle('P');
  // A grid that was never built has nx and ny of 0, and then only the axes and texts are drawn.
  if (g.nx >= 2 && g.ny >= 2) {
    if (c.type == 5) {
      const std::vector<double> levels = Custom_Contour_Levels(z0, z1);
      gr::IPgConLevels(levels);
      gr::IPgConFillSetting(Preferences().contour.granularity);
      for (std::size_t k = 0; k < levels.size(); ++k) {
        // The band limit of 20 bounds k, so the colour list needs an entry for each band up to
        // that number. It is indexed from 0, while the plot call counts bands from 1.
        const int colour = c.custom_colours[k];
        gr::IPgConFillColours(static_cast<int>(k + 1), colour, colour);
      }
      gr::IPgConFill2(g.z, g.nx, g.ny);
    } else if (c.type == 3 || c.type == 4) {
      // A shaded fill from the low colour to the high one.
      std::vector<double> levels;
      // These levels start on the minimum and stop one step below the maximum: 0 to 70 gives 0, 10
      // and so on up to 60.
      for (int k = 0; k < 7; ++k) levels.push_back(z0 + k * (z1 - z0) / 7);
      gr::IPgConLevels(levels);
      for (int k = 0; k < 7; ++k) {
        const int band = gr::Band_Colour(k, c.min_z_colour, c.max_z_colour);
        gr::IPgConFillColours(k + 1, band, band);
      }
      gr::IPgConFill2(g.z, g.nx, g.ny);
    } else {
      std::vector<double> levels;
      const int n = c.type == 2 ? 5 : 10;
      // The lines lie strictly between the extremes: 5 lines over 0 to 60 fall at 10, 20, 30, 40
      // and 50.
      for (int k = 1; k <= n; ++k) levels.push_back(z0 + k * (z1 - z0) / (n + 1));
      gr::IPgConLevels(levels);
      for (int k = 1; k <= n; ++k)
        gr::IPgConStyle(k, 0, k == 1 ? c.min_z_colour : k == 2 ? c.max_z_colour : 0);
      gr::IPgContour(g.z, g.nx, g.ny);
    }
  }
  gr::IPgClipRectangle('G');
  if (c.type == 5) {
    gr::IGrColour(g2.scale_y.colour);
    Text(g2.scale_y.font, g2.scale_y.style, g2.scale_y.size, 0.8);
    // Reads the band count after Custom_Contour_Levels has written the held value back, so there
    // are as many labels as filled levels.
    const std::vector<std::string> labels = Contour_Key_Labels(Preferences().contour.bands);
    gr::IPgKeyArea(0.87, 0.15, 0.99, 0.85);
    gr::IPgKeyAll(labels, 'R');
  }
  // Position 1 leaves the title out, whereas for the x label below it means 'C'.
  if (g2.title.position != 1) {
    gr::IGrColour(g2.title.colour);
    Text(g2.title.font, g2.title.style, g2.title.size);
    gr::IPgTitle(vdl::Trimmed(c.title, vdl::Trim::Both),
                 Position_Code(Option_List::Position, g2.title.position)[0]);
  }
  gr::IGrLineWidth(1);
  gr::IGrColour(g2.label_x.colour);
  Text(g2.label_x.font, g2.label_x.style, g2.label_x.size);
  gr::IPgXLabel(
      vdl::Trimmed(s.xtitle, vdl::Trim::Both),
      g2.label_x.position == 1 ? 'C' : Position_Code(Option_List::Position, g2.label_x.position)[0]);
  gr::IGrColour(g2.label_y.colour);
  Text(g2.label_y.font, g2.label_y.style, g2.label_y.size);
  // Tests the title that Set_Multi_Grid stored, so a new wording there has to keep "Patt" for
  // pattern numbers.
  gr::IPgYLabelLeft(g.y_title.find("Patt") != std::string::npos ? "Pattern" : "Temperature", '9');
  gr::IGrColour(g2.scale_x.colour);
  Text(g2.scale_x.font, g2.scale_x.style, g2.scale_x.size);
  gr::IPgXScale("TN");
  gr::IGrColour(g2.scale_y.colour);
  Text(g2.scale_y.font, g2.scale_y.style, g2.scale_y.size);
  gr::IPgYScaleLeft("TN");
  Frame();
  gr::IGrLineWidth(2);
  gr::IGrColour(0);
  gr::IPgBorder();
  gr::IGrLineWidth(1);
  End_Picture();
}

// Takes all three ranges from the stored grid and, unlike the other views, leaves the drawn limits
// in the state unchanged.
void Plot_Graph3DSurf(float rotation, float elevation) {
  const auto& sp = Preferences().surface3d;
  const Multi_Grid& g = Grid();
  Begin_Picture();
  Frame();
  gr::IPgArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IGrBackground(sp.background);
  gr::IGrColour(0);
  gr::IGrAreaClear();
  const auto [x0, x1] = Range(g.x);
  const auto [y0, y1] = Range(g.y);
  const auto [z0, z1] = Range(g.z);
  gr::IPgUnits(x0, y0, x1, y1);
  gr::IPgUnitsZ(z0, z1);
  gr::IPgElevation(elevation);
  gr::IPgRotation(rotation);
  if (g.nx >= 2 && g.ny >= 2) gr::IPg3DSurface7(g.z, g.nx, g.ny, sp.min_z_colour, sp.max_z_colour);
  gr::IGrColour(0xFF0000);  // blue
  gr::WGrTextFont(103, 0, 0.02, 0.04);
  gr::IPgTitle(vdl::Trimmed(sp.title, vdl::Trim::Both), 'C');
  gr::WGrTextFont(101, 0, 0.015, 0.03);
  gr::IGrColour(0);
  gr::IPgXScale("TN");
  gr::IPgYScaleLeft("TN");
  gr::IPgZScale("TN");
  gr::WGrTextFont(101, 0, 0.02, 0.04);
  gr::IPgXLabel(vdl::Trimmed(State().xtitle, vdl::Trim::Both), 'C');
  gr::IPgYLabelLeft(g.y_title, '9');
  End_Picture();
}

void Plot_Graph3D(int n, float xmin, float xmax, float zmin, float zmax, float rotation, float elevation) {
  const Plot_Preferences& pref = Preferences();
  Plot_State& s = State();
  s.drawn_xmin = xmin, s.drawn_xmax = xmax;
  Begin_Picture();
  Frame();
  gr::IPgArea(Plot_Left, Plot_Bottom, Plot_Right, Plot_Top);
  gr::IGrBackground(pref.graph3d.background);
  gr::IGrAreaClear();
  // Held to the loaded count. With none left, the cleared background is all that is drawn, and the
  // picture is still closed.
  n = std::min(n, pr::List().nperfiles);
  if (n >= 1) {
    std::size_t m = Stored(Profile(1));
    for (int i = 2; i <= n; ++i) m = std::min(m, Stored(Profile(i)));
    // A single profile or a flat series still gets a box of some depth and
    // height.
    gr::IPgUnits(xmin, 0, xmax > xmin ? xmax : xmin + 1, std::max(n - 1, 1));
    gr::IPgUnitsZ(zmin, zmax > zmin ? zmax : zmin + 1);
    gr::IPgElevation(elevation);
    gr::IPgRotation(rotation);
    std::vector<double> x(m), z(m);
    // Back to front, so that a nearer line passes over a farther one.
    for (int i = n; i >= 1; --i) {
      const pr::Plot_Profile& p = Profile(i);
      for (std::size_t k = 0; k < m; ++k) x[k] = p.x[k], z[k] = k < p.y.size() ? p.y[k] : 0.0;
      // Twelve styles serve in turn, so profile 13 has the colour of profile 1.
      const int colour = pref.profile_style[static_cast<std::size_t>((i - 1) % 12)].line_colour;
      gr::IPg3DLine(x, i - 1, z, colour);
    }
    gr::IGrColour(1);
    gr::WGrTextFont(101, 0, 0.013333, 0.04);
    gr::IPgTitle(vdl::Trimmed(pref.graph3d.title, vdl::Trim::Both), 'C');
    gr::IPgXScale("NT");
    gr::IPgZScale("NT");
    gr::IPgXLabel(vdl::Trimmed(s.xtitle, vdl::Trim::Both), 'C');
    gr::IPgYLabelLeft("Intensity (arb. units)", '9');
    // The depth axis has no numbers; its label stands beside its middle.
    double px = 0, py = 0, gx = 0, gy = 0;
    // Needs the units and angles set above. With 5 profiles the lines lie at depths 0 to 4 and the
    // label at depth 2, moved 8 pixels in x to stand clear of the box.
    gr::Surface_To_Pixels(xmax, 0.5 * (n - 1), zmin, &px, &py);
    gr::IGrUnitsFromPixels(static_cast<int>(px) + 8, static_cast<int>(py), &gx, &gy);
    gr::IGrCharJustify('L');
    gr::IGrCharOut(gx, gy, "Patterns");
  }
  End_Picture();
}

}  // namespace plotter::engine
