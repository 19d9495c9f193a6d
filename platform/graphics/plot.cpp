#include "platform/graphics/plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/internal.hpp"

namespace graphics {

namespace detail {

Plot_State& P() {
  static Plot_State plot;
  return plot;
}

void Plot_To_Units(double px, double py, double& gx, double& gy) {
  const State& s = S();
  const Plot_State& p = P();
  const double fx = p.area[0] + (px - p.units[0]) / (p.units[2] - p.units[0]) * (p.area[2] - p.area[0]);
  const double fy = p.area[1] + (py - p.units[1]) / (p.units[3] - p.units[1]) * (p.area[3] - p.area[1]);
  gx = s.units[0] + fx * (s.units[2] - s.units[0]);
  gy = s.units[1] + fy * (s.units[3] - s.units[1]);
}

void Plot_To_Device(double px, double py, double& dx, double& dy) {
  double gx, gy;
  Plot_To_Units(px, py, gx, gy);
  To_Device(gx, gy, dx, dy);
}

void Apply_Plot_Clip(cairo_t* cr) {
  if (P().clip != 'P') return;
  double x1, y1, x2, y2;
  Plot_To_Device(P().units[0], P().units[1], x1, y1);
  Plot_To_Device(P().units[2], P().units[3], x2, y2);
  cairo_rectangle(cr, std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
  cairo_clip(cr);
}

void Forget_Numbers() {
  auto& p = P();
  p.number_boxes.clear();
  p.y_numbers_drawn = false;
}

}  // namespace detail

using detail::P;
using detail::S;

namespace {

detail::Set_Style& Style(int set) {
  auto& st = P().styles;
  const size_t i = static_cast<size_t>(std::max(1, set));
  if (st.size() <= i) st.resize(i + 1);
  return st[i];
}

// The plot area's corners in pixels: left, top, right, bottom.
void Plot_Box(double& l, double& t, double& r, double& b) {
  detail::Plot_To_Device(P().units[0], P().units[3], l, t);
  detail::Plot_To_Device(P().units[2], P().units[1], r, b);
}

int Step_Decimals(double step) {
  return step >= 1 ? 0 : std::min(9, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

std::string Tick_Text(double v, double step) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", Step_Decimals(step), std::fabs(v) < step * 1e-6 ? 0.0 : v);
  return buf;
}

// The short form of an axis's numbers: each a mantissa of the decimals the
// step needs times the power of ten of the axis's largest number (2E+07,
// 1.5E+07); zero stays 0.
std::string Tick_Text_Scaled(double v, double step, int power) {
  if (std::fabs(v) < step * 1e-6) return "0";
  const double scale = std::pow(10.0, power);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*fE%+03d", Step_Decimals(step / scale), v / scale, power);
  return buf;
}

// Frames, axes and ticks lie on pixel centres, so that thin ones are sharp.
double Snap(double v) { return std::floor(v) + 0.5; }

void Stroke_Device_Line(cairo_t* cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, Snap(x1), Snap(y1));
  cairo_line_to(cr, Snap(x2), Snap(y2));
}

}  // namespace

void IPgArea(double x1, double y1, double x2, double y2) {
  detail::Take_Area(P().area, x1, y1, x2, y2);
  detail::Forget_Numbers();
}

void IPgUnits(double left, double lower, double right, double upper) {
  if (!detail::Units_Acceptable(left, lower, right, upper)) return;
  detail::Forget_Numbers();
  auto& p = P();
  p.units[0] = left, p.units[1] = lower, p.units[2] = right, p.units[3] = upper;
  if (!p.x_axis_placed) p.x_axis_at = lower;
}

void IPgUnitsZ(double lower, double upper) {
  if (!detail::Units_Acceptable(0, lower, 1, upper)) return;
  P().z_units[0] = lower, P().z_units[1] = upper;
}

void IPgUnitsToGrUnits(double px, double py, double* gx, double* gy) {
  detail::Plot_To_Units(px, py, *gx, *gy);
}

void IPgUnitsFromGrUnits(double gx, double gy, double* px, double* py) {
  const auto& s = S();
  const auto& p = P();
  const double fx = (gx - s.units[0]) / (s.units[2] - s.units[0]);
  const double fy = (gy - s.units[1]) / (s.units[3] - s.units[1]);
  *px = p.units[0] + (fx - p.area[0]) / (p.area[2] - p.area[0]) * (p.units[2] - p.units[0]);
  *py = p.units[1] + (fy - p.area[1]) / (p.area[3] - p.area[1]) * (p.units[3] - p.units[1]);
}

void IPgNewPlot(int kind, int nsets, int /*nvalues*/) {
  auto& p = P();
  p.kind = kind;
  p.set = 0;
  p.styles.assign(static_cast<size_t>(std::max(1, nsets)) + 1, detail::Set_Style{});
  p.key_levels = false;
  p.three_d = false;
}

void IPgStyle(int set, int fill, int /*join*/, int /*other*/, int colour, int colour2) {
  auto& st = Style(set);
  st.fill = fill;
  st.colour = colour & 0xFFFFFF;
  st.colour2 = colour2 & 0xFFFFFF;
}

void IPgMarker(int set, int marker) { Style(set).marker = marker; }
void IPgLineWidth(int set, double width) { Style(set).line_width = std::max(1.0, width); }
void IPgClipRectangle(char where) { P().clip = where == 'P' || where == 'p' ? 'P' : 'G'; }

void IPgXYPairs(std::span<const double> x, std::span<const double> y) {
  detail::Target* t = detail::Current();
  auto& p = P();
  const int set = ++p.set;
  if (!t) return;
  const auto st = Style(set);
  const size_t n = std::min(x.size(), y.size());
  cairo_t* cr = t->cr;
  cairo_save(cr);
  detail::Apply_Plot_Clip(cr);
  const int colour = S().colour;
  const double width = S().line_width;
  IGrColour(st.colour);
  if (p.kind == Pg_Line) {
    IGrLineWidth(st.line_width);
    detail::Add_Path(cr, n, [&](size_t i) {
      std::pair<double, double> d;
      detail::Plot_To_Device(x[i], y[i], d.first, d.second);
      return d;
    });
    detail::Use_Colour(cr, st.colour);
    detail::Apply_Line(cr);
    detail::Stroke(cr);
  } else {
    for (size_t i = 0; i < n; ++i) {
      double gx, gy;
      detail::Plot_To_Units(x[i], y[i], gx, gy);
      IGrMarker(gx, gy, st.marker);
    }
  }
  cairo_restore(cr);
  IGrColour(colour);
  IGrLineWidth(width);
}

void IPgBorder() {
  detail::Target* t = detail::Current();
  if (!t) return;
  double l, tp, r, b;
  Plot_Box(l, tp, r, b);
  cairo_rectangle(t->cr, Snap(l), Snap(tp), Snap(r) - Snap(l), Snap(b) - Snap(tp));
  detail::Use_Colour(t->cr, S().colour);
  detail::Apply_Line(t->cr);
  detail::Stroke(t->cr);
}

void IPgXScalePosition(double y) {
  P().x_axis_at = y;
  P().x_axis_placed = true;
}

void IPgXUserScale(std::span<const double> values) { P().x_user.assign(values.begin(), values.end()); }
void IPgYUserScale(std::span<const double> values) { P().y_user.assign(values.begin(), values.end()); }

std::vector<double> Round_Ticks(double lo, double hi) {
  std::vector<double> ticks;
  if (!(hi > lo) || !std::isfinite(hi - lo)) return ticks;
  const double raw = (hi - lo) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if ((hi - lo) / step <= 8) break;
  }
  const double first = std::ceil(lo / step - 1e-9) * step;
  for (int k = 0; first + k * step <= hi + step * 1e-9; ++k) ticks.push_back(first + k * step);
  return ticks;
}

namespace {

using detail::Label_Box;

// The space kept between two tick numbers, in character heights.
constexpr double Number_Gap = 0.4;
// How far below its baseline a text's descenders reach, in character heights.
constexpr double Descent = 0.3;
// The least distance of an upright y label's baseline from the left edge,
// in character heights (its glyphs stand left of the baseline), and the
// room a label needs left of the y numbers.
constexpr double Label_Baseline = 1;
constexpr double Label_Room = Label_Baseline + Descent + Number_Gap;
// The magnitude from which wide y numbers take their short form.
constexpr double Short_Form_From = 1e4;

bool Overlap(const Label_Box& a, const Label_Box& b, double gap) {
  return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom && b.top < a.bottom;
}

// Which of an axis's numbers (in the order of the axis) are written: every
// one, or when neighbours would touch every second, third, ... one; then
// only those that clear the numbers already on the plot (another axis's
// at a shared corner) and repeat no text already kept on this axis. A
// number drawn again in the same place with the same text is the same
// number and stays. The kept boxes join the plot's.
std::vector<bool> Numbers_Shown(const std::vector<Label_Box>& boxes, double gap) {
  const std::size_t n = boxes.size();
  std::size_t stride = 1;
  for (; stride < n; ++stride) {
    bool clear = true;
    for (std::size_t k = stride; k < n && clear; k += stride)
      clear = !Overlap(boxes[k - stride], boxes[k], gap);
    if (clear) break;
  }
  auto& drawn = P().number_boxes;
  const std::size_t before = drawn.size();
  std::vector<bool> shown(n, false);
  for (std::size_t k = 0; k < n; k += stride) {
    const Label_Box& b = boxes[k];
    bool free = true, again = false;
    for (std::size_t i = 0; i < drawn.size() && free; ++i) {
      const Label_Box& d = drawn[i];
      if (i < before && d.text == b.text && std::fabs(d.left - b.left) < 0.5 &&
          std::fabs(d.top - b.top) < 0.5)
        again = true;
      else
        free = !Overlap(d, b, gap) && !(i >= before && d.text == b.text);
    }
    if (!free) continue;
    shown[k] = true;
    if (!again) drawn.push_back(b);
  }
  return shown;
}

// An axis: 0 across (x), 1 up (y), 2 the height of a 3D plot (z). On a
// plane plot x lies at its position and y at the left edge; on a 3D plot x
// runs along the front edge of the ground (lowest y), y along its right
// edge and z up the front left corner.
void Draw_Axis(int axis, std::string_view options) {
  detail::Target* t = detail::Current();
  auto& p = P();
  if (!t || (axis == 2 && !p.three_d)) return;
  const bool ticks = options.find('T') != std::string_view::npos;
  const bool numbers = options.find('N') != std::string_view::npos;
  const double lo = axis == 0 ? p.units[0] : axis == 1 ? p.units[1] : p.z_units[0];
  const double hi = axis == 0 ? p.units[2] : axis == 1 ? p.units[3] : p.z_units[1];
  const auto& user = axis == 0 ? p.x_user : p.y_user;
  const std::vector<double> values = axis == 2 || user.empty() ? Round_Ticks(lo, hi) : user;
  const double step = values.size() > 1 ? std::fabs(values[1] - values[0]) : 1;
  const double ch = detail::Text_Height_Pixels(), tick = std::max(3.0, 0.5 * ch);
  // The height of a 3D plot stands at the ground's first corner, or, when
  // the view turns the x edge upright (where the height would run along it
  // and share its numbers), at the corner that no numbered edge reaches.
  double height_y = p.units[1];
  if (p.three_d && axis == 2) {
    double x1, y1, x2, y2;
    Surface_To_Pixels(p.units[0], p.units[1], p.z_units[0], &x1, &y1);
    Surface_To_Pixels(p.units[2], p.units[1], p.z_units[0], &x2, &y2);
    if (std::fabs(y2 - y1) > std::fabs(x2 - x1)) height_y = p.units[3];
  }
  auto at = [&](double v, double& dx, double& dy) {
    if (p.three_d) {
      const double x = axis == 0 ? v : axis == 1 ? p.units[2] : p.units[0];
      const double y = axis == 1 ? v : axis == 2 ? height_y : p.units[1];
      Surface_To_Pixels(x, y, axis == 2 ? v : p.z_units[0], &dx, &dy);
    } else if (axis == 0) {
      detail::Plot_To_Device(v, p.x_axis_at, dx, dy);
    } else {
      detail::Plot_To_Device(p.units[0], v, dx, dy);
    }
  };
  cairo_t* cr = t->cr;
  double ax1, ay1, ax2, ay2;
  at(lo, ax1, ay1);
  at(hi, ax2, ay2);
  // Ticks and numbers below the axis, or beside it: a plane plot's y axis
  // and the height of a 3D plot on the left; an edge of a 3D plot's ground
  // that the view turns upright (steeper than 45 degrees) on the outer side,
  // so that its numbers stay apart from those of the edge across.
  char side = axis == 0 ? 'B' : 'L';
  if (p.three_d) {
    double l, tp, r, b;
    Plot_Box(l, tp, r, b);
    const char outer = (ax1 + ax2) / 2 < (l + r) / 2 ? 'L' : 'R';
    side = axis == 2 ? outer : std::fabs(ay2 - ay1) <= std::fabs(ax2 - ax1) ? 'B' : outer;
  }
  const bool below = side == 'B';
  const double out = side == 'R' ? 1 : -1;  // the direction of a side tick
  detail::Use_Colour(cr, S().colour);
  detail::Apply_Line(cr);
  Stroke_Device_Line(cr, ax1, ay1, ax2, ay2);
  // Where each number would stand; a number goes only where it stays clear
  // of the numbers before it, of this axis (every second, third, ... number
  // is kept when they crowd) and of the other axes (at a shared corner).
  std::vector<std::array<double, 2>> marks;
  std::vector<double> shown_values;
  for (const double v : values) {
    if (v < lo - 1e-9 * (hi - lo) || v > hi + 1e-9 * (hi - lo)) continue;
    double dx, dy;
    at(v, dx, dy);
    marks.push_back({dx, dy});
    shown_values.push_back(v);
  }
  std::vector<std::string> texts;
  for (const double v : shown_values) texts.push_back(Tick_Text(v, step));
  // The numbers of a plane y axis so wide that they leave no room at the
  // left edge for the axis's upright label are written in their short form.
  if (axis == 1 && !p.three_d && numbers && !marks.empty()) {
    double widest = 0, largest = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      widest = std::max(widest, detail::Text_Width_Pixels(texts[k]));
      largest = std::max(largest, std::fabs(shown_values[k]));
    }
    if (marks.front()[0] - tick - 0.3 * ch - widest < Label_Room * ch && largest >= Short_Form_From) {
      const int power = static_cast<int>(std::floor(std::log10(largest)));
      for (std::size_t k = 0; k < texts.size(); ++k)
        texts[k] = Tick_Text_Scaled(shown_values[k], step, power);
    }
  }
  std::vector<Label_Box> boxes;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const auto [dx, dy] = marks[k];
    std::string text = std::move(texts[k]);
    const double w = detail::Text_Width_Pixels(text);
    if (below)
      boxes.push_back({dx - w / 2, dy + tick + 0.1 * ch, dx + w / 2, dy + tick + 1.1 * ch, std::move(text)});
    else if (side == 'L')
      boxes.push_back(
          {dx - tick - 0.3 * ch - w, dy - 0.6 * ch, dx - tick - 0.3 * ch, dy + 0.4 * ch, std::move(text)});
    else
      boxes.push_back(
          {dx + tick + 0.3 * ch, dy - 0.6 * ch, dx + tick + 0.3 * ch + w, dy + 0.4 * ch, std::move(text)});
  }
  const std::vector<bool> shown = numbers ? Numbers_Shown(boxes, Number_Gap * ch)
                                          : std::vector<bool>(boxes.size());
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const auto [dx, dy] = marks[k];
    if (ticks) Stroke_Device_Line(cr, dx, dy, below ? dx : dx + out * tick, below ? dy + tick : dy);
    if (!shown[k]) continue;
    detail::Stroke(cr);
    const Label_Box& b = boxes[k];
    if (below)
      detail::Text_At_Device(dx, b.bottom, b.text, 'C', 0);
    else if (side == 'L')
      detail::Text_At_Device(b.right, b.bottom, b.text, 'R', 0);
    else
      detail::Text_At_Device(b.left, b.bottom, b.text, 'L', 0);
    detail::Use_Colour(cr, S().colour);
    detail::Apply_Line(cr);
  }
  if (axis == 1 && !p.three_d) {
    p.y_numbers_drawn = false;
    for (std::size_t k = 0; k < boxes.size(); ++k)
      if (shown[k]) {
        p.y_numbers_left = p.y_numbers_drawn ? std::min(p.y_numbers_left, boxes[k].left) : boxes[k].left;
        p.y_numbers_drawn = true;
      }
  }
  detail::Stroke(cr);
}

}  // namespace

void IPgXScale(std::string_view options) { Draw_Axis(0, options); }
void IPgYScaleLeft(std::string_view options) { Draw_Axis(1, options); }
void IPgZScale(std::string_view options) { Draw_Axis(2, options); }

namespace {

char Place(char option) { return option == 'L' || option == 'R' ? option : 'C'; }

}  // namespace

void IPgXLabel(std::string_view text, char option) {
  if (!detail::Current()) return;
  double l, t, r, b;
  Plot_Box(l, t, r, b);
  double ay;
  double unused;
  detail::Plot_To_Device(P().units[0], P().x_axis_at, unused, ay);
  const double ch = detail::Text_Height_Pixels();
  const char j = Place(option);
  const double x = j == 'L' ? l : j == 'R' ? r : (l + r) / 2;
  detail::Text_At_Device(x, ay + 3.2 * ch, text, j, 0);
}

void IPgYLabelLeft(std::string_view text, char option) {
  detail::Target* t = detail::Current();
  if (!t) return;
  double l, tp, r, b;
  Plot_Box(l, tp, r, b);
  const double ch = detail::Text_Height_Pixels();
  // Clear of the y numbers: an upright label's glyphs lie left of its
  // baseline, its descenders a little right of it.
  const auto& p = P();
  const double clear = p.y_numbers_drawn ? p.y_numbers_left - Number_Gap * ch : l;
  const double w = option == '9' ? 0 : detail::Text_Width_Pixels(text);
  const double x = std::max(Label_Baseline * ch,
                            std::min(l - 5 * ch, clear - (option == '9' ? Descent * ch : w)));
  if (option == '9') {
    // No longer than the plot is high: a longer label is drawn smaller.
    detail::State& st = detail::S();
    const double font_width = st.font_width, font_height = st.font_height;
    const double length = detail::Text_Width_Pixels(text), room = std::fabs(b - tp);
    if (length > room && length > 0) {
      st.font_width *= room / length;
      st.font_height *= room / length;
    }
    detail::Text_At_Device(x, (tp + b) / 2, text, 'C', 90);
    st.font_width = font_width;
    st.font_height = font_height;
  } else {
    const char j = Place(option);
    detail::Text_At_Device(x, j == 'R' ? tp : j == 'L' ? b : (tp + b) / 2, text, 'L', 0);
  }
}

void IPgTitle(std::string_view text, char option) {
  if (!detail::Current()) return;
  double l, t, r, b;
  Plot_Box(l, t, r, b);
  const double ch = detail::Text_Height_Pixels();
  const char j = Place(option);
  const double x = j == 'L' ? l : j == 'R' ? r : (l + r) / 2;
  detail::Text_At_Device(x, t - 0.6 * ch, text, j, 0);
}

void IPgKeyArea(double x1, double y1, double x2, double y2) {
  if (!(x2 > x1 && y2 > y1)) {
    detail::Set_Error(Err_Bad_Area);
    return;
  }
  auto& p = P();
  p.key[0] = x1, p.key[1] = y1, p.key[2] = x2, p.key[3] = y2;
}

void IPgKeyAll(std::span<const std::string> labels, char option) {
  detail::Target* t = detail::Current();
  if (!t || labels.empty()) return;
  const auto& s = S();
  const auto& p = P();
  auto device = [&](double fx, double fy, double& dx, double& dy) {
    dx = (s.area[0] + fx * (s.area[2] - s.area[0])) * t->width;
    dy = t->height - (s.area[1] + fy * (s.area[3] - s.area[1])) * t->height;
  };
  double l, tp, r, b;
  device(p.key[0], p.key[3], l, tp);
  device(p.key[2], p.key[1], r, b);
  const double ch = detail::Text_Height_Pixels();
  const double row = std::min((b - tp) / static_cast<double>(labels.size()), 1.8 * std::max(ch, 4.0));
  const double swatch = std::min(row * 0.7, (r - l) * 0.3);
  const bool right = option != 'L';
  const double sx = right ? l : r - swatch;
  cairo_t* cr = t->cr;
  const int colour = s.colour;
  for (size_t i = 0; i < labels.size(); ++i) {
    const double y = tp + row * static_cast<double>(i);
    int c = 0;
    bool filled = true;
    int marker = 0;
    if (p.key_levels) {
      c = i < p.level_colours.size() ? p.level_colours[i] : 0;
    } else {
      const auto& st = p.styles[std::min(i + 1, p.styles.size() - 1)];
      c = st.colour;
      filled = false;
      marker = p.kind == Pg_Markers ? st.marker : 0;
    }
    detail::Use_Colour(cr, c);
    if (filled) {
      cairo_rectangle(cr, sx, y, swatch, swatch * 0.8);
      detail::Fill(cr);
    } else if (marker) {
      double gx, gy;
      IGrUnitsFromPixels(static_cast<int>(sx + swatch / 2), static_cast<int>(y + swatch / 2), &gx, &gy);
      IGrColour(c);
      IGrMarker(gx, gy, marker);
    } else {
      cairo_set_line_width(cr, 2);
      Stroke_Device_Line(cr, sx, y + swatch / 2, sx + swatch, y + swatch / 2);
      detail::Stroke(cr);
    }
    IGrColour(colour);
    const double tx = right ? sx + swatch + 0.4 * ch : sx - 0.4 * ch;
    detail::Text_At_Device(tx, y + swatch * 0.8, labels[i], right ? 'L' : 'R', 0);
  }
}

}  // namespace graphics
