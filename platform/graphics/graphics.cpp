/*
 * Draws lines, shapes, markers, text and bitmaps through cairo onto one selected target, and saves
 * pictures as PNG, BMP or PCX. One process-wide state holds the targets, the plot area, the units
 * and the styles. Selecting a target resets area and units, so both are set after it. A shape is
 * turned from units into pixels by To_Device and laid down as a cairo path, which Finish_Shape
 * then strokes, fills or hatches in the current style; targets that log also keep a flattened
 * copy. In exclusive-or mode straight segments go to the target's overlay list and leave its
 * pixels alone.
 */
#include "platform/graphics/graphics.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <png.h>
#include <unistd.h>

#include "platform/graphics/internal.hpp"
#include "platform/records/run_files.hpp"

namespace graphics {

namespace detail {

namespace {

// Takes hue in degrees and sat and val in 0 ... 1. The hue circle is cut into six sectors of 60
// degrees, in each of which one channel is full, one runs up or down and one is lowest. Hue 48
// with sat and val 1 gives h = 0.8 and x = 0.8, so red 255, green 204, blue 0.
int Hsv_Colour(double hue, double sat, double val) {
  const double c = val * sat;
  const double h = std::fmod(hue, 360.0) / 60.0;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (h < 1)
    r = c, g = x;
  else if (h < 2)
    r = x, g = c;
  else if (h < 3)
    g = c, b = x;
  else if (h < 4)
    g = x, b = c;
  else if (h < 5)
    r = x, b = c;
  else
    r = c, b = x;
  // Lifting all three channels by the same amount brings the largest up to val and keeps the hue.
  const double m = val - c;
  auto byte = [&](double v) { return static_cast<int>(std::lround((v + m) * 255)); };
  return Rgb(byte(r), byte(g), byte(b));
}

// The default palette: entries 0 ... 15 grey from black to white, then 15
// hues of 16 shades each, dark to light.
void Default_Palette(int* palette) {
  for (int i = 0; i < 256; ++i) {
    const int block = i / 16, shade = i % 16;
    if (block == 0) {
      // Shade 15 gives 15 * 17 = 255, so the greys reach pure white.
      palette[i] = Rgb(shade * 17, shade * 17, shade * 17);
    } else {
      // Shades up to 10 grow brighter at full saturation (val 0.2 at shade 0, 1.0 at shade 10).
      // Beyond that val is at its limit, so saturation drops instead and the colour pales, down to
      // about 0.17 at shade 15.
      const double sat = shade <= 10 ? 1.0 : 1.0 - (shade - 10) / 6.0;
      const double val = std::min(1.0, 0.2 + 0.08 * shade);
      // Blocks 1 ... 15 step 24 degrees each, 0 ... 336, which covers the hue circle without
      // repeating red.
      palette[i] = Hsv_Colour((block - 1) * 24.0, sat, val);
    }
  }
}

State Fresh_State() {
  State s;
  Default_Palette(s.palette);
  return s;
}

// Frees every window, bitmap and hardcopy surface of the state and empties
// it to a fresh one.
void Free_Targets(State& s) {
  for (auto& [h, t] : s.windows) Free_Target(t);
  for (auto& [h, t] : s.bitmaps) Free_Target(t);
  Free_Target(s.hardcopy);
  // This drops the maps and the pointers in them, so the surfaces have to be released first.
  s = Fresh_State();
}

// Frees the surfaces still open when the process ends (windows a program
// never closed), before the state that holds them goes.
struct Free_At_Exit {
  Free_At_Exit() = default;
  Free_At_Exit(const Free_At_Exit&) = delete;
  Free_At_Exit& operator=(const Free_At_Exit&) = delete;
  ~Free_At_Exit() { Free_Targets(S()); }
};

}  // namespace

// The state is built on the first call. Fresh_State must therefore not call S(), directly or
// through a helper, or it would enter this initialisation again.
State& S() {
  static State state = Fresh_State();
  // Made after state, so it is undone before it.
  static const Free_At_Exit free_at_exit;
  return state;
}

void Set_Error(int code) { S().last_error = code; }

namespace {
// Null until Set_Window_Changed_Hook is called; Current tests it before each use.
void (*window_changed)(int handle) = nullptr;
}  // namespace

// Returns the selected target, or null if there is none, and reports a selected window as changed
// on each call, even when the caller only asks for a size. Code that must not trigger the report
// reads S().current directly, as Log_Path and Text_Height_Pixels do.
Target* Current() {
  Target* t = S().current;
  if (t && t->window >= 0 && window_changed) window_changed(t->window);
  return t;
}

// The new image is painted whole in the current background colour, so it starts opaque. The
// context and the surface are both owned by the target and are both released by Free_Target.
Target Make_Image_Target(int width, int height) {
  Target t;
  t.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  t.cr = cairo_create(t.surface);
  t.width = width;
  t.height = height;
  t.image = true;
  const int bg = S().background;
  Use_Colour(t.cr, bg);
  cairo_paint(t.cr);
  return t;
}

// Resetting the target to an empty one clears both pointers, so freeing it a second time does
// nothing.
void Free_Target(Target& t) {
  if (t.cr) cairo_destroy(t.cr);
  if (t.surface) cairo_surface_destroy(t.surface);
  t = Target{};
}

namespace {

// The path of the context, flattened, into the log of the current target.
void Log_Path(cairo_t* cr, bool filled) {
  // The path must still be on the context here, which is why the three wrappers below log before
  // they let cairo draw and consume it.
  Target* t = S().current;
  if (!t || !t->logging) return;
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  Vector_Item item;
  item.filled = filled;
  double r = 0, g = 0, b = 0, a = 1;
  // The starting values stand if the source is not a plain colour, since the call then leaves them
  // untouched.
  cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
  item.rgb = Rgb(static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
                 static_cast<int>(std::lround(b * 255)));
  item.width = cairo_get_line_width(cr);
  cairo_path_t* path = cairo_copy_path_flat(cr);
  std::vector<std::pair<double, double>> run;
  bool inside = false;
  // Ends the run of points being gathered. It is logged if it has at least two points and one of
  // them lies within a pixel of the clip extents.
  auto flush = [&] {
    if (run.size() > 1 && inside) item.paths.push_back(run);
    run.clear();
    inside = false;
  };
  // Each element is a header followed by its points, and header.length counts the header too, so
  // data[i + 1] is the first point and adding the length reaches the next element.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& d = path->data[i];
    if (d.header.type == CAIRO_PATH_MOVE_TO) flush();
    if (d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO) {
      double x = path->data[i + 1].point.x, y = path->data[i + 1].point.y;
      cairo_user_to_device(cr, &x, &y);
      inside = inside || (x >= cx1 - 1 && x <= cx2 + 1 && y >= cy1 - 1 && y <= cy2 + 1);
      run.emplace_back(x, y);
    } else if (d.header.type == CAIRO_PATH_CLOSE_PATH && !run.empty()) {
      // The first point is repeated so that the logged run is closed by itself, without a separate
      // mark.
      run.push_back(run.front());
    }
  }
  flush();
  cairo_path_destroy(path);
  if (!item.paths.empty()) t->log.push_back(std::move(item));
}

}  // namespace

void Stroke(cairo_t* cr) {
  Log_Path(cr, false);
  cairo_stroke(cr);
}

void Fill(cairo_t* cr) {
  Log_Path(cr, true);
  cairo_fill(cr);
}

// Keeps the path on the context after filling, so that the caller can go on to stroke the same
// outline.
void Fill_Preserve(cairo_t* cr) {
  Log_Path(cr, true);
  cairo_fill_preserve(cr);
}

// Red sits in the lowest byte: 0x0000FF is red and 0xFF0000 is blue. The 0xAARRGGBB pixels of the
// image surfaces have it the other way round.
void Use_Colour(cairo_t* cr, int rgb) {
  cairo_set_source_rgb(cr, (rgb & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, ((rgb >> 16) & 255) / 255.0);
}

// Sets width, caps, joins and dashes together from the state, so nothing is left over from the
// previous shape. Dash lengths grow with the width: a dashed line of width 2 runs 12 pixels on, 8
// off.
void Apply_Line(cairo_t* cr) {
  const State& s = S();
  const double w = std::max(1.0, s.line_width);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  static const double dotted[] = {1, 3}, dashed[] = {6, 4}, dash_dot[] = {6, 3, 1, 3},
                      dash_dot_dot[] = {6, 3, 1, 3, 1, 3};
  const double* pattern = nullptr;
  int n = 0;
  switch (s.line_type) {
    case 1: pattern = dotted, n = 2; break;
    case 2: pattern = dashed, n = 2; break;
    case 3: pattern = dash_dot, n = 4; break;
    case 4: pattern = dash_dot_dot, n = 6; break;
    default: break;
  }
  double scaled[6];
  for (int i = 0; i < n; ++i) scaled[i] = pattern[i] * w;
  // With n = 0, the solid type, this call switches dashing off, so it has to be made for solid
  // lines too.
  cairo_set_dash(cr, scaled, n, 0);
}

// Maps units to a fraction of the target, then to pixels with y turned to run down. With the full
// area, units 0 ... 10 both ways and a 200 x 100 target, (5, 2.5) gives px = 100 and py = 100 - 25
// = 75. The result is neither rounded nor clipped to the area. The divisions rely on
// Units_Acceptable having refused equal ends. Without a target both results are 0.
void To_Device(double x, double y, double& px, double& py) {
  const State& s = S();
  const Target* t = s.current;
  const double w = t ? t->width : 0, h = t ? t->height : 0;
  const double fx = s.area[0] + (x - s.units[0]) / (s.units[2] - s.units[0]) * (s.area[2] - s.area[0]);
  const double fy = s.area[1] + (y - s.units[1]) / (s.units[3] - s.units[1]) * (s.area[3] - s.area[1]);
  px = fx * w;
  py = h - fy * h;
}

namespace {

// Draws parallel lines over the whole target and leaves it to the caller's clip to cut them to the
// shape. As they are placed from the target's centre and not from the shape, the hatching of
// neighbouring shapes lines up.
void Hatch(cairo_t* cr, double spacing, double angle_deg, double w, double h) {
  const double a = angle_deg * M_PI / 180.0;
  const double dx = std::cos(a), dy = -std::sin(a);  // along the hatch lines, y down
  const double nx = -dy, ny = dx;                    // across them
  // The diagonal is longer than the distance from the centre to a corner, so lines of this
  // half-length cover the target at any angle.
  const double reach = std::hypot(w, h);
  // Lines through pixel centres, so that upright hatching is sharp.
  const double cx = std::floor(w / 2) + 0.5, cy = std::floor(h / 2) + 0.5;
  // Starts at a whole multiple of the spacing, so that one line passes through the centre. For 300
  // x 400 and spacing 16, reach is 500 and d runs from -512 to 496.
  for (double d = -std::ceil(reach / spacing) * spacing; d <= reach; d += spacing) {
    const double ox = cx + nx * d, oy = cy + ny * d;
    cairo_move_to(cr, ox - dx * reach, oy - dy * reach);
    cairo_line_to(cr, ox + dx * reach, oy + dy * reach);
  }
  // Hatch lines are solid and one pixel wide whatever the current line style is.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, 1);
  detail::Stroke(cr);
}

}  // namespace

// Ends a shape whose path the caller has already laid on the current target's context, and uses
// that path up. An open path is stroked whatever the fill style; a closed one is stroked, filled
// or hatched.
void Finish_Shape(cairo_t* cr, bool closed) {
  const State& s = S();
  Use_Colour(cr, s.colour);
  if (!closed || s.fill_style == Fill_Outline) {
    Apply_Line(cr);
    detail::Stroke(cr);
    return;
  }
  if (s.fill_style == Fill_Solid) {
    detail::Fill(cr);
    return;
  }
  // Density 1, 2, 3, 4 gives a spacing of 16, 12, 8, 4 pixels; the clamp keeps it from reaching
  // zero, with which Hatch would not end.
  const double spacing = 16.0 - 4.0 * (std::clamp(s.fill_density, 1, 4) - 1);
  const Target* t = s.current;
  cairo_save(cr);
  // Turns the path into the clip and clears it, so Hatch starts from an empty path. The clip
  // follows the current fill rule, so holes of an even-odd polygon stay unhatched. The restore
  // below removes it again.
  cairo_clip(cr);
  if (s.fill_style == Fill_Hatched || s.fill_style == Fill_Cross_Hatched)
    Hatch(cr, spacing, s.fill_angle, t->width, t->height);
  if (s.fill_style == Fill_Cross_Hatched) Hatch(cr, spacing, s.fill_angle + 90, t->width, t->height);
  if (s.fill_style == Fill_Mixed) {
    Hatch(cr, spacing, s.fill_angle, t->width, t->height);
    // The second set is twice as dense and turned by 45 degrees.
    Hatch(cr, spacing / 2, s.fill_angle + 45, t->width, t->height);
  }
  cairo_restore(cr);
}

// Needs a current target. The font sizes are fractions of the plot area, so text grows with the
// area: in an area of 400 x 300 pixels, width 0.01 and height 0.05 give scales of 8 and 15. The
// lower limit of 1 keeps the font matrix invertible.
void Apply_Font(cairo_t* cr) {
  const State& s = S();
  const Target* t = s.current;
  const double area_w = (s.area[2] - s.area[0]) * t->width;
  const double area_h = (s.area[3] - s.area[1]) * t->height;
  cairo_select_font_face(cr, "DejaVu Sans",
                         (s.font_style & 2) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (s.font_style & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, std::max(1.0, 2 * s.font_width * area_w),
                          std::max(1.0, s.font_height * area_h));
  cairo_set_font_matrix(cr, &m);
}

// An edge outside its range, or not a number, keeps its old value: (0.2, -1, 0.8, -1) on the full
// area gives 0.2, 0, 0.8, 1. The merged area is checked before anything is stored, so a refused
// call leaves the old area whole.
void Take_Area(double* area, double x1, double y1, double x2, double y2) {
  double a[4] = {area[0], area[1], area[2], area[3]};
  if (x1 >= 0 && x1 < 1) a[0] = x1;
  if (y1 >= 0 && y1 < 1) a[1] = y1;
  if (x2 > 0 && x2 <= 1) a[2] = x2;
  if (y2 > 0 && y2 <= 1) a[3] = y2;
  if (!(a[2] > a[0] && a[3] > a[1])) {
    Set_Error(Err_Bad_Area);
    return;
  }
  std::copy(a, a + 4, area);
}

// Comparisons with a value that is not a number are false, so such units are refused as well.
// Testing the differences also catches finite ends that lie too far apart: -1e308 ... 1e308
// overflows to infinity.
bool Units_Acceptable(double left, double lower, double right, double upper) {
  const bool ok = right > left && upper > lower && std::isfinite(right - left) &&
                  std::isfinite(upper - lower);
  if (!ok) Set_Error(Err_Bad_Units);
  return ok;
}

// Draws text with its baseline through the pixel (px, py), turned counter-clockwise by angle
// degrees. Empty text and a missing target are passed over without an error.
void Text_At_Device(double px, double py, std::string_view text, char justify, double angle) {
  Target* t = Current();
  if (!t || text.empty()) return;
  const std::string str(text);
  cairo_t* cr = t->cr;
  cairo_save(cr);
  Apply_Font(cr);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, str.c_str(), &ext);
  // Moving the origin to the anchor first makes the text turn about it, and lets the justification
  // shift run along the turned baseline. The angle is negated because pixel y runs down.
  cairo_translate(cr, px, py);
  cairo_rotate(cr, -angle * M_PI / 180.0);
  // Centred text of advance 40 starts 20 pixels before the anchor, right-justified text 40 before
  // it.
  const double shift = justify == 'C' ? ext.x_advance / 2 : justify == 'R' ? ext.x_advance : 0;
  cairo_move_to(cr, -shift, 0);
  Use_Colour(cr, S().colour);
  cairo_show_text(cr, str.c_str());
  cairo_restore(cr);
  // The log keeps the words and the unshifted anchor, so whoever draws from it has to apply
  // justify and angle itself.
  if (t->logging) {
    Vector_Item item;
    item.text = true;
    item.words = str;
    item.rgb = S().colour;
    item.x = px;
    item.y = py;
    // Text of blanks alone has no inked height, so the font's height stands in.
    item.height = ext.height > 0 ? ext.height : Text_Height_Pixels();
    item.angle = angle;
    item.justify = justify;
    t->log.push_back(std::move(item));
  }
}

double Text_Width_Pixels(std::string_view text) {
  Target* t = Current();
  if (!t || text.empty()) return 0;
  const std::string str(text);
  cairo_save(t->cr);
  Apply_Font(t->cr);
  cairo_text_extents_t ext;
  cairo_text_extents(t->cr, str.c_str(), &ext);
  cairo_restore(t->cr);
  // The advance counts leading and trailing blanks, which the inked width would leave out.
  return ext.x_advance;
}

double Text_Height_Pixels() {
  const State& s = S();
  return s.current ? s.font_height * (s.area[3] - s.area[1]) * s.current->height : 0;
}

}  // namespace detail

using detail::Current;
using detail::S;
using detail::Target;

// Reading the error with item 1 also clears it, so a second call returns Err_None; other items
// return 0 and leave it in place.
int InfoError(int item) {
  if (item != 1) return 0;
  const int e = S().last_error;
  S().last_error = Err_None;
  return e;
}

// ---- targets -------------------------------------------------------------------

bool Window_Surface(int handle, int width, int height) {
  // Negative handles are refused because Current takes a target for a window by its window number
  // being 0 or more.
  if (handle < 0 || width <= 0 || height <= 0) {
    detail::Set_Error(Err_Bad_Bitmap);
    return false;
  }
  auto& s = S();
  auto it = s.windows.find(handle);
  // Has to be found out before the old target is freed. A window that is resized while selected
  // stays selected, and its area and units stay as they are, unlike after IGrSelect.
  const bool was_current = it != s.windows.end() && s.current == &it->second;
  if (it != s.windows.end()) detail::Free_Target(it->second);
  s.windows[handle] = detail::Make_Image_Target(width, height);
  s.windows[handle].window = handle;
  // Current is a plain pointer into the map. This works because a std::map keeps its elements in
  // place while others are added or erased.
  if (was_current) s.current = &s.windows[handle];
  return true;
}

void Window_Surface_Close(int handle) {
  auto& s = S();
  auto it = s.windows.find(handle);
  if (it == s.windows.end()) return;
  // Without this, current would point into the element erased below.
  if (s.current == &it->second) s.current = nullptr;
  detail::Free_Target(it->second);
  s.windows.erase(it);
}

namespace {

// The view borrows the surface's pixels, so it lasts only as long as the target does. Flushing
// first makes cairo finish pending drawing into those bytes. A target without an image surface
// gives an empty view.
Image_View View_Of(const Target& t) {
  if (!t.surface || !t.image) return {};
  cairo_surface_flush(t.surface);
  return {cairo_image_surface_get_data(t.surface), t.width, t.height,
          cairo_image_surface_get_stride(t.surface)};
}

}  // namespace

Image_View Window_Image(int handle) {
  auto it = S().windows.find(handle);
  return it == S().windows.end() ? Image_View{} : View_Of(it->second);
}

void IGrSelect(int type, int handle) {
  detail::Forget_Numbers();
  auto& s = S();
  std::map<int, Target>* pool = type == Target_Window   ? &s.windows
                                : type == Target_Bitmap ? &s.bitmaps
                                                        : nullptr;
  auto it = pool ? pool->find(handle) : std::map<int, Target>::iterator{};
  if (!pool || it == pool->end()) {
    detail::Set_Error(Err_No_Target);
    // A failed selection leaves the former target, area and units in force.
    return;
  }
  s.current = &it->second;
  // The area becomes 0, 0, 1, 1 and the units a copy of it, so until IGrUnits is called
  // coordinates are fractions of the target.
  std::fill(s.area, s.area + 4, 0.0);
  s.area[2] = s.area[3] = 1;
  std::copy(s.area, s.area + 4, s.units);
}

int Target_Width() { return Current() ? Current()->width : 0; }
int Target_Height() { return Current() ? Current()->height : 0; }
Image_View Target_Image() { return Current() ? View_Of(*Current()) : Image_View{}; }

// ---- bitmaps ------------------------------------------------------------------------

int WBitmapCreate(int width, int height) {
  if (width <= 0 || height <= 0) {
    detail::Set_Error(Err_Bad_Bitmap);
    return 0;
  }
  auto& s = S();
  // Numbers count upwards, so the handle of a destroyed bitmap is not given to a later one while
  // this state lasts. 0 is what a failed call returns.
  const int handle = s.next_bitmap++;
  s.bitmaps[handle] = detail::Make_Image_Target(width, height);
  return handle;
}

int WBitmapGet() {
  Target* t = Current();
  if (!t || !t->image) {
    detail::Set_Error(Err_No_Target);
    return 0;
  }
  const int handle = WBitmapCreate(t->width, t->height);
  // t stays valid even if it is itself a bitmap, since adding to the map moves no element.
  Target& b = S().bitmaps[handle];
  cairo_surface_flush(t->surface);
  // Copies the pixels as they are, alpha included, where the usual operator would blend them over
  // the new bitmap's background.
  cairo_set_operator(b.cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(b.cr, t->surface, 0, 0);
  cairo_paint(b.cr);
  cairo_set_operator(b.cr, CAIRO_OPERATOR_OVER);
  return handle;
}

void WBitmapPut(int handle, int x, int y) {
  auto it = S().bitmaps.find(handle);
  Target* t = Current();
  if (it == S().bitmaps.end() || !t) {
    detail::Set_Error(Err_No_Target);
    return;
  }
  cairo_surface_flush(it->second.surface);
  cairo_save(t->cr);
  // The whole bitmap is to land at pixel (x, y), counted from the top left, whatever clip is set;
  // the restore brings the clip back.
  cairo_reset_clip(t->cr);
  cairo_set_operator(t->cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(t->cr, it->second.surface, x, y);
  cairo_rectangle(t->cr, x, y, it->second.width, it->second.height);
  detail::Fill(t->cr);
  cairo_restore(t->cr);
}

void WBitmapDestroy(int handle) {
  auto& s = S();
  auto it = s.bitmaps.find(handle);
  if (it == s.bitmaps.end()) return;
  if (s.current == &it->second) s.current = nullptr;
  detail::Free_Target(it->second);
  s.bitmaps.erase(it);
}

Image_View Bitmap_Image(int handle) {
  auto it = S().bitmaps.find(handle);
  return it == S().bitmaps.end() ? Image_View{} : View_Of(it->second);
}

// ---- area and units ------------------------------------------------------------------

void IGrArea(double x1, double y1, double x2, double y2) { detail::Take_Area(S().area, x1, y1, x2, y2); }

void IGrUnits(double left, double lower, double right, double upper) {
  if (!detail::Units_Acceptable(left, lower, right, upper)) return;
  auto& s = S();
  s.units[0] = left, s.units[1] = lower, s.units[2] = right, s.units[3] = upper;
}

void Units_To_Device(double x, double y, double* px, double* py) { detail::To_Device(x, y, *px, *py); }

void IGrUnitsToPixels(double x, double y, int* ix, int* iy) {
  double px, py;
  detail::To_Device(x, y, px, py);
  *ix = static_cast<int>(std::floor(std::clamp(px, -1e9, 1e9)));
  *iy = static_cast<int>(std::floor(std::clamp(py, -1e9, 1e9)));
}

void IGrUnitsFromPixels(int ix, int iy, double* x, double* y) {
  const auto& s = S();
  const Target* t = s.current;
  if (!t) {
    *x = *y = 0;
    return;
  }
  // Takes the pixel's centre, so that IGrUnitsToPixels leads back to the same pixel. On a target
  // 200 wide with the full area and units 0 ... 10, pixel 100 gives x = 5.025, which maps to 100.5
  // and so to 100.
  const double fx = (ix + 0.5) / t->width, fy = 1.0 - (iy + 0.5) / t->height;
  *x = s.units[0] + (fx - s.area[0]) / (s.area[2] - s.area[0]) * (s.units[2] - s.units[0]);
  *y = s.units[1] + (fy - s.area[1]) / (s.area[3] - s.area[1]) * (s.units[3] - s.units[1]);
}

// ---- colours and styles ------------------------------------------------------------------

void IGrColour(int rgb) { S().colour = rgb & 0xFFFFFF; }
void IGrColourN(int index) { S().colour = Palette_Colour(index); }
// An index out of range is ignored here, while Palette_Colour holds it to the nearest entry.
// Colours already taken from the palette do not change with it, since the state keeps the colour
// and not the index.
void IGrPaletteRGB(int index, int red, int green, int blue) {
  if (index >= 0 && index < 256) S().palette[index] = Rgb(red & 255, green & 255, blue & 255);
}
int Palette_Colour(int index) { return S().palette[std::clamp(index, 0, 255)]; }
int Current_Colour() { return S().colour; }
// Nothing is repainted; the colour is used by the next IGrAreaClear and for targets made from now
// on.
void IGrBackground(int rgb) { S().background = rgb & 0xFFFFFF; }
void IGrLineType(int type) { S().line_type = std::clamp(type, 0, 4); }
void IGrLineWidth(double width) { S().line_width = std::max(1.0, width); }
void IGrFillPattern(int style, int density, int angle) {
  auto& s = S();
  s.fill_style = std::clamp(style, 0, 4);
  s.fill_density = density;
  s.fill_angle = angle;
}
void IGrPlotMode(char mode) { S().xor_mode = mode == 'E' || mode == 'e'; }

const std::vector<Overlay_Segment>& Target_Overlay() {
  // A lasting empty list lets the function return a reference even when there is no target.
  static const std::vector<Overlay_Segment> none;
  return Current() ? Current()->overlay : none;
}

const std::vector<Overlay_Segment>& Window_Overlay(int handle) {
  static const std::vector<Overlay_Segment> none;
  const auto it = S().windows.find(handle);
  return it == S().windows.end() ? none : it->second.overlay;
}

void Set_Window_Changed_Hook(void (*hook)(int handle)) { detail::window_changed = hook; }

void Clear_Overlay() {
  if (Current()) Current()->overlay.clear();
}

// ---- drawing ------------------------------------------------------------------------------

namespace {

// An exclusive-or segment: the same segment twice cancels.
void Toggle_Segment(Target& t, double x1, double y1, double x2, double y2) {
  // Compares both directions, so a segment drawn backwards cancels too. The small tolerance, in
  // pixels, absorbs rounding in the conversion from units.
  auto same = [&](const Overlay_Segment& o) {
    const double e = 1e-9;
    return (std::fabs(o.x1 - x1) < e && std::fabs(o.y1 - y1) < e && std::fabs(o.x2 - x2) < e &&
            std::fabs(o.y2 - y2) < e) ||
           (std::fabs(o.x1 - x2) < e && std::fabs(o.y1 - y2) < e && std::fabs(o.x2 - x1) < e &&
            std::fabs(o.y2 - y1) < e);
  };
  auto it = std::find_if(t.overlay.begin(), t.overlay.end(), same);
  if (it != t.overlay.end())
    t.overlay.erase(it);
  else
    t.overlay.push_back({x1, y1, x2, y2});
}

// The overlay stores pixels, not units, so a segment cancels only if it is drawn again under the
// same area and units.
void Segment(double x1, double y1, double x2, double y2) {
  Target* t = Current();
  if (!t) return;
  double a, b, c, d;
  detail::To_Device(x1, y1, a, b);
  detail::To_Device(x2, y2, c, d);
  if (S().xor_mode) {
    Toggle_Segment(*t, a, b, c, d);
    return;
  }
  cairo_move_to(t->cr, a, b);
  cairo_line_to(t->cr, c, d);
  detail::Finish_Shape(t->cr, false);
}

// Uses the shorter of the two lists and leaves the path on the context for Finish_Shape.
void Path_Of(cairo_t* cr, std::span<const double> x, std::span<const double> y) {
  detail::Add_Path(cr, std::min(x.size(), y.size()), [&](size_t i) {
    std::pair<double, double> p;
    detail::To_Device(x[i], y[i], p.first, p.second);
    return p;
  });
}

}  // namespace

void IGrAreaClear() {
  Target* t = Current();
  if (!t) return;
  detail::Forget_Numbers();
  const auto& s = S();
  cairo_save(t->cr);
  detail::Use_Colour(t->cr, s.background);
  // area[3] is the upper edge measured from the bottom, while pixels count from the top: an area
  // of 0.2 ... 0.8 on a height of 100 starts at y = 20 and is 60 high.
  const double x = s.area[0] * t->width, y = (1 - s.area[3]) * t->height;
  cairo_rectangle(t->cr, x, y, (s.area[2] - s.area[0]) * t->width, (s.area[3] - s.area[1]) * t->height);
  detail::Fill(t->cr);
  cairo_restore(t->cr);
  // The overlay goes as a whole, including segments outside the plot area.
  t->overlay.clear();
}

void IGrMoveTo(double x, double y) { S().pen_x = x, S().pen_y = y; }

void IGrLineTo(double x, double y) {
  Segment(S().pen_x, S().pen_y, x, y);
  IGrMoveTo(x, y);
}

void IGrJoin(double x1, double y1, double x2, double y2) { Segment(x1, y1, x2, y2); }

void IGrPolyLine(std::span<const double> x, std::span<const double> y) {
  Target* t = Current();
  if (!t || x.size() < 2) return;
  // The overlay holds single segments, so the line is toggled piece by piece. Otherwise it is
  // drawn as one path, which gives proper joins and lets the dash pattern run on round the
  // corners.
  if (S().xor_mode) {
    for (size_t i = 1; i < std::min(x.size(), y.size()); ++i) Segment(x[i - 1], y[i - 1], x[i], y[i]);
    return;
  }
  Path_Of(t->cr, x, y);
  detail::Finish_Shape(t->cr, false);
}

void IGrPolygonComplex(std::span<const double> x, std::span<const double> y) {
  Target* t = Current();
  if (!t || x.size() < 2) return;
  Path_Of(t->cr, x, y);
  cairo_close_path(t->cr);
  // With even-odd, parts that the outline encloses twice stay empty. It must be set before
  // Finish_Shape, whose fill and clip both read it, and goes back to cairo's default afterwards.
  cairo_set_fill_rule(t->cr, CAIRO_FILL_RULE_EVEN_ODD);
  detail::Finish_Shape(t->cr, true);
  cairo_set_fill_rule(t->cr, CAIRO_FILL_RULE_WINDING);
}

void IGrRectangle(double x1, double y1, double x2, double y2) {
  // In exclusive-or mode only the four edges are toggled, whatever the fill style.
  if (S().xor_mode || S().fill_style == Fill_Outline) {
    Segment(x1, y1, x2, y1);
    Segment(x2, y1, x2, y2);
    Segment(x2, y2, x1, y2);
    Segment(x1, y2, x1, y1);
    return;
  }
  const double xs[] = {x1, x2, x2, x1}, ys[] = {y1, y1, y2, y2};
  IGrPolygonComplex(xs, ys);
}

void IGrTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double xs[] = {x1, x2, x3}, ys[] = {y1, y2, y3};
  IGrPolygonComplex(xs, ys);
}

// The radius is measured in x units alone, so the circle stays round where the y scale differs.
// With 10 units across 200 pixels, radius 1 gives 20 pixels.
void IGrCircle(double x, double y, double radius) {
  Target* t = Current();
  if (!t) return;
  double cx, cy, ex, ey;
  detail::To_Device(x, y, cx, cy);
  detail::To_Device(x + radius, y, ex, ey);
  // Without a new sub-path cairo would join an existing current point to the start of the arc.
  cairo_new_sub_path(t->cr);
  cairo_arc(t->cr, cx, cy, std::fabs(ex - cx), 0, 2 * M_PI);
  detail::Finish_Shape(t->cr, true);
}

void IGrArrowJoin(double x1, double y1, double x2, double y2, int type) {
  Target* t = Current();
  if (!t) return;
  Segment(x1, y1, x2, y2);
  double a, b, c, d;
  detail::To_Device(x1, y1, a, b);
  detail::To_Device(x2, y2, c, d);
  const double len = std::hypot(c - a, d - b);
  // A shaft of no length has no direction to point the head in.
  if (len <= 0) return;
  // The head is worked out in pixels, so unequal units do not distort it. For a thin shaft from
  // (0, 0) to (100, 0) its base is at x = 92 and its corners are at (92, 4) and (92, -4).
  const double ux = (c - a) / len, uy = (d - b) / len, head = std::max(8.0, 4 * S().line_width);
  const double bx = c - ux * head, by = d - uy * head;
  cairo_move_to(t->cr, bx - uy * head * 0.5, by + ux * head * 0.5);
  cairo_line_to(t->cr, c, d);
  cairo_line_to(t->cr, bx + uy * head * 0.5, by - ux * head * 0.5);
  detail::Use_Colour(t->cr, S().colour);
  if (type == 2) {
    cairo_close_path(t->cr);
    detail::Fill(t->cr);
  } else {
    detail::Apply_Line(t->cr);
    // The open head is drawn solid even on a dashed shaft.
    cairo_set_dash(t->cr, nullptr, 0, 0);
    detail::Stroke(t->cr);
  }
}

void IGrMarker(double x, double y, int marker) {
  Target* t = Current();
  if (!t) return;
  const auto& s = S();
  double cx, cy;
  detail::To_Device(x, y, cx, cy);
  // The half-size follows the text, at 0.3 of the character height: height 0.05 of a 400 pixel
  // area gives 20 pixels of text and r = 6.
  const double r = std::max(2.0, 0.3 * s.font_height * (s.area[3] - s.area[1]) * t->height);
  cairo_t* cr = t->cr;
  cairo_save(cr);
  detail::Use_Colour(cr, s.colour);
  cairo_set_line_width(cr, 1);
  cairo_set_dash(cr, nullptr, 0, 0);
  bool fill = false;
  // The filled markers 13 ... 16 set the flag and fall through to the outline of their open form.
  // Marker 3 is the upright cross of 1 with the diagonal one of 2 added. Unlisted numbers give a
  // dot of radius 1.
  switch (marker) {
    case 1:
    case 3:
      cairo_move_to(cr, cx - r, cy), cairo_line_to(cr, cx + r, cy);
      cairo_move_to(cr, cx, cy - r), cairo_line_to(cr, cx, cy + r);
      if (marker == 1) break;
      [[fallthrough]];
    case 2:
      cairo_move_to(cr, cx - r, cy - r), cairo_line_to(cr, cx + r, cy + r);
      cairo_move_to(cr, cx - r, cy + r), cairo_line_to(cr, cx + r, cy - r);
      break;
    case 13: fill = true; [[fallthrough]];
    case 4: cairo_rectangle(cr, cx - r, cy - r, 2 * r, 2 * r); break;
    case 16: fill = true; [[fallthrough]];
    case 5:
      cairo_move_to(cr, cx, cy - r), cairo_line_to(cr, cx + r, cy), cairo_line_to(cr, cx, cy + r);
      cairo_line_to(cr, cx - r, cy), cairo_close_path(cr);
      break;
    case 15: fill = true; [[fallthrough]];
    case 6:
      cairo_move_to(cr, cx, cy - r), cairo_line_to(cr, cx + r, cy + r), cairo_line_to(cr, cx - r, cy + r);
      cairo_close_path(cr);
      break;
    case 14: fill = true; [[fallthrough]];
    case 7: cairo_arc(cr, cx, cy, r, 0, 2 * M_PI); break;
    default:
      fill = true;
      cairo_arc(cr, cx, cy, 1, 0, 2 * M_PI);
      break;
  }
  if (fill)
    detail::Fill(cr);
  else
    detail::Stroke(cr);
  cairo_restore(cr);
}

// ---- text ------------------------------------------------------------------------------------

void WGrTextFont(int family, int style, double width, double height) {
  auto& s = S();
  s.font_family = family;
  s.font_style = style;
  // A size of zero or less keeps the former one, so the font's style can be changed alone.
  if (width > 0) s.font_width = width;
  if (height > 0) s.font_height = height;
}

void IGrCharJustify(char justify) {
  if (justify == 'L' || justify == 'C' || justify == 'R') S().justify = justify;
}

void IGrCharRotate(double angle) { S().rotate = angle; }

void IGrCharOut(double x, double y, std::string_view text) {
  double px, py;
  detail::To_Device(x, y, px, py);
  detail::Text_At_Device(px, py, text, S().justify, S().rotate);
}

double Text_Width(std::string_view text) {
  Target* t = Current();
  if (!t || text.empty()) return 0;
  const auto& s = S();
  // Undoes the horizontal scale of To_Device: 50 pixels of text in an area 200 pixels wide with
  // units 0 ... 10 are 2.5 units.
  return detail::Text_Width_Pixels(text) / ((s.area[2] - s.area[0]) * t->width) * (s.units[2] - s.units[0]);
}

// ---- image files --------------------------------------------------------------------------------

namespace {

// The rows of an opaque image as 8-bit RGB through libpng at zlib's fastest
// level, each row unfiltered; false on any failure. No object with a
// destructor lives across libpng's jump back on an error.
// libpng's failures come back as a false result (the caller says why):
// none is printed.
[[noreturn]] void Png_Failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Png_Warned(png_structp, png_const_charp) {}

bool Encode_Png(const Image_View& image, std::FILE* f, unsigned char* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &Png_Failed, &Png_Warned);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call jumps back to here with a non-zero result, so this one branch
  // frees both structures. The row buffer is the caller's, so the jump does not pass over its
  // destructor.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(image.data + static_cast<size_t>(y) * image.stride);
    // A pixel is the word 0xAARRGGBB, so shifts of 16, 8 and 0 take red, green and blue:
    // 0xFF102030 is written as 10 20 30.
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<unsigned char>(src[x] >> (16 - 8 * c));
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Lets write fill a temporary file, which is handed to Put_In_Place only once both the writing and
// the closing have succeeded; after a failure it is dropped. The result is false on failure, with
// the cause in reason if that is not null.
bool detail::Write_Through_Temporary(const std::string& path, const std::function<bool(std::FILE*)>& write,
                                     std::string* reason) {
  const auto failed = [reason](int e) {
    if (reason) *reason = records::Reason_Text(e);
    return false;
  };
  records::Temporary t;
  if (!records::Make_Temporary(path, t, reason)) return false;
  // The stream gets its own copy of the descriptor, since fclose closes the one it holds and t.fd
  // still belongs to the temporary.
  const int fd = ::dup(t.fd);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    // Saved at once, because the calls below may change errno.
    const int e = errno;
    if (fd >= 0) ::close(fd);
    records::Drop_Temporary(t);
    return failed(e);
  }
  // Cleared so that a value found after write comes from the writing; if it is still 0 on failure,
  // a general message is given.
  errno = 0;
  const bool written = write(f);
  const int write_error = errno;
  // Buffered bytes may reach the disk only now, so a full disk can show up here after each fwrite
  // succeeded.
  const bool closed = std::fclose(f) == 0;
  const int close_error = errno;
  if (!written || !closed) {
    records::Drop_Temporary(t);
    const int e = !closed && close_error != 0 ? close_error : write_error;
    if (e != 0) return failed(e);
    if (reason) *reason = "it could not be written whole";
    return false;
  }
  return records::Put_In_Place(t, reason);
}

namespace {

// The alpha is the top byte of the pixel; one value below 0xFF is enough for false.
bool Opaque(const Image_View& image) {
  for (int y = 0; y < image.height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(image.data + static_cast<size_t>(y) * image.stride);
    for (int x = 0; x < image.width; ++x)
      if ((src[x] >> 24) != 0xFF) return false;
  }
  return true;
}

cairo_status_t Put_Png_Bytes(void* f, const unsigned char* data, unsigned int n) {
  return std::fwrite(data, 1, n, static_cast<std::FILE*>(f)) == n ? CAIRO_STATUS_SUCCESS
                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

// Returns false so that callers can set the reason and leave in one statement.
bool No_Picture(std::string* reason) {
  if (reason) *reason = "there is no picture to save";
  return false;
}

enum class Image_Kind { None, Png, Bmp, Pcx };

// The picture a name's ending asks for, the case of its letters aside.
Image_Kind Image_Kind_Of(std::string_view path) {
  // Only the path's letters are lowered, so the endings passed in must be in lower case.
  const auto ends = [path](std::string_view e) {
    if (path.size() < e.size()) return false;
    for (std::size_t i = 0; i < e.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - e.size() + i])) != e[i]) return false;
    return true;
  };
  return ends(".png")   ? Image_Kind::Png
         : ends(".bmp") ? Image_Kind::Bmp
         : ends(".pcx") ? Image_Kind::Pcx
                        : Image_Kind::None;
}

}  // namespace

bool Write_Opaque_Png(const Image_View& image, const std::string& path, std::string* reason) {
  // A picture with any transparency is refused too, as the RGB rows have no room for alpha;
  // Write_Image sends those through cairo instead.
  if (!image.data || image.width <= 0 || image.height <= 0 || !Opaque(image)) return No_Picture(reason);
  return detail::Write_Through_Temporary(
      path,
      [&](std::FILE* f) {
        std::vector<unsigned char> row(static_cast<size_t>(3 * image.width));
        return Encode_Png(image, f, row.data());
      },
      reason);
}

namespace {

bool Put_Bmp(const Image_View& image, std::FILE* f) {
  // Rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is stored in 16.
  const uint32_t row = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t pixels = row * static_cast<uint32_t>(image.height);
  unsigned char head[54] = {'B', 'M'};
  // Writes the low byte first whatever the machine's own byte order.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(2, 54 + pixels);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(image.width));
  put32(22, static_cast<uint32_t>(image.height));
  head[26] = 1;
  head[28] = 24;
  put32(34, pixels);
  put32(38, 2835);  // 72 dpi
  put32(42, 2835);
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  // Made once with zeros; the loop overwrites only the pixel bytes, so the padding stays zero.
  std::vector<unsigned char> line(row, 0);
  // A positive height in the header means that the bottom row comes first.
  for (int y = image.height - 1; ok && y >= 0; --y) {
    const auto* src = reinterpret_cast<const uint32_t*>(image.data + static_cast<size_t>(y) * image.stride);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = src[x];
      // The file wants blue, green, red, which is the order of the pixel's bytes from the lowest
      // up.
      line[3 * x] = static_cast<unsigned char>(p);
      line[3 * x + 1] = static_cast<unsigned char>(p >> 8);
      line[3 * x + 2] = static_cast<unsigned char>(p >> 16);
    }
    ok = std::fwrite(line.data(), 1, row, f) == row;
  }
  return ok;
}

// PCX version 5, 24-bit: three planes of 8 bits, each row run-length coded.
bool Put_Pcx(const Image_View& image, std::FILE* f) {
  const int plane = image.width + (image.width & 1);  // bytes a plane row, even
  unsigned char head[128] = {10, 5, 1, 8};
  auto put16 = [&](int at, int v) {
    head[at] = static_cast<unsigned char>(v & 255);
    head[at + 1] = static_cast<unsigned char>((v >> 8) & 255);
  };
  // The header holds the last column and row, not the size. The fields have 16 bits, hence the
  // limit of 65535 in Write_Pcx.
  put16(8, image.width - 1);
  put16(10, image.height - 1);
  put16(12, 72);
  put16(14, 72);
  head[65] = 3;
  put16(66, plane);
  put16(68, 1);
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  std::vector<unsigned char> bytes, coded;
  for (int y = 0; ok && y < image.height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(image.data + static_cast<size_t>(y) * image.stride);
    // Holds the red, green and blue planes of one row one after the other; the zeros fill the
    // extra byte of each plane when the width is odd.
    bytes.assign(static_cast<size_t>(3 * plane), 0);
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c)
        bytes[static_cast<size_t>(c * plane + x)] = static_cast<unsigned char>(src[x] >> (16 - 8 * c));
    coded.clear();
    // A count byte has its top two bits set and the length in the other six, so a run is at most
    // 63: 100 zeros become FF 00 E5 00. A single byte of 0xC0 or more would read as a count and
    // gets one of its own, so C5 becomes C1 C5, while a single 20 stays 20.
    for (size_t i = 0; i < bytes.size();) {
      size_t n = 1;
      while (i + n < bytes.size() && n < 63 && bytes[i + n] == bytes[i]) ++n;
      if (n > 1 || bytes[i] >= 0xC0) coded.push_back(static_cast<unsigned char>(0xC0 | n));
      coded.push_back(bytes[i]);
      i += n;
    }
    ok = std::fwrite(coded.data(), 1, coded.size(), f) == coded.size();
  }
  return ok;
}

}  // namespace

bool Write_Bmp(const Image_View& image, const std::string& path, std::string* reason) {
  if (!image.data || image.width <= 0 || image.height <= 0) return No_Picture(reason);
  return detail::Write_Through_Temporary(
      path, [&](std::FILE* f) { return Put_Bmp(image, f); }, reason);
}

bool Write_Pcx(const Image_View& image, const std::string& path, std::string* reason) {
  if (!image.data || image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535)
    return No_Picture(reason);
  return detail::Write_Through_Temporary(
      path, [&](std::FILE* f) { return Put_Pcx(image, f); }, reason);
}

bool Image_Ending(std::string_view path) { return Image_Kind_Of(path) != Image_Kind::None; }

bool Write_Image(const Image_View& image, const std::string& path, std::string* reason) {
  switch (Image_Kind_Of(path)) {
    case Image_Kind::Png: {
      if (!image.data || image.width <= 0 || image.height <= 0) return No_Picture(reason);
      // An opaque picture (every plot, every screen) is written fast as
      // RGB; one with transparent pixels by cairo, which keeps them.
      if (Opaque(image)) return Write_Opaque_Png(image, path, reason);
      // The surface uses the image's own memory without copying it, so the pixels must stay in
      // place until it is destroyed below.
      cairo_surface_t* surface = cairo_image_surface_create_for_data(image.data, CAIRO_FORMAT_ARGB32,
                                                                     image.width, image.height, image.stride);
      const bool written = detail::Write_Through_Temporary(
          path,
          [&](std::FILE* f) {
            return cairo_surface_write_to_png_stream(surface, Put_Png_Bytes, f) == CAIRO_STATUS_SUCCESS;
          },
          reason);
      cairo_surface_destroy(surface);
      return written;
    }
    case Image_Kind::Bmp: return Write_Bmp(image, path, reason);
    case Image_Kind::Pcx: return Write_Pcx(image, path, reason);
    case Image_Kind::None: break;
  }
  if (reason) *reason = "a picture is saved as .png, .bmp or .pcx";
  return false;
}

bool IGrSaveImage(const std::string& path, std::string* reason) {
  Target* t = Current();
  bool ok = false;
  if (t && t->image) {
    cairo_surface_flush(t->surface);
    ok = Write_Image(View_Of(*t), path, reason);
  } else {
    No_Picture(reason);
  }
  // The error code is the same for each cause; the text in reason tells them apart.
  if (!ok) detail::Set_Error(Err_File);
  return ok;
}

// Frees the targets, so handles and image views obtained before are no longer valid, then puts the
// plot and contour settings back to their start.
void Reset_All() {
  detail::Free_Targets(detail::S());
  detail::P() = detail::Plot_State{};
  detail::Reset_Contours();
}

void Release_Font_Caches() {
  // The order matters: cairo's static data may be dropped only when no surface or context is left,
  // and its font caches hold fontconfig objects, so fontconfig is shut down last.
  Reset_All();
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace graphics
