#pragma once
// Contours of a regular grid: lines at up to 20 levels, filled bands,
// gridding of scattered points, and the 3D surfaces. A grid of nx x ny
// values holds z(i, j) at z[i + nx j], i across (x), j up (y); it spans the
// plot units (IPgUnits), its first value at the lower-left corner.
#include <span>
#include <vector>

namespace graphics {

constexpr int Max_Contour_Levels = 20;

// ---- geometry (in grid cells: value (i, j) lies at x = i, y = j) ----------
struct Point {
  double x, y;
};
// The lines of one level: each a run of points across the cell edges, a
// closed line ending on its first point. A saddle cell is resolved by the
// mean of its four corners.
std::vector<std::vector<Point>> Contour_Lines(std::span<const double> z, int nx, int ny, double level);
// The region z >= level as polygons, one or two per cell it touches.
std::vector<std::vector<Point>> Region_Above(std::span<const double> z, int nx, int ny, double level);
// The area of the band lo <= z < hi, in cells.
double Band_Area(std::span<const double> z, int nx, int ny, double lo, double hi);
double Polygon_Area(std::span<const Point> polygon);  // signed, shoelace

// ---- drawing -----------------------------------------------------------------
// The levels of the next contour plot, ascending, at most 20 (more refused
// with Err_Bad_Grid); each level starts solid, black, unfilled.
void IPgConLevels(std::span<const double> levels);
// A level's (1 ...) line type and colour, and its fill colours (the band
// from the level up to the next is filled with colour1; colour2 kept).
void IPgConStyle(int level, int line_type, int colour);
void IPgConFillColours(int level, int colour1, int colour2);
// The kit's contour-fill setting (kept; the bands are exact polygons).
void IPgConFillSetting(int setting);
// Draws the contour lines of the grid over the plot area.
void IPgContour(std::span<const double> z, int nx, int ny);
// Fills the bands between the levels (the region below the first level is
// left as it is); a grid of fewer than 2 x 2 values is refused.
void IPgConFill2(std::span<const double> z, int nx, int ny);

// ---- gridding ------------------------------------------------------------------
constexpr int Grid_Points = 50;
constexpr double Missing_Value = -100000.0;
// Interpolates scattered points linearly over their Delaunay triangles onto
// 50 x 50 nodes spanning xmin ... xmax, ymin ... ymax (node (i, j) at
// index i + 50 j); nodes outside the points' hull get Missing_Value, and so
// do all nodes for fewer than three points or points on one line.
std::vector<double> IPgGridScattered(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> z, double xmin, double xmax, double ymin,
                                     double ymax);

// ---- 3D surfaces -------------------------------------------------------------------
// The viewing angles in degrees: elevation above the ground plane (held to
// 0 ... 45) and rotation about the vertical axis.
void IPgElevation(double degrees);
void IPgRotation(double degrees);
double Surface_Elevation();
// The view of a point of the plot box: x and y across the plot units map
// to -1 ... 1, z across IPgUnitsZ to 0 ... 1; rotated by the rotation about
// the vertical axis, then tilted by the elevation. u runs right, v up, depth
// away from the viewer.
struct View_Point {
  double u, v, depth;
};
View_Point Surface_View(double x, double y, double z);
// A point of the plot box in pixels, as the last surface was drawn.
void Surface_To_Pixels(double x, double y, double z, double* dx, double* dy);
// The 3D contour surface: the grid's cells drawn back to front, each filled
// in the colour of its level band (the levels of IPgConLevels) and edged.
void IPg3DContour(std::span<const double> z, int nx, int ny);
// The surface in seven bands of height between IPgUnitsZ's ends, coloured
// from low_colour to high_colour.
void IPg3DSurface7(std::span<const double> z, int nx, int ny, int low_colour, int high_colour);
// A line of a 3D line graph: the points (x[k], y, z[k]) of the plot box,
// fitted into the plot area as a surface is, in the colour and the current
// line width and type. The axes then run along the box as after a surface.
void IPg3DLine(std::span<const double> x, double y, std::span<const double> z, int colour);
// The colour of band 0 ... 6 between the two colours.
int Band_Colour(int band, int low_colour, int high_colour);

}  // namespace graphics
