#pragma once
// Presentation graphics: plots in their own units (IPgUnits) inside a plot
// area of the drawing area, with data sets of markers or lines, axes with
// ticks and numbers, titles and a key. Contours and surfaces are in
// contour.hpp.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {

// The plot area in fractions of the drawing area; a bound outside 0 ... 1 (a
// lower bound must be >= 0 and < 1, an upper bound > 0 and <= 1) keeps its
// previous value.
void IPgArea(double x1, double y1, double x2, double y2);
// The plot units; a zero or reversed extent is refused with Err_Bad_Units
// and the units stay as they were.
void IPgUnits(double left, double lower, double right, double upper);
void IPgUnitsZ(double lower, double upper);
// Between plot units and graphics units (the mouse arrives in the latter).
void IPgUnitsToGrUnits(double px, double py, double* gx, double* gy);
void IPgUnitsFromGrUnits(double gx, double gy, double* px, double* py);

// Plot kinds.
constexpr int Pg_Line = 6;     // each set a connected line
constexpr int Pg_Markers = 7;  // each set its points as markers
// Starts a plot of nsets data sets; the sets are drawn in turn by
// IPgXYPairs. Styles return to black, marker 14, line width 1.
void IPgNewPlot(int kind, int nsets, int nvalues);
// The style of set (1 ...): fill, join and other codes are kept for the
// key; colour draws the line or marker, colour2 the key's fill.
void IPgStyle(int set, int fill, int join, int other, int colour, int colour2);
void IPgMarker(int set, int marker);
void IPgLineWidth(int set, double width);
// Draws the next set of the plot from its points.
void IPgXYPairs(std::span<const double> x, std::span<const double> y);
// 'P': what is drawn in plot units stays inside the plot area; 'G': inside
// the drawing area.
void IPgClipRectangle(char where);

// The frame of the plot area, in the current colour.
void IPgBorder();
// Where the horizontal axis lies, in plot y (its default the lower edge).
void IPgXScalePosition(double y);
// Axes: option letters T (tick marks) and N (numbers). Ticks are at round
// values, or at the values given by the user scales.
void IPgXScale(std::string_view options);
void IPgYScaleLeft(std::string_view options);
// After a 3D surface (contour.hpp) the axes run along the plot box: x on
// the front edge of the ground, y on its right edge, and z, the height, up
// its front left corner.
void IPgZScale(std::string_view options);
void IPgXUserScale(std::span<const double> values);
void IPgYUserScale(std::span<const double> values);
// The tick values an axis from lo to hi gets: multiples of 1, 2 or 5 times
// a power of ten, at most nine of them.
std::vector<double> Round_Ticks(double lo, double hi);
// Titles. Option L, C or R places the text at the left, middle or right of
// its edge; 9 (the left axis) turns it upright.
void IPgXLabel(std::string_view text, char option);
void IPgYLabelLeft(std::string_view text, char option);
void IPgTitle(std::string_view text, char option);
// The key: an area in fractions of the drawing area and one entry per
// label, each with the swatch of its set (or contour level), the labels on
// the side that option names ('R' right of the swatch, 'L' left).
void IPgKeyArea(double x1, double y1, double x2, double y2);
void IPgKeyAll(std::span<const std::string> labels, char option);

}  // namespace graphics
