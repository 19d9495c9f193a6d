#pragma once
// The module's drawing state, shared by its source files.
#include <cairo.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.hpp"

namespace graphics::detail {

// What a vector file (DXF, CGM) keeps of a drawing: each stroked or filled
// path, flattened to its points in pixels, with its colour and width; and
// each text with its place, height and angle.
struct Vector_Item {
  bool text = false;
  bool filled = false;
  int rgb = 0;
  double width = 1;
  std::vector<std::vector<std::pair<double, double>>> paths;  // subpaths; a closed one repeats its start
  std::string words;
  double x = 0, y = 0, height = 0, angle = 0;
  char justify = 'L';
};

struct Target {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int width = 0;
  int height = 0;
  bool image = true;  // an image surface (a window or a bitmap)
  int window = -1;    // the window's handle (-1: not a window)
  std::vector<Overlay_Segment> overlay;
  bool logging = false;  // a vector file: what is drawn is also kept in log
  std::vector<Vector_Item> log;
};

struct State {
  std::map<int, Target> windows;
  std::map<int, Target> bitmaps;
  int next_bitmap = 1;
  Target hardcopy;  // the file target while a hardcopy is open
  Target* current = nullptr;
  Target* before_hardcopy = nullptr;
  int last_error = Err_None;
  // area in fractions of the target, units over the area
  double area[4] = {0, 0, 1, 1};
  double units[4] = {0, 0, 1, 1};
  int colour = 0;
  int background = Rgb(255, 255, 255);
  int palette[256] = {};
  int line_type = 0;
  double line_width = 1;
  int fill_style = Fill_Outline;
  int fill_density = 1;
  int fill_angle = 0;
  bool xor_mode = false;
  double pen_x = 0, pen_y = 0;
  int font_family = 101, font_style = 0;
  double font_width = 0.01, font_height = 0.02;
  char justify = 'L';
  double rotate = 0;
};

struct Set_Style {
  int colour = 0;
  int colour2 = 0;
  int marker = 14;
  double line_width = 1;
  int fill = 0;
};

// The presentation graphics.
// A text's box in pixels and its words.
struct Label_Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string text;
};

struct Plot_State {
  double area[4] = {0.1, 0.1, 0.9, 0.9};  // fractions of the drawing area
  double units[4] = {0, 0, 1, 1};
  double z_units[2] = {0, 1};
  int kind = 7;
  int set = 0;  // the sets drawn so far
  std::vector<Set_Style> styles = std::vector<Set_Style>(1);
  char clip = 'G';
  double x_axis_at = 0;
  bool x_axis_placed = false;
  std::vector<double> x_user, y_user;
  double key[4] = {0.85, 0.1, 0.98, 0.9};
  // the levels of the last contour plot, for the key
  std::vector<int> level_colours;
  bool key_levels = false;
  // the fit of the last 3D surface into the plot area: scale, the centre in
  // pixels and the centre of the view
  bool three_d = false;
  double fit_scale = 1, fit_centre[2] = {}, fit_view[2] = {};
  // the tick numbers drawn on the current plot, so that no number is
  // written over another; and the left edge in pixels of the numbers of the
  // last plane y axis, so that its label stands clear of them
  std::vector<Label_Box> number_boxes;
  bool y_numbers_drawn = false;
  double y_numbers_left = 0;
};

State& S();
Plot_State& P();
// Takes the bounds of an area in fractions of its container into area: a
// bound outside 0 ... 1 (a lower bound must be >= 0 and < 1, an upper bound
// > 0 and <= 1) keeps its value; an empty result is refused (Err_Bad_Area).
void Take_Area(double* area, double x1, double y1, double x2, double y2);
// True for units of positive finite extent; otherwise sets Err_Bad_Units.
bool Units_Acceptable(double left, double lower, double right, double upper);
// Plot units to graphics units.
void Plot_To_Units(double px, double py, double& gx, double& gy);
// Plot units to device pixels.
void Plot_To_Device(double px, double py, double& dx, double& dy);
// Drops the contour levels and the view angles.
void Reset_Contours();
// Clips the context to the plot area when the plot clip is 'P'.
void Apply_Plot_Clip(cairo_t* cr);
void Set_Error(int code);
// The target or nullptr; a drawing call without a target does nothing.
Target* Current();
Target Make_Image_Target(int width, int height);
void Free_Target(Target& t);
// Stroke and fill on the current target's context: on a vector file's
// target the path is also kept in its log (what lies outside the clip is
// left out).
void Stroke(cairo_t* cr);
void Fill(cairo_t* cr);
void Fill_Preserve(cairo_t* cr);
// Prepares the context for stroking or filling in the current colour.
void Use_Colour(cairo_t* cr, int rgb);
void Apply_Line(cairo_t* cr);
// Device position of a point in graphics units.
void To_Device(double x, double y, double& px, double& py);
// Fills (by the fill style) and outlines the path on the context, then
// clears it.
void Finish_Shape(cairo_t* cr, bool closed);
// The font face and matrix of the text settings, on the context.
void Apply_Font(cairo_t* cr);
// Text with its baseline at a device point.
void Text_At_Device(double px, double py, std::string_view text, char justify, double angle);
// The character height of the text settings, in pixels.
double Text_Height_Pixels();
// The advance of a text in the text settings, in pixels.
double Text_Width_Pixels(std::string_view text);
// Forgets the tick numbers drawn (a new picture or plot begins).
void Forget_Numbers();

// Adds a run of n points to the context's path; at(i) gives point i as a
// device position {x, y}.
template <class Point_At>
void Add_Path(cairo_t* cr, size_t n, Point_At at) {
  for (size_t i = 0; i < n; ++i) {
    const auto [x, y] = at(i);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
}

// A file written whole through a temporary beside it by write, which says
// whether all went well: put in place then, the old file (or no file) left
// otherwise, never written in place. *reason, when given, says why it was
// not written (the system's words, or why the run may not write it).
bool Write_Through_Temporary(const std::string& path, const std::function<bool(std::FILE*)>& write,
                             std::string* reason = nullptr);

}  // namespace graphics::detail
