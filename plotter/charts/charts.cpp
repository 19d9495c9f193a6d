// The generic charts: lines and scatter, histogram, polar and pie.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "plotter/charts/window.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/graphs/gdf.hpp"
#include "vdl/common/text.hpp"

namespace plotter::charts {

using namespace plotter::graphs;

namespace {

namespace gr = graphics;
namespace en = plotter::engine;

// The curve style of curve k (from 0): the twelve profile styles in turn.
const en::Pref_Profile_Style& Style(int k) {
  // Curve 12 takes style 0 again. k must not be negative, since the cast to an unsigned index
  // would turn it into a huge one.
  return en::Preferences().profile_style[static_cast<std::size_t>(k % 12)];
}

char Justify(int position) { return position == 1 ? 'L' : position == 3 ? 'R' : 'C'; }

// Sets the font and colour as current state, so each caller runs it directly before the text it is
// meant for.
void Text_Style(int font, int style, int size, int colour) {
  gr::WGrTextFont(font, style, en::Get_Font_Width(size), en::Get_Font_Height(size));
  gr::IGrColour(colour);
}

void Title() {
  const auto& p = en::Preferences().graph2d;
  Text_Style(p.title.font, p.title.style, p.title.size, p.title.colour);
  gr::IPgTitle(vdl::Trimmed(Graphs().graph_title, vdl::Trim::Both), Justify(p.title.position));
}

// The maximum runs over the whole of n_points, not only the first n_plots entries. The result is
// dereferenced, so n_points must hold at least one element.
int Longest() {
  const auto& n = Graphs().n_points;
  return *std::max_element(n.begin(), n.end());
}

bool Any(const std::array<bool, Max_Curves>& flags) {
  return std::any_of(flags.begin(), flags.end(), [](bool f) { return f; });
}

// Ranges that the kit takes: a flat range is opened by one on each side.
void Open_Range(double& lo, double& hi) {
  // A range 5 ... 5 becomes 4 ... 6, which keeps later divisions by hi - lo away from zero.
  if (!(hi > lo)) {
    lo -= 1;
    hi += 1;
  }
}

// The ranges come by value, so widening them here does not reach the caller. A caller that goes on
// to Plot_Units must pass ranges that are already open, or its drawing would not match the frame.
void Common_Frame(int kind, double xmin, double xmax, double ymin, double ymax) {
  const Generic_Graph_State& g = Graphs();
  const auto& p = en::Preferences().graph2d;
  gr::IGrAreaClear();
  gr::IPgNewPlot(kind, g.n_plots, Longest());
  // The area is given in fractions of the drawing area: at 1000 x 600 it spans 700 x 420 pixels.
  gr::IPgArea(0.15, 0.15, 0.85, 0.85);
  gr::IPgClipRectangle('P');
  Open_Range(xmin, xmax);
  Open_Range(ymin, ymax);
  gr::IPgUnits(xmin, ymin, xmax, ymax);
  Title();
  Text_Style(p.label_x.font, p.label_x.style, p.label_x.size, p.label_x.colour);
  gr::IPgXLabel(vdl::Trimmed(g.legend_x, vdl::Trim::Both), Justify(p.label_x.position));
  Text_Style(p.label_y.font, p.label_y.style, p.label_y.size, p.label_y.colour);
  gr::IPgYLabelLeft(vdl::Trimmed(g.legend_y, vdl::Trim::Both), '9');
  gr::IGrLineWidth(2);
  gr::IGrColour(gr::Rgb(0, 0, 0));
  gr::IPgBorder();
  gr::IGrLineWidth(1);
  Text_Style(p.scale_x.font, p.scale_x.style, p.scale_x.size, p.scale_x.colour);
  // The x scale sits at the lower end of the y range, even when 0 lies inside that range.
  gr::IPgXScalePosition(ymin);
  gr::IPgXScale("NT");
  Text_Style(p.scale_y.font, p.scale_y.style, p.scale_y.size, p.scale_y.colour);
  gr::IPgYScaleLeft("NT");
}

// One key entry a curve (a slice for the pie), when any legend is asked.
void Legend(int entries) {
  // One flag set on any curve brings up the entries of all of them. Only labels are passed to the
  // key, so the IPgStyle calls for entries 1, 2, ... must come before this.
  const Generic_Graph_State& g = Graphs();
  if (!Any(g.legend_flag) || entries < 1) return;
  const auto& l = en::Preferences().graph2d.legend;
  Text_Style(l.font, l.style, l.size, gr::Rgb(0, 0, 0));
  gr::IPgKeyArea(0.85, 0.5, 0.95, 0.85);
  std::vector<std::string> labels;
  for (int k = 0; k < entries && k < Max_Curves; ++k)
    labels.push_back(vdl::Trimmed(g.curve_name[static_cast<std::size_t>(k)], vdl::Trim::Both));
  gr::IPgKeyAll(labels, 'R');
}

// The markers of the kit for the marker options of the styles (plus, cross,
// star, square, diamond, triangle, circle and their filled forms).
int Marker(const en::Pref_Profile_Style& s) {
  static const int markers[] = {1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16};
  // marker_type counts from 1: type 8 gives marker 13 and type 11 gives 16. A type outside 1 ...
  // 11 falls back to 14.
  const int i = s.marker_type - 1;
  return i >= 0 && i < static_cast<int>(std::size(markers)) ? markers[i] : 14;
}

// The drawing calls in plot units: the graphics units of the whole area
// chosen so that the plot area spans the plot's units (back to 0 ... 1 by
// Graphics_Units).
void Plot_Units(double xmin, double ymin, double xmax, double ymax) {
  // IPgUnits must be set first, with the graphics units still at 0 ... 1. For x from 0 to 7 on an
  // area 0.15 ... 0.85, sx is 7 / 0.7 = 10, so the whole width runs from -1.5 to 8.5 and fraction
  // 0.15 falls on x = 0.
  double gx0 = 0, gy0 = 0, gx1 = 1, gy1 = 1;
  gr::IPgUnitsToGrUnits(xmin, ymin, &gx0, &gy0);
  gr::IPgUnitsToGrUnits(xmax, ymax, &gx1, &gy1);
  // An area without extent would divide by zero below; the graphics units then stay as they were.
  if (!(gx1 > gx0) || !(gy1 > gy0)) return;
  const double sx = (xmax - xmin) / (gx1 - gx0), sy = (ymax - ymin) / (gy1 - gy0);
  gr::IGrUnits(xmin - gx0 * sx, ymin - gy0 * sy, xmin + (1 - gx0) * sx, ymin + (1 - gy0) * sy);
}
void Graphics_Units() { gr::IGrUnits(0, 0, 1, 1); }

// The width of the drawing area over its height, so that circles stay round.
double Aspect() {
  const int w = gr::Target_Width(), h = gr::Target_Height();
  return w > 0 && h > 0 ? static_cast<double>(w) / h : 1.0;
}

// Values are stored curve after curve, g.rows places each: with 3 rows, curve 1 starts at index 3.
// n must not exceed g.rows, or the copy would run into the next curve.
std::vector<double> Column(const std::vector<float>& values, int k, int n) {
  const Generic_Graph_State& g = Graphs();
  std::vector<double> c(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j)
    c[static_cast<std::size_t>(j)] = values[static_cast<std::size_t>(k * g.rows + j)];
  return c;
}

}  // namespace

void Plot_XY_Chart() {
  const Generic_Graph_State& g = Graphs();
  double xmin = 1e36, xmax = -1e36, ymin = 1e36, ymax = -1e36;
  for (int k = 0; k < g.n_plots; ++k)
    for (int j = 0; j < g.n_points[static_cast<std::size_t>(k)]; ++j) {
      xmin = std::min<double>(xmin, g.X(j, k)), xmax = std::max<double>(xmax, g.X(j, k));
      ymin = std::min<double>(ymin, g.Y(j, k)), ymax = std::max<double>(ymax, g.Y(j, k));
    }
  // With no points at all the starting values are still crossed, and the frame shows 0 ... 1 on
  // both axes.
  if (xmin > xmax) xmin = 0, xmax = 1, ymin = 0, ymax = 1;
  // The largest sigma of all curves is added at both ends: y values 5.430 ... 5.437 with sigma
  // 0.002 give 5.428 ... 5.439.
  if (Any(g.errbar_flag)) {
    double e = 0;
    for (const float s : g.sig_values) e = std::max<double>(e, std::fabs(s));
    ymin -= e, ymax += e;
  }
  // Opened before the frame is drawn, so that Common_Frame and Plot_Units work with the same
  // limits.
  Open_Range(xmin, xmax);
  Open_Range(ymin, ymax);
  Common_Frame(gr::Pg_Line, xmin, xmax, ymin, ymax);
  Plot_Units(xmin, ymin, xmax, ymax);
  for (int k = 0; k < g.n_plots; ++k) {
    const auto c = static_cast<std::size_t>(k);
    const en::Pref_Profile_Style& s = Style(k);
    const int n = g.n_points[c];
    const std::vector<double> x = Column(g.x_values, k, n), y = Column(g.y_values, k, n);
    gr::IGrLineType(std::max(0, s.line_style));
    gr::IGrLineWidth(std::max(1, s.line_pitch));
    gr::IGrColour(s.line_colour);
    // A scatter curve gets no line, but gets markers below even when its marker flag is off.
    if (n > 0 && !g.scatter_flag[c]) gr::IGrPolyLine(x, y);
    if (g.marker_flag[c] || g.scatter_flag[c]) {
      gr::IGrColour(s.marker_matches_line ? s.line_colour : s.marker_colour);
      for (int j = 0; j < n; ++j)
        gr::IGrMarker(x[static_cast<std::size_t>(j)], y[static_cast<std::size_t>(j)], Marker(s));
    }
    if (g.errbar_flag[c]) {
      gr::IGrColour(s.line_colour);
      for (int j = 0; j < n; ++j) {
        // The bar is one sigma long in total: 0.002 reaches 0.001 above and below the point.
        const double half = g.Sig(j, k) / 2.0;
        gr::IGrJoin(x[static_cast<std::size_t>(j)], y[static_cast<std::size_t>(j)] - half,
                    x[static_cast<std::size_t>(j)], y[static_cast<std::size_t>(j)] + half);
      }
    }
    // The kit's styles count from 1, the curves from 0.
    gr::IPgStyle(k + 1, 0, 0, 0, s.line_colour, s.line_colour);
  }
  gr::IGrLineType(0);
  gr::IGrLineWidth(1);
  Graphics_Units();
  Legend(g.n_plots);
}

void Plot_Histogram_Chart() {
  const Generic_Graph_State& g = Graphs();
  const auto [xlo, xhi] = std::minmax_element(g.x_values.begin(), g.x_values.end());
  const auto [ylo, yhi] = std::minmax_element(g.y_values.begin(), g.y_values.end());
  // With no values the iterators must not be dereferenced; leaving here also keeps the previous
  // drawing, as nothing has been cleared yet.
  if (xlo == g.x_values.end()) return;
  double xmin = *xlo, xmax = *xhi, ymin = std::min(0.0f, *ylo), ymax = *yhi;
  // The bars of a point stand side by side around its x, one a curve,
  // filling the smallest spacing of the points.
  std::vector<double> xs(g.x_values.begin(), g.x_values.end());
  // Once sorted, the smallest spacing lies between neighbours. Equal x values, as when curves
  // share their points, are skipped.
  std::sort(xs.begin(), xs.end());
  double spacing = 0;
  for (std::size_t i = 1; i < xs.size(); ++i)
    if (xs[i] > xs[i - 1] && (spacing == 0 || xs[i] - xs[i - 1] < spacing)) spacing = xs[i] - xs[i - 1];
  // A single distinct x has no spacing, so its bars are laid out as if it were 1.
  if (spacing == 0) spacing = 1;
  // Half a spacing at each end makes room for the outer bars: points 1, 2, 3 give 0.5 ... 3.5.
  xmin -= spacing / 2, xmax += spacing / 2;
  Open_Range(ymin, ymax);
  Common_Frame(1, xmin, xmax, ymin, ymax);
  Plot_Units(xmin, ymin, xmax, ymax);
  // The bars of a point share 0.8 of the spacing, leaving 0.2 between groups. With spacing 1 and
  // two curves each is 0.4 wide, and they cover x - 0.4 ... x and x ... x + 0.4.
  const double width = 0.8 * spacing / std::max(1, g.n_plots);
  gr::IGrFillPattern(gr::Fill_Solid);
  for (int k = 0; k < g.n_plots; ++k) {
    gr::IGrColour(Style(k).line_colour);
    gr::IPgStyle(k + 1, 4, 0, 0, Style(k).line_colour, Style(k).line_colour);
    for (int j = 0; j < g.rows; ++j) {
      const double left = g.X(j, k) - 0.4 * spacing + k * width;
      gr::IGrRectangle(left, 0.0, left + width, g.Y(j, k));
    }
  }
  gr::IGrFillPattern(gr::Fill_Outline);
  Graphics_Units();
  Legend(g.n_plots);
}

void Plot_Polar_Chart() {
  const Generic_Graph_State& g = Graphs();
  if (g.x_values.empty()) return;
  // The x values are the radii. The floor keeps the units from collapsing when no radius is above
  // zero.
  const double rmax = std::max(1e-30,
                               static_cast<double>(*std::max_element(g.x_values.begin(), g.x_values.end())));
  gr::IGrAreaClear();
  gr::IPgNewPlot(gr::Pg_Markers, g.n_plots, Longest());
  gr::IPgArea(0.1, 0.1, 0.8, 0.8);
  // The area takes equal fractions of width and height, so x needs the wider range: at 1000 x 600
  // with rmax 3, ax is 5 and one unit is 70 pixels both ways.
  const double ax = Aspect() * rmax;
  gr::IPgUnits(-ax, -rmax, ax, rmax);
  Title();
  const auto& p = en::Preferences().graph2d;
  Text_Style(p.scale_x.font, p.scale_x.style, p.scale_x.size, p.label_x.colour);
  // The axes through the pole, with the radius's ticks.
  gr::IGrColour(gr::Rgb(0, 0, 0));
  gr::IPgXScalePosition(0);
  gr::IPgXScale("NT");
  gr::IPgYScaleLeft("NT");
  Plot_Units(-ax, -rmax, ax, rmax);
  for (int k = 0; k < g.n_plots; ++k) {
    const en::Pref_Profile_Style& s = Style(k);
    gr::IGrColour(s.marker_matches_line ? s.line_colour : s.marker_colour);
    gr::IPgStyle(k + 1, 0, 0, 0, s.line_colour, s.marker_colour);
    for (int j = 0; j < g.n_points[static_cast<std::size_t>(k)]; ++j) {
      // The second value is the angle in degrees.
      const double a = g.Y(j, k) * std::numbers::pi / 180.0;
      gr::IGrMarker(g.X(j, k) * std::cos(a), g.X(j, k) * std::sin(a), Marker(s));
    }
  }
  Graphics_Units();
  Legend(g.n_plots);
}

void Plot_Pie_Chart() {
  const Generic_Graph_State& g = Graphs();
  // Only the first curve is charted, each of its points being a slice; the cap limits slices to
  // the number of curves.
  const int n = std::min(g.n_points[0], Max_Curves);
  gr::IGrAreaClear();
  gr::IPgNewPlot(3, n, 0);
  gr::IPgArea(0.2, 0.2, 0.8, 0.8);
  const double ax = Aspect();
  gr::IPgUnits(-ax, -1, ax, 1);
  Title();
  double total = 0;
  // Negative values count as zero here and in the sweep, so the slices add up to 360 degrees.
  for (int i = 0; i < n; ++i) total += std::max(0.0f, g.Y(i, 0));
  // Leaves just the title, before the division by total and before the units are changed.
  if (total <= 0) return;
  Plot_Units(-ax, -1, ax, 1);
  // The first slice starts at 90 degrees and the slices go clockwise.
  double start = 90;
  gr::IGrFillPattern(gr::Fill_Solid);
  for (int i = 0; i < n; ++i) {
    // Values 30, 20 and 50 give sweeps of 108, 72 and 180 degrees, the first running from 90 down
    // to -18.
    const double sweep = 360.0 * std::max(0.0f, g.Y(i, 0)) / total;
    std::vector<double> x = {0}, y = {0};
    // The arc is drawn in steps of about 2 degrees, 54 for a sweep of 108, and never fewer than
    // two.
    const int steps = std::max(2, static_cast<int>(sweep / 2));
    for (int t = 0; t <= steps; ++t) {
      const double a = (start - sweep * t / steps) * std::numbers::pi / 180.0;
      x.push_back(std::cos(a));
      y.push_back(std::sin(a));
    }
    gr::IGrColour(Style(i).line_colour);
    gr::IPgStyle(i + 1, 4, 0, 0, Style(i).line_colour, Style(i).line_colour);
    // An empty slice draws nothing, yet its style is set above, so the legend entries stay in step
    // with the points.
    if (sweep > 0) gr::IGrPolygonComplex(x, y);
    start -= sweep;
  }
  gr::IGrFillPattern(gr::Fill_Outline);
  Graphics_Units();
  Legend(n);
}

}  // namespace plotter::charts
