/*
 * Finds contour lines and filled regions on a rectangular grid, grids scattered points, and draws
 * contours and surfaces with cairo. A grid is read as z[i + nx * j], and the contour geometry is
 * worked out in cell units without any drawing state; the drawing calls then map it to pixels
 * through the plot units. Levels, colours and view angles are kept in one shared state, so they
 * must be set before the call that draws with them, and the levels before their styles. Surfaces
 * are first fitted into the plot area, and that fit is stored so that lines and axes drawn later
 * land on the same picture.
 */
#include "platform/graphics/contour.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/internal.hpp"

namespace graphics {

namespace {

bool Grid_Fits(std::span<const double> z, int nx, int ny) {
  // The size tests come first, so a negative nx or ny never reaches the casts. A longer z is
  // accepted and its tail ignored.
  return nx >= 2 && ny >= 2 && z.size() >= static_cast<size_t>(nx) * static_cast<size_t>(ny);
}

// One cell's corners (counter-clockwise from the lower left) and values.
struct Cell {
  Point corner[4];
  double value[4];
};

Cell Cell_At(std::span<const double> z, int nx, int i, int j) {
  Cell c;
  // Corners run (i, j), (i+1, j), (i+1, j+1), (i, j+1), which makes edge 0 the bottom, 1 the
  // right, 2 the top and 3 the left. Crossing, Cell_Pieces and edge_id all rely on this order. The
  // caller keeps i + 1 < nx and j + 1 < ny.
  const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) {
    c.corner[k] = {static_cast<double>(i + di[k]), static_cast<double>(j + dj[k])};
    c.value[k] = z[static_cast<size_t>(i + di[k]) + static_cast<size_t>(nx) * static_cast<size_t>(j + dj[k])];
  }
  return c;
}

// Where the level crosses the edge from corner k to corner k + 1.
Point Crossing(const Cell& c, int k, double level) {
  const int m = (k + 1) % 4;
  // Called only for edges with one end at or above the level and the other below it, so the two
  // values differ and the division is defined. Values 2 and 6 at level 3 give t = 0.25, a quarter
  // of the way along.
  const double t = (level - c.value[k]) / (c.value[m] - c.value[k]);
  return {c.corner[k].x + t * (c.corner[m].x - c.corner[k].x),
          c.corner[k].y + t * (c.corner[m].y - c.corner[k].y)};
}

// The cell's saddle resolution: true when its centre lies above the level.
bool Centre_Above(const Cell& c, double level) {
  return 0.25 * (c.value[0] + c.value[1] + c.value[2] + c.value[3]) >= level;
}

// The edges of the cell's line pieces, as pairs of edge numbers 0 ... 3
// (edge k from corner k to corner k + 1).
int Cell_Pieces(const Cell& c, double level, int pieces[2][2]) {
  // Returns the number of pieces, 0 to 2. Going round the cell the side changes an even number of
  // times, so 0, 2 or 4 edges are crossed.
  bool above[4];
  int crossed[4], n = 0;
  // A corner exactly on the level counts as above. Region_Above uses the same test, which keeps
  // lines and fills in step.
  for (int k = 0; k < 4; ++k) above[k] = c.value[k] >= level;
  for (int k = 0; k < 4; ++k)
    if (above[k] != above[(k + 1) % 4]) crossed[n++] = k;
  if (n == 2) {
    pieces[0][0] = crossed[0], pieces[0][1] = crossed[1];
    return 1;
  }
  if (n != 4) return 0;
  // A saddle: each piece cuts off one corner, the two corners whose side
  // the centre is not on.
  const bool centre = Centre_Above(c, level);
  // Corner values 5, 1, 5, 1 at level 2 have the mean 3, so the centre is above and corners 1 and
  // 3 are cut off, giving the edge pairs (0, 1) and (2, 3).
  int m = 0;
  for (int k = 0; k < 4 && m < 2; ++k) {
    if (above[k] == centre) continue;
    pieces[m][0] = (k + 3) % 4, pieces[m][1] = k;  // the edges either side of corner k
    ++m;
  }
  return m;
}

}  // namespace

// Shoelace sum with a sign: positive for counter-clockwise points, negative for clockwise ones, 0
// for an empty list. Region_Above uses the sign to orient its polygons.
double Polygon_Area(std::span<const Point> p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Point& q = p[i];
    const Point& r = p[(i + 1) % n];
    a += q.x * r.y - r.x * q.y;
  }
  return 0.5 * a;
}

// Works in two passes: each cell records its line pieces under grid edge numbers, then pieces that
// share an edge are chained into lines. Joining by edge number avoids comparing coordinates. A
// closed line ends with its first point repeated.
std::vector<std::vector<Point>> Contour_Lines(std::span<const double> z, int nx, int ny, double level) {
  std::vector<std::vector<Point>> lines;
  if (!Grid_Fits(z, nx, ny)) return lines;
  // Edge numbers of the grid: the edge right of value (i, j) is 2 (i + nx j),
  // the one above it 2 (i + nx j) + 1.
  auto edge_id = [&](int i, int j, int k) -> long {
    // Two neighbouring cells get the same number for the edge they share. With nx = 4, the right
    // edge of cell (1, 0) and the left edge of cell (2, 0) are both number 5.
    const long base = 2L * (i + static_cast<long>(nx) * j);
    switch (k) {
      case 0: return base;
      case 1: return 2L * (i + 1 + static_cast<long>(nx) * j) + 1;
      case 2: return 2L * (i + static_cast<long>(nx) * (j + 1));
      default: return base + 1;
    }
  };
  // Per grid edge: its crossing and the (at most two) pieces through it.
  const size_t n_edges = 2 * static_cast<size_t>(nx) * static_cast<size_t>(ny);
  std::vector<Point> points(n_edges);
  // Two slots are enough: an edge borders at most two cells, and a cell uses an edge in only one
  // of its pieces, even at a saddle. -1 marks a free slot.
  std::vector<std::array<int, 2>> at(n_edges, {-1, -1});
  std::vector<std::pair<long, long>> segments;
  auto attach = [&](long edge, int segment) {
    auto& a = at[static_cast<size_t>(edge)];
    (a[0] < 0 ? a[0] : a[1]) = segment;
  };
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      const Cell c = Cell_At(z, nx, i, j);
      int pieces[2][2];
      const int n = Cell_Pieces(c, level, pieces);
      for (int p = 0; p < n; ++p) {
        const long a = edge_id(i, j, pieces[p][0]), b = edge_id(i, j, pieces[p][1]);
        // An inner edge is computed from both of its cells, and the later result replaces the
        // earlier one for every piece through that edge.
        points[static_cast<size_t>(a)] = Crossing(c, pieces[p][0], level);
        points[static_cast<size_t>(b)] = Crossing(c, pieces[p][1], level);
        const int s = static_cast<int>(segments.size());
        segments.emplace_back(a, b);
        attach(a, s);
        attach(b, s);
      }
    }
  std::vector<bool> used(segments.size(), false);
  // Follows unused pieces from edge to edge, marking each as used, until no piece is left at an
  // open end or the walk is back at its start.
  auto trace = [&](long start) {
    std::vector<Point> line{points[static_cast<size_t>(start)]};
    long here = start;
    for (;;) {
      int next = -1;
      for (const int s : at[static_cast<size_t>(here)])
        if (s >= 0 && !used[static_cast<size_t>(s)]) next = s;
      if (next < 0) break;
      used[static_cast<size_t>(next)] = true;
      const auto& seg = segments[static_cast<size_t>(next)];
      // A piece has no direction, so the walk goes on at whichever end it did not come from.
      here = seg.first == here ? seg.second : seg.first;
      line.push_back(points[static_cast<size_t>(here)]);
      if (here == start) break;
    }
    lines.push_back(std::move(line));
  };
  // open lines first, from the boundary edges they start on, then the loops
  for (const auto& seg : segments)
    for (const long e : {seg.first, seg.second}) {
      const auto& a = at[static_cast<size_t>(e)];
      // An edge with a single piece is the end of an open line. The used test keeps the line from
      // being traced again from its other end. If loops were taken first, an open line could be
      // entered in the middle and come out in two parts.
      if (a[1] < 0 && !used[static_cast<size_t>(a[0])]) trace(e);
    }
  for (size_t s = 0; s < segments.size(); ++s)
    if (!used[s]) trace(segments[s].first);
  return lines;
}

// Gives separate polygons for each cell, not merged outlines, all counter-clockwise and in cell
// units. A cell wholly above the level gives its full square.
std::vector<std::vector<Point>> Region_Above(std::span<const double> z, int nx, int ny, double level) {
  std::vector<std::vector<Point>> polygons;
  if (!Grid_Fits(z, nx, ny)) return polygons;
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      const Cell c = Cell_At(z, nx, i, j);
      bool above[4];
      int n_above = 0, n_crossed = 0;
      for (int k = 0; k < 4; ++k) n_above += above[k] = c.value[k] >= level;
      if (n_above == 0) continue;
      for (int k = 0; k < 4; ++k) n_crossed += above[k] != above[(k + 1) % 4];
      // A saddle whose centre is above goes on to the general case below, where its two high
      // corners are joined in one six-sided polygon.
      if (n_crossed == 4 && !Centre_Above(c, level)) {
        // a saddle whose centre lies below: the two corners above apart
        for (int k = 0; k < 4; ++k)
          if (above[k])
            polygons.push_back({c.corner[k], Crossing(c, k, level), Crossing(c, (k + 3) % 4, level)});
        continue;
      }
      // Walking round the cell, high corners and crossings are taken in order. Values 5, 1, 1, 1
      // at level 3 give the triangle (0, 0), (0.5, 0), (0, 0.5).
      std::vector<Point> p;
      for (int k = 0; k < 4; ++k) {
        if (above[k]) p.push_back(c.corner[k]);
        if (above[k] != above[(k + 1) % 4]) p.push_back(Crossing(c, k, level));
      }
      polygons.push_back(std::move(p));
    }
  // The saddle triangles run clockwise (corner, next edge, previous edge);
  // turn them like the rest.
  for (auto& p : polygons)
    if (Polygon_Area(p) < 0) std::reverse(p.begin(), p.end());
  return polygons;
}

// The area is in grid cells, not plot units: the part above lo less the part above hi. Exchanging
// the limits changes the sign.
double Band_Area(std::span<const double> z, int nx, int ny, double lo, double hi) {
  auto area = [&](double level) {
    double a = 0;
    for (const auto& p : Region_Above(z, nx, ny, level)) a += Polygon_Area(p);
    return a;
  };
  return area(lo) - area(hi);
}

// ---- drawing ------------------------------------------------------------------

namespace {

struct Level {
  double value = 0;
  int line_type = 0;
  int colour = 0;
  int fill1 = -1, fill2 = -1;  // -1: the line colour
};

struct Contour_State {
  std::vector<Level> levels;
  int fill_setting = 0;
  double elevation = 30, rotation = 30;
};

Contour_State& C() {
  // Built on first use, so it does not depend on the order in which the static objects of other
  // source files are initialised.
  static Contour_State c;
  return c;
}

}  // namespace

void detail::Reset_Contours() { C() = Contour_State{}; }

// Needs the scale and centres that Fit_Box stored. The middle of the projected box lands on the
// middle of the plot area, and v is subtracted because pixel rows count downwards.
void Surface_To_Pixels(double x, double y, double z, double* dx, double* dy) {
  const auto& p = detail::P();
  const View_Point w = Surface_View(x, y, z);
  *dx = p.fit_centre[0] + (w.u - p.fit_view[0]) * p.fit_scale;
  *dy = p.fit_centre[1] - (w.v - p.fit_view[1]) * p.fit_scale;
}

namespace {

// Levels are numbered from 1, and any other number gives nullptr. The pointer is good only until
// the list of levels is replaced.
Level* Level_At(int level) {
  auto& l = C().levels;
  return level >= 1 && level <= static_cast<int>(l.size()) ? &l[static_cast<size_t>(level - 1)] : nullptr;
}

int Fill_Of(const Level& l) { return l.fill1 >= 0 ? l.fill1 : l.colour; }

// Grid position (in cells) to pixels through the plot units.
void Cell_To_Device(double gi, double gj, int nx, int ny, double& dx, double& dy) {
  const auto& p = detail::P();
  // Position 0 falls on the lower plot limit and nx - 1 on the upper one, so the grid spans the
  // whole plot. nx and ny must be at least 2, which Grid_Context has checked.
  const double x = p.units[0] + gi / (nx - 1) * (p.units[2] - p.units[0]);
  const double y = p.units[1] + gj / (ny - 1) * (p.units[3] - p.units[1]);
  detail::Plot_To_Device(x, y, dx, dy);
}

// Adds a run of grid positions to the context's path.
void Add_Cell_Path(cairo_t* cr, const std::vector<Point>& points, int nx, int ny) {
  detail::Add_Path(cr, points.size(), [&](size_t k) {
    std::pair<double, double> d;
    Cell_To_Device(points[k].x, points[k].y, nx, ny, d.first, d.second);
    return d;
  });
}

// The context to draw a grid on, saved and clipped to the plot; nullptr
// without a target or for a grid of fewer than 2 x 2 values (Err_Bad_Grid).
cairo_t* Grid_Context(std::span<const double> z, int nx, int ny) {
  // A caller that gets a context must end with cairo_restore; one that gets nullptr must not.
  // Without a target no error is set here.
  if (!Grid_Fits(z, nx, ny)) {
    detail::Set_Error(Err_Bad_Grid);
    return nullptr;
  }
  detail::Target* t = detail::Current();
  if (!t) return nullptr;
  cairo_save(t->cr);
  detail::Apply_Plot_Clip(t->cr);
  return t->cr;
}

// The key holds a copy of the colours, so every call that changes levels or colours has to end
// with this one.
void Remember_Key_Colours() {
  auto& p = detail::P();
  p.level_colours.clear();
  for (const auto& l : C().levels) p.level_colours.push_back(Fill_Of(l));
  p.key_levels = true;
}

}  // namespace

void IPgConLevels(std::span<const double> levels) {
  // An empty or too long list leaves the previous levels in force.
  if (levels.empty() || levels.size() > static_cast<size_t>(Max_Contour_Levels)) {
    detail::Set_Error(Err_Bad_Grid);
    return;
  }
  auto& c = C();
  c.levels.clear();
  // Every level starts again with default style and colours, so IPgConStyle and IPgConFillColours
  // must come after this call.
  for (const double v : levels) c.levels.push_back(Level{v});
  Remember_Key_Colours();
}

void IPgConStyle(int level, int line_type, int colour) {
  if (Level* l = Level_At(level)) {
    l->line_type = line_type;
    // Keeps the 24 colour bits, so the stored value is never negative.
    l->colour = colour & 0xFFFFFF;
  }
  Remember_Key_Colours();
}

void IPgConFillColours(int level, int colour1, int colour2) {
  if (Level* l = Level_At(level)) {
    // The mask also turns -1 into a real colour. A level that has been given a fill therefore uses
    // the line colour again only after IPgConLevels.
    l->fill1 = colour1 & 0xFFFFFF;
    l->fill2 = colour2 & 0xFFFFFF;
  }
  Remember_Key_Colours();
}

void IPgConFillSetting(int setting) { C().fill_setting = setting; }

void IPgContour(std::span<const double> z, int nx, int ny) {
  cairo_t* cr = Grid_Context(z, nx, ny);
  if (!cr) return;
  // IGrLineType changes shared state that cairo_restore does not bring back, so the type is
  // remembered here and set again at the end.
  const int type = detail::S().line_type;
  for (const Level& l : C().levels) {
    // All lines of a level are gathered in one path and stroked together in that level's style.
    for (const auto& line : Contour_Lines(z, nx, ny, l.value)) Add_Cell_Path(cr, line, nx, ny);
    IGrLineType(l.line_type);
    detail::Apply_Line(cr);
    detail::Use_Colour(cr, l.colour);
    detail::Stroke(cr);
  }
  IGrLineType(type);
  cairo_restore(cr);
}

void IPgConFill2(std::span<const double> z, int nx, int ny) {
  cairo_t* cr = Grid_Context(z, nx, ny);
  if (!cr) return;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The regions above each level, lowest first: each paints its band and
  // the next ones paint over what lies higher.
  for (const Level& l : C().levels) {
    for (const auto& poly : Region_Above(z, nx, ny, l.value)) {
      Add_Cell_Path(cr, poly, nx, ny);
      cairo_close_path(cr);
    }
    detail::Use_Colour(cr, Fill_Of(l));
    detail::Fill(cr);
  }
  cairo_restore(cr);
}

// ---- gridding ------------------------------------------------------------------

namespace {

struct Triangle {
  int a, b, c;
};

// Bowyer-Watson on points scaled into the unit square; the triangles of the
// points alone.
std::vector<Triangle> Delaunay(const std::vector<Point>& pts) {
  const int n = static_cast<int>(pts.size());
  std::vector<Point> p = pts;
  // The helper corners take indices n to n + 2 and lie well outside the unit square, so every
  // point starts inside a triangle.
  p.push_back({-10, -10});
  p.push_back({12, -10});
  p.push_back({0.5, 12});
  std::vector<Triangle> tri{{n, n + 1, n + 2}};
  auto in_circle = [&](const Triangle& t, const Point& q) {
    const Point &A = p[t.a], &B = p[t.b], &C0 = p[t.c];
    const double ax = A.x - q.x, ay = A.y - q.y, bx = B.x - q.x, by = B.y - q.y, cx = C0.x - q.x,
                 cy = C0.y - q.y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    const double orient = (B.x - A.x) * (C0.y - A.y) - (C0.x - A.x) * (B.y - A.y);
    // The sign of det depends on the direction in which the triangle's corners run. The triangles
    // are not kept in one direction, so orient decides which sign means inside.
    return orient > 0 ? det > 0 : det < 0;
  };
  for (int i = 0; i < n; ++i) {
    std::vector<Triangle> keep;
    std::vector<std::pair<int, int>> edges;
    for (const Triangle& t : tri) {
      // A triangle whose circumcircle contains the new point may not stay. Its edges are
      // collected, and together the removed triangles leave a hole around the point.
      if (in_circle(t, p[static_cast<size_t>(i)])) {
        edges.emplace_back(t.a, t.b);
        edges.emplace_back(t.b, t.c);
        edges.emplace_back(t.c, t.a);
      } else {
        keep.push_back(t);
      }
    }
    // the boundary of the cavity: edges that appear once
    for (size_t e = 0; e < edges.size(); ++e) {
      bool shared = false;
      for (size_t f = 0; f < edges.size() && !shared; ++f)
        shared = f != e && ((edges[f].first == edges[e].second && edges[f].second == edges[e].first) ||
                            (edges[f].first == edges[e].first && edges[f].second == edges[e].second));
      // Each edge of the hole is joined to the new point, which closes it again.
      if (!shared) keep.push_back({edges[e].first, edges[e].second, i});
    }
    tri = std::move(keep);
  }
  // Triangles that use a helper corner are dropped. Points that all lie on one line have no
  // others, so the result is then empty.
  std::vector<Triangle> out;
  for (const Triangle& t : tri)
    if (t.a < n && t.b < n && t.c < n) out.push_back(t);
  return out;
}

}  // namespace

// Interpolates linearly within the Delaunay triangles of the points. Nodes that fall in no
// triangle keep Missing_Value, as does the whole grid when no triangle can be formed.
std::vector<double> IPgGridScattered(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> z, double xmin, double xmax, double ymin,
                                     double ymax) {
  std::vector<double> grid(static_cast<size_t>(Grid_Points) * Grid_Points, Missing_Value);
  // The shortest of the three spans sets the number of points, and the rest of the longer ones is
  // ignored.
  const size_t n = std::min({x.size(), y.size(), z.size()});
  if (n < 3) return grid;
  double lx = x[0], hx = x[0], ly = y[0], hy = y[0];
  for (size_t i = 1; i < n; ++i) {
    lx = std::min(lx, x[i]), hx = std::max(hx, x[i]);
    ly = std::min(ly, y[i]), hy = std::max(hy, y[i]);
  }
  // one scale for both axes: a stretched plane has other Delaunay triangles
  const double span = std::max(hx - lx, hy - ly), sx = span > 0 ? span : 1, sy = sx;
  std::vector<Point> pts;
  std::vector<double> values;
  for (size_t i = 0; i < n; ++i) {
    const Point q{(x[i] - lx) / sx, (y[i] - ly) / sy};
    bool seen = false;
    for (const Point& r : pts) seen = seen || (r.x == q.x && r.y == q.y);
    if (seen) continue;  // a repeated point keeps its first value
    pts.push_back(q);
    values.push_back(z[i]);
  }
  const auto tri = Delaunay(pts);
  if (tri.empty()) return grid;  // fewer than three points off one line
  for (int j = 0; j < Grid_Points; ++j)
    for (int i = 0; i < Grid_Points; ++i) {
      const double gx = xmin + (xmax - xmin) * i / (Grid_Points - 1);
      const double gy = ymin + (ymax - ymin) * j / (Grid_Points - 1);
      // The node takes the same shift and scale as the points, otherwise it would be tested
      // against the wrong triangles.
      const Point q{(gx - lx) / sx, (gy - ly) / sy};
      for (const Triangle& t : tri) {
        const Point &A = pts[static_cast<size_t>(t.a)], &B = pts[static_cast<size_t>(t.b)],
                    &C0 = pts[static_cast<size_t>(t.c)];
        // Twice the signed area of the triangle. A value near zero means a sliver, whose weights
        // would be meaningless, so it is passed over.
        const double d = (B.y - C0.y) * (A.x - C0.x) + (C0.x - B.x) * (A.y - C0.y);
        if (std::fabs(d) < 1e-14) continue;
        const double wa = ((B.y - C0.y) * (q.x - C0.x) + (C0.x - B.x) * (q.y - C0.y)) / d;
        const double wb = ((C0.y - A.y) * (q.x - C0.x) + (A.x - C0.x) * (q.y - C0.y)) / d;
        const double wc = 1 - wa - wb;
        // The small tolerance lets a node on an edge count as inside despite rounding. On a shared
        // edge the first triangle found gives the value.
        const double eps = -1e-10;
        if (wa >= eps && wb >= eps && wc >= eps) {
          // The weights add up to 1. Weights 0.25, 0.25 and 0.5 on values 4, 8 and 2 give 1 + 2 +
          // 1 = 4.
          grid[static_cast<size_t>(i + Grid_Points * j)] = wa * values[static_cast<size_t>(t.a)] +
                                                           wb * values[static_cast<size_t>(t.b)] +
                                                           wc * values[static_cast<size_t>(t.c)];
          break;
        }
      }
    }
  return grid;
}

// ---- 3D surfaces ------------------------------------------------------------------

void IPgElevation(double degrees) { C().elevation = std::clamp(degrees, 0.0, 45.0); }
void IPgRotation(double degrees) { C().rotation = degrees; }
double Surface_Elevation() { return C().elevation; }

// Scales x and y to -1 ... 1 and z to 0 ... 1 over the plot limits, turns about the vertical axis,
// then tilts. With both angles 0 the result is u = X, v = Z and depth = Y. Each pair of limits
// must differ, as their difference is a divisor.
View_Point Surface_View(double x, double y, double z) {
  const auto& p = detail::P();
  const double X = 2 * (x - p.units[0]) / (p.units[2] - p.units[0]) - 1;
  const double Y = 2 * (y - p.units[1]) / (p.units[3] - p.units[1]) - 1;
  const double Z = (z - p.z_units[0]) / (p.z_units[1] - p.z_units[0]);
  const double a = C().rotation * M_PI / 180, e = C().elevation * M_PI / 180;
  const double xr = X * std::cos(a) - Y * std::sin(a), yr = X * std::sin(a) + Y * std::cos(a);
  return {xr, Z * std::cos(e) + yr * std::sin(e), yr * std::cos(e) - Z * std::sin(e)};
}

// Mixes two packed colours in seven steps, band 0 being the low colour and band 6 the high one.
// Bands outside that range are clamped.
int Band_Colour(int band, int low_colour, int high_colour) {
  const double f = std::clamp(band, 0, 6) / 6.0;
  int out = 0;
  for (int s = 0; s < 24; s += 8) {
    const int lo = (low_colour >> s) & 255, hi = (high_colour >> s) & 255;
    // Each 8-bit channel is mixed on its own, so nothing carries into its neighbour. From 0 to
    // 255, band 3 gives 127.5, rounded to 128.
    out |= static_cast<int>(std::lround(lo + f * (hi - lo))) << s;
  }
  return out;
}

namespace {

// Fits the plot box, seen at the view angles, into the plot area and keeps
// the fit for Surface_To_Pixels and the 3D axes.
void Fit_Box() {
  auto& p = detail::P();
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  // The view is linear in x, y and z, so the extremes of the box lie at its eight corners. Bits 0,
  // 1 and 2 of k choose the lower or upper limit of x, y and z.
  for (int k = 0; k < 8; ++k) {
    const View_Point w = Surface_View(p.units[(k & 1) ? 2 : 0], p.units[(k & 2) ? 3 : 1],
                                      p.z_units[(k & 4) ? 1 : 0]);
    umin = std::min(umin, w.u), umax = std::max(umax, w.u);
    vmin = std::min(vmin, w.v), vmax = std::max(vmax, w.v);
  }
  double l, top, r, b;
  detail::Plot_To_Device(p.units[0], p.units[3], l, top);
  detail::Plot_To_Device(p.units[2], p.units[1], r, b);
  p.three_d = true;
  // The smaller of the two ratios makes the box fit both ways without distortion. The 1e-12 floor
  // guards against a box seen with no extent.
  p.fit_scale = std::min((r - l) / std::max(1e-12, umax - umin), (b - top) / std::max(1e-12, vmax - vmin));
  p.fit_centre[0] = (l + r) / 2, p.fit_centre[1] = (top + b) / 2;
  p.fit_view[0] = (umin + umax) / 2, p.fit_view[1] = (vmin + vmax) / 2;
}

// Draws the grid's cells as a surface, back to front, each filled in the
// colour that colour_of gives for the cell's mean value.
template <class Colour_Of>
void Draw_Surface(std::span<const double> z, int nx, int ny, Colour_Of colour_of) {
  cairo_t* cr = Grid_Context(z, nx, ny);
  if (!cr) return;
  const auto& p = detail::P();
  // Comes after the grid check, so a refused grid leaves the earlier fit in place, and before the
  // scale is read, because p refers to the state that Fit_Box writes.
  Fit_Box();
  const double scale = p.fit_scale;
  auto node = [&](int i, int j) {
    const double x = p.units[0] + (p.units[2] - p.units[0]) * i / (nx - 1);
    const double y = p.units[1] + (p.units[3] - p.units[1]) * j / (ny - 1);
    return Surface_View(x, y, z[static_cast<size_t>(i) + static_cast<size_t>(nx) * static_cast<size_t>(j)]);
  };
  struct Quad {
    double depth;
    int i, j;
  };
  std::vector<Quad> quads;
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      // The sum of the four corner depths sorts the same way as their mean.
      const double d = node(i, j).depth + node(i + 1, j).depth + node(i + 1, j + 1).depth +
                       node(i, j + 1).depth;
      quads.push_back({d, i, j});
    }
  // Greatest depth first, so nearer cells paint over farther ones. The stable sort keeps cells of
  // equal depth in grid order.
  std::stable_sort(quads.begin(), quads.end(),
                   [](const Quad& a, const Quad& q) { return a.depth > q.depth; });
  cairo_set_line_width(cr, 0.5);
  // Clears any dash pattern, so the cell outlines are solid whatever line type is set.
  cairo_set_dash(cr, nullptr, 0, 0);
  for (const Quad& q : quads) {
    const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
    double mean = 0;
    for (int k = 0; k < 4; ++k) {
      const View_Point w = node(q.i + di[k], q.j + dj[k]);
      const double dx = p.fit_centre[0] + (w.u - p.fit_view[0]) * scale;
      const double dy = p.fit_centre[1] - (w.v - p.fit_view[1]) * scale;
      if (k == 0)
        cairo_move_to(cr, dx, dy);
      else
        cairo_line_to(cr, dx, dy);
      mean +=
          0.25 *
          z[static_cast<size_t>(q.i + di[k]) + static_cast<size_t>(nx) * static_cast<size_t>(q.j + dj[k])];
    }
    cairo_close_path(cr);
    detail::Use_Colour(cr, colour_of(mean));
    // The fill keeps the path, which the stroke below uses again for the outline.
    detail::Fill_Preserve(cr);
    detail::Use_Colour(cr, 0);
    detail::Stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace

void IPg3DContour(std::span<const double> z, int nx, int ny) {
  const auto& levels = C().levels;
  Draw_Surface(z, nx, ny, [&](double mean) {
    // A cell below every level gets the background colour. Otherwise the last level in the list
    // that the mean reaches wins, which is the highest one only when the levels ascend.
    int colour = detail::S().background;
    for (const Level& l : levels)
      if (mean >= l.value) colour = Fill_Of(l);
    return colour;
  });
}

void IPg3DSurface7(std::span<const double> z, int nx, int ny, int low_colour, int high_colour) {
  const auto& p = detail::P();
  Draw_Surface(z, nx, ny, [&](double mean) {
    // With z limits 0 and 10, a mean of 4 gives 0.4 * 7 = 2.8 and so band 2. A mean of 10 gives 7,
    // which Band_Colour brings back to 6.
    const double f = (mean - p.z_units[0]) / (p.z_units[1] - p.z_units[0]);
    return Band_Colour(static_cast<int>(std::floor(std::clamp(f, 0.0, 1.0) * 7)), low_colour, high_colour);
  });
}

// Draws one line at constant y through the box. It fits the box again, so it matches a surface
// only if the plot limits and view angles are the same for both.
void IPg3DLine(std::span<const double> x, double y, std::span<const double> z, int colour) {
  detail::Target* t = detail::Current();
  const std::size_t n = std::min(x.size(), z.size());
  // Without a target or with fewer than two points it returns before the stored fit is touched.
  if (!t || n < 2) return;
  Fit_Box();
  cairo_t* cr = t->cr;
  cairo_save(cr);
  detail::Apply_Plot_Clip(cr);
  detail::Add_Path(cr, n, [&](std::size_t k) {
    std::pair<double, double> d;
    Surface_To_Pixels(x[k], y, z[k], &d.first, &d.second);
    return d;
  });
  detail::Apply_Line(cr);
  detail::Use_Colour(cr, colour);
  detail::Stroke(cr);
  cairo_restore(cr);
}

}  // namespace graphics
