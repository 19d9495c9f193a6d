#pragma once
// The module's drawing state, shared by its source files.
#include <cairo.h>

#include <map>
#include <vector>

#include "platform/graphics/graphics.hpp"

namespace graphics::detail {

struct Target {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int width = 0;
  int height = 0;
  bool image = true;  // an image surface (a window or a bitmap)
  std::vector<Overlay_Segment> overlay;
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

State& S();
void Set_Error(int code);
// The target or nullptr; a drawing call without a target does nothing.
Target* Current();
Target Make_Image_Target(int width, int height);
void Free_Target(Target& t);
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

}  // namespace graphics::detail
