// The pictures of the map window: a section as contour lines, filled
// contours or a 3D contour surface with axes, atoms and legend, or the
// isosurface coloured by depth.
#include <algorithm>
#include <cmath>

#include "mapdens/gui/mapdens.hpp"
#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace mapdens::gui {

namespace mv = maps::view;

namespace {

// Colours are packed with red in the lowest byte, then green, then blue: 0xFF8000 has the parts 0,
// 128 and 255. The drawing functions name colours by palette entry, so this has to run before
// them.
void Set_Palette(const Mapdens_State& s) {
  auto part = [](int rgb, int shift) { return (rgb >> shift) & 255; };
  graphics::IGrPaletteRGB(mv::Background_Entry, part(s.background, 0), part(s.background, 8),
                          part(s.background, 16));
  graphics::IGrPaletteRGB(mv::Foreground_Entry, part(s.foreground, 0), part(s.foreground, 8),
                          part(s.foreground, 16));
  const auto colours = mv::Level_Colours(s.view);
  // All Max_Levels entries are filled, whatever the number of levels in use; level k, counted from
  // 0, has the entry First_Level_Colour + 1 + k.
  for (int k = 0; k < mv::Max_Levels; ++k) {
    const int c = colours[static_cast<std::size_t>(k)];
    graphics::IGrPaletteRGB(mv::First_Level_Colour + 1 + k, part(c, 0), part(c, 8), part(c, 16));
  }
}

// Plot units to graphics units of the drawing area.
void To_Graphics(double u, double v, double& x, double& y) { graphics::IPgUnitsToGrUnits(u, v, &x, &y); }

// The corners run round the cell: 0 to 3 is the across edge at the bottom and 0 to 1 the up edge
// at the left. Ticks and numbers are attached to these two edges.
void Draw_Oblique_Frame(const mv::Map_View& v) {
  const auto& c = v.Section_Corners;
  double x[4], y[4];
  for (int k = 0; k < 4; ++k)
    To_Graphics(c[static_cast<std::size_t>(k)][0], c[static_cast<std::size_t>(k)][1], x[k], y[k]);
  graphics::IGrMoveTo(x[0], y[0]);
  for (int k : {1, 2, 3, 0}) graphics::IGrLineTo(x[k], y[k]);
  // Eleven ticks per edge, one at each tenth including both ends. Their length is set in pixels
  // and converted back, so it stays at 4 pixels whatever the plot units are.
  for (int k = 0; k <= 10; ++k) {
    const double t = k / 10.0;
    int px = 0, py = 0;
    double gx = 0, gy = 0;
    graphics::IGrUnitsToPixels(x[0] + t * (x[3] - x[0]), y[0] + t * (y[3] - y[0]), &px, &py);
    graphics::IGrUnitsFromPixels(px, py + 4, &gx, &gy);
    graphics::IGrJoin(x[0] + t * (x[3] - x[0]), y[0] + t * (y[3] - y[0]), gx, gy);
    graphics::IGrUnitsToPixels(x[0] + t * (x[1] - x[0]), y[0] + t * (y[1] - y[0]), &px, &py);
    graphics::IGrUnitsFromPixels(px - 4, py, &gx, &gy);
    graphics::IGrJoin(x[0] + t * (x[1] - x[0]), y[0] + t * (y[1] - y[0]), gx, gy);
  }
  // In plane mode the frame gets its ticks but no end values.
  if (v.Plane_Mode) return;
  // The end values of the two axes: below the ends of the across edge, left
  // of the ends of the up edge (ending there).
  auto value = [&](int corner, float number, int dx, int dy) {
    int px = 0, py = 0;
    double gx = 0, gy = 0;
    graphics::IGrUnitsToPixels(x[corner], y[corner], &px, &py);
    graphics::IGrUnitsFromPixels(px + dx, py + dy, &gx, &gy);
    graphics::IGrCharOut(gx, gy, records::Formatted_Text("(F4.1)", {number}));
  };
  value(0, v.Section_Min[0], 0, 15);
  value(3, v.Section_Max[0], 0, 15);
  // Right justification makes the numbers end 15 pixels left of the corner. The setting outlasts
  // the call, so it is put back to left afterwards.
  graphics::IGrCharJustify('R');
  value(0, v.Section_Min[1], -15, 0);
  value(1, v.Section_Max[1], -15, 0);
  graphics::IGrCharJustify('L');
}

// Pixels the mask reaches past the rectangle around the cell: the contour
// lines drawn up to its sides are as wide as their pen and smoothed, and
// would leave specks along them.
constexpr int Mask_Margin_Pixels = 3;

// The part of the rectangle around the cell between a slanted cell edge
// a-b and the rectangle's corner c (a on one side through c, b on the
// other), reaching Mask_Margin_Pixels past the rectangle's sides.
void Mask_Corner(double ax, double ay, double bx, double by, double cx, double cy, double centre_x,
                 double centre_y) {
  int px = 0, py = 0;
  double gx = 0, gy = 0;
  // The margin is measured by stepping from the corner in pixels and converting back. Only its
  // size is used, since pixel rows and graphics units may run in opposite directions; the sign
  // comes from the side of the centre on which the corner lies.
  graphics::IGrUnitsToPixels(cx, cy, &px, &py);
  graphics::IGrUnitsFromPixels(px + Mask_Margin_Pixels, py + Mask_Margin_Pixels, &gx, &gy);
  const double mx = std::fabs(gx - cx) * (cx < centre_x ? -1 : 1),
               my = std::fabs(gy - cy) * (cy < centre_y ? -1 : 1);
  // Each of a and b moves out across the side it shares with c.
  const auto out = [&](double x, double y, double& ox, double& oy) {
    // A point on the upright side shares its x with c, one on the level side its y. Comparing the
    // two distances, rather than testing for equality, tolerates rounding.
    const bool on_upright_side = std::fabs(x - cx) <= std::fabs(y - cy);
    ox = on_upright_side ? x + mx : x;
    oy = on_upright_side ? y : y + my;
  };
  double a2x = 0, a2y = 0, b2x = 0, b2y = 0;
  out(ax, ay, a2x, a2y);
  out(bx, by, b2x, b2y);
  // The triangle a, b, c with its corner pushed outwards. For c at (0, 0), a at (0, 5), b at (4,
  // 0) and a margin of 1 to the lower left, the outline is (0, 5), (4, 0), (4, -1), (-1, -1), (-1,
  // 5): the slanted edge stays exactly on the cell.
  const double xs[] = {ax, bx, b2x, cx + mx, a2x}, ys[] = {ay, by, b2y, cy + my, a2y};
  graphics::IGrPolygonComplex(xs, ys);
}

// Paints over what was drawn between the cell and the rectangle around it. It must therefore
// follow the contours and atoms and precede the frame, whose lines it would otherwise cover.
void Mask_Outside(const mv::Map_View& v) {
  const auto& c = v.Section_Corners;
  double x[4], y[4];
  for (int k = 0; k < 4; ++k)
    To_Graphics(c[static_cast<std::size_t>(k)][0], c[static_cast<std::size_t>(k)][1], x[k], y[k]);
  const double centre_x = (x[0] + x[1] + x[2] + x[3]) / 4, centre_y = (y[0] + y[1] + y[2] + y[3]) / 4;
  graphics::IGrColourN(mv::Background_Entry);
  graphics::IGrFillPattern(graphics::Fill_Solid);
  // Alignment 1 means slanted bottom and top edges, alignment 2 slanted left and right edges. Any
  // other value leaves the picture unmasked.
  if (v.Edge_Alignment == 1) {
    // The bottom and top edges are slanted: the corners below and above them.
    Mask_Corner(x[0], y[0], x[3], y[3], x[0] < x[3] && y[0] > y[3] ? x[0] : x[3], std::min(y[0], y[3]),
                centre_x, centre_y);
    Mask_Corner(x[1], y[1], x[2], y[2], y[1] < y[2] ? x[1] : x[2], std::max(y[1], y[2]), centre_x, centre_y);
  } else if (v.Edge_Alignment == 2) {
    // The corner lies at the outermost x, level with the end of the edge that is further in. A
    // left edge from (0, 0) to (2, 5) has its empty corner at (0, 5).
    Mask_Corner(x[0], y[0], x[1], y[1], std::min(x[0], x[1]), x[0] < x[1] ? y[1] : y[0], centre_x, centre_y);
    Mask_Corner(x[3], y[3], x[2], y[2], std::max(x[3], x[2]), x[3] > x[2] ? y[2] : y[3], centre_x, centre_y);
  }
  // Fill pattern and colour are lasting settings, so they are restored for the frame and labels
  // that follow.
  graphics::IGrFillPattern(graphics::Fill_Outline);
  graphics::IGrColourN(mv::Foreground_Entry);
}

void Draw_Atoms(const Mapdens_State& s) {
  for (const mv::Section_Atom& a : mv::Section_Atoms(s.map, s.view)) {
    double x = 0, y = 0, gx = 0, gy = 0;
    To_Graphics(a.X, a.Y, x, y);
    int px = 0, py = 0;
    graphics::IGrUnitsToPixels(x, y, &px, &py);
    // The radius is 15 pixels converted to graphics units, so the circles keep their size on
    // screen at any scale of the plot.
    graphics::IGrUnitsFromPixels(px + 15, py, &gx, &gy);
    graphics::IGrColourN(mv::Atom_Colour(a.Distance));
    graphics::IGrFillPattern(graphics::Fill_Solid);
    graphics::IGrCircle(x, y, std::fabs(gx - x));
    graphics::IGrFillPattern(graphics::Fill_Outline);
    graphics::IGrColourN(mv::Foreground_Entry);
    graphics::IGrCharOut(x, y, a.Label);
  }
}

void Draw_Section(Mapdens_State& s, int width, int height) {
  mv::Map_View& v = s.view;
  // The section is rebuilt for each picture, before the levels, the plot area and the grid below
  // are taken from the view.
  mv::Build_Section(s.map, v);
  const auto limits = mv::Compute_Contour_Levels(s.map, v);
  const auto area = mv::Plot_Area(s.map, v, width, height);
  graphics::IPgArea(area[0], area[1], area[2], area[3]);
  // Contour_Levels may be longer than the levels in use; only the first Level_Count are passed on.
  std::vector<double> levels(v.Contour_Levels.begin(), v.Contour_Levels.begin() + v.Level_Count);
  graphics::IPgConLevels(levels);
  // The graphics library counts levels from 1, the style table from 0. The colour is read from the
  // palette at this moment, so a black and white swap has to be done before the section is drawn.
  for (int k = 1; k <= v.Level_Count; ++k) {
    const mv::Line_Style& st = v.Level_Style[static_cast<std::size_t>(k - 1)];
    const int colour = graphics::Palette_Colour(st.Colour);
    // Style types count from 1 and the library's line types from 0; types 0 and 1 both end as 0.
    graphics::IPgConStyle(k, std::max(st.Type - 1, 0), colour);
    graphics::IPgConFillColours(k, colour, colour);
  }
  // The plot window is the section's own range, the rectangle around a slanted cell, or the
  // plane's window, which takes precedence. Plane_Window stores both across limits before both up
  // limits, while IPgUnits wants the two lower limits first.
  float u0 = v.Section_Min[0], u1 = v.Section_Max[0], w0 = v.Section_Min[1], w1 = v.Section_Max[1];
  if (v.Plane_Mode) {
    u0 = v.Plane_Window[0], u1 = v.Plane_Window[1], w0 = v.Plane_Window[2], w1 = v.Plane_Window[3];
  } else if (v.Section_Oblique) {
    u0 = v.Plot_X_Min, u1 = v.Plot_X_Max, w0 = v.Plot_Y_Min, w1 = v.Plot_Y_Max;
  }
  graphics::IPgUnits(u0, w0, u1, w1);
  const std::vector<double> z(v.Section.begin(), v.Section.end());
  static constexpr const char* Labels[3][2] = {{"x/a", "y/b"}, {"y/b", "z/c"}, {"z/c", "x/a"}};
  // An axis outside 1 to 3 is moved to the nearest valid row. The first name of a row belongs to
  // the across coordinate, the second to the up coordinate.
  const auto& label = Labels[std::clamp(v.View_Axis, 1, 3) - 1];
  graphics::WGrTextFont(1, 0, 0.012, 0.03);
  if (v.View_Mode == 3) {
    // The surface is drawn with the up coordinate running fastest, so the grid is transposed: with
    // N1 = 3 and N2 = 2 the point i = 1, j = 0 moves from index 1 to index 2. The units and the
    // grid sizes passed below are exchanged to match.
    std::vector<double> t(z.size());
    for (int j = 0; j < v.Section_N2; ++j)
      for (int i = 0; i < v.Section_N1; ++i)
        t[static_cast<std::size_t>(j + v.Section_N2 * i)] = z[static_cast<std::size_t>(i + v.Section_N1 * j)];
    graphics::IPgUnits(w0, u0, w1, u1);
    // A flat section has no range to scale to, so the z units are then left alone.
    if (limits[1] > limits[0]) graphics::IPgUnitsZ(limits[0], limits[1]);
    graphics::IPgElevation(v.View_Elevation);
    graphics::IPgRotation(v.View_Azimuth);
    graphics::IPg3DContour(t, v.Section_N2, v.Section_N1);
    graphics::IGrColourN(mv::Foreground_Entry);
    graphics::IPgXScale("TN");
    graphics::IPgYScaleLeft("TN");
    graphics::IGrColourN(60);
    graphics::IPgZScale("TN");
    graphics::IGrColourN(mv::Foreground_Entry);
    if (!v.Plane_Mode) {
      // The across name is written under the plot and the depth name at its
      // left: each goes with the edge that runs there in the view, which
      // the rotation may turn upright (the kit's x axis, the up coordinate
      // here, stands at the left after a quarter turn).
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      graphics::Surface_To_Pixels(w0, u0, limits[0], &x1, &y1);
      graphics::Surface_To_Pixels(w1, u0, limits[0], &x2, &y2);
      const bool upright = std::fabs(y2 - y1) > std::fabs(x2 - x1);
      // Lying across, the kit's x axis puts the up name, label[1], under the plot; standing
      // upright, it sends that name to the left side.
      graphics::IPgXLabel(label[upright ? 0 : 1], 'C');
      graphics::IPgYLabelLeft(label[upright ? 1 : 0], 'C');
    }
  } else {
    if (v.View_Mode == 2) {
      graphics::IPgConFillSetting(10);
      graphics::IPgConFill2(z, v.Section_N1, v.Section_N2);
    } else {
      graphics::IPgContour(z, v.Section_N1, v.Section_N2);
    }
    // Atoms come before the mask, so the parts of their circles that reach outside a slanted cell
    // are covered as well.
    if (v.Show_Atoms) Draw_Atoms(s);
    graphics::IGrColourN(mv::Foreground_Entry);
    if (v.Section_Oblique) Mask_Outside(v);
    // The library's border and scales are upright and level, so a slanted cell or a free plane
    // gets its own frame instead.
    if (v.Section_Oblique || v.Plane_Mode) {
      Draw_Oblique_Frame(v);
    } else {
      graphics::IPgBorder();
      graphics::IPgXScale("TN");
      graphics::IPgYScaleLeft("TN");
    }
    if (!v.Plane_Mode) {
      graphics::IPgXLabel(label[0], 'C');
      graphics::IPgYLabelLeft(label[1], '9');
    }
  }
  if (v.Legends_On) {
    std::vector<std::string> labels;
    // One key text per level, in the order in which the levels were passed on.
    for (int k = 0; k < v.Level_Count; ++k)
      labels.push_back(records::Formatted_Text("(F10.3)", {v.Contour_Levels[static_cast<std::size_t>(k)]}));
    graphics::IPgTitle(vdl::Trimmed(s.map.Title, vdl::Trim::Trailing), 'L');
    graphics::IPgKeyArea(0.85, 0.1, 0.98, 0.9);
    graphics::IPgKeyAll(labels, 'R');
  }
  graphics::IGrFillPattern(graphics::Fill_Outline);
}

void Draw_Isosurface(const Mapdens_State& s) {
  const mv::Map_View& v = s.view;
  // Without a positive extent there is no scale to draw with. The negated comparisons also stop on
  // NaN limits, and the cleared background remains.
  if (!(v.Plot_X_Max > v.Plot_X_Min) || !(v.Plot_Y_Max > v.Plot_Y_Min)) return;
  graphics::IGrUnits(v.Plot_X_Min, v.Plot_Y_Min, v.Plot_X_Max, v.Plot_Y_Max);
  graphics::IGrColourN(mv::Foreground_Entry);
  for (const auto& l : mv::Link_Lines(v)) graphics::IGrJoin(l[0], l[1], l[2], l[3]);
  graphics::IGrFillPattern(graphics::Fill_Solid);
  // Shapes are painted in the order they arrive, over the link lines, so a later shape covers an
  // earlier one.
  for (const mv::Iso_Shape& shape : mv::Iso_Shapes(v)) {
    graphics::IGrColourN(shape.Colour);
    // Two corners enclose no area, so such a shape is drawn as a line.
    if (shape.Corners.size() == 2) {
      graphics::IGrJoin(shape.Corners[0][0], shape.Corners[0][1], shape.Corners[1][0], shape.Corners[1][1]);
      continue;
    }
    std::vector<double> x, y;
    for (const auto& c : shape.Corners) {
      x.push_back(c[0]);
      y.push_back(c[1]);
    }
    graphics::IGrPolygonComplex(x, y);
  }
  graphics::IGrFillPattern(graphics::Fill_Outline);
  graphics::IGrColourN(mv::Foreground_Entry);
}

}  // namespace

// The colour is compared as one packed number in which blue, the highest byte, weighs most. Grey
// 0x3C3C3C still swaps, grey 0x3D3D3D does not.
bool Swaps_Black_White(int background) { return background <= 0x3D3D3C; }

// Near-black and near-white are inverted and other colours pass unchanged. The limits mirror each
// other, 255 - 9 being 246, so (5, 5, 5) becomes (250, 250, 250) and a second call brings it back.
int Hardcopy_Colour(int packed) {
  const int r = packed & 255, g = (packed >> 8) & 255, b = (packed >> 16) & 255;
  const bool dark = r < 10 && g < 10 && b < 10, light = r >= 246 && g >= 246 && b >= 246;
  return dark || light ? graphics::Rgb(255 - r, 255 - g, 255 - b) : packed;
}

void Draw_View(int width, int height, bool swap_black_white) {
  Mapdens_State& s = State();
  Set_Palette(s);
  // The swap works on the finished palette, so the drawing code needs no variant for it, and the
  // background set next already has its swapped colour.
  if (swap_black_white)
    for (int k = 0; k < 256; ++k) {
      const int c = Hardcopy_Colour(graphics::Palette_Colour(k));
      graphics::IGrPaletteRGB(k, c & 255, (c >> 8) & 255, (c >> 16) & 255);
    }
  graphics::IGrBackground(graphics::Palette_Colour(mv::Background_Entry));
  graphics::IGrAreaClear();
  // Without a map the picture is just the cleared background and is not counted in s.pictures.
  if (!s.map_loaded) return;
  if (s.view.View_Mode == 4)
    Draw_Isosurface(s);
  else
    Draw_Section(s, width, height);
  ++s.pictures;
}

void Redraw() {
  Mapdens_State& s = State();
  // The window has to be the target while its size is asked for, because the size functions report
  // on the selected target.
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  const int width = graphics::Target_Width(), height = graphics::Target_Height();
  if (width <= 0 || height <= 0) return;
  const graphics::Image_View image = graphics::Bitmap_Image(s.bitmap);
  // The bitmap is kept from one redraw to the next and replaced only when there is none yet or the
  // window has changed size. A handle of 0 or less means there is none.
  if (s.bitmap <= 0 || image.width != width || image.height != height) {
    if (s.bitmap > 0) graphics::WBitmapDestroy(s.bitmap);
    s.bitmap = graphics::WBitmapCreate(width, height);
  }
  // The picture is composed off screen and copied in one step, so the window does not show it half
  // drawn. The window must be selected again before the copy.
  graphics::IGrSelect(graphics::Target_Bitmap, s.bitmap);
  Draw_View(width, height);
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  graphics::WBitmapPut(s.bitmap, 0, 0);
  // Written after the drawing, which rebuilds the section the status describes. The isosurface has
  // no section and leaves the field as it was.
  if (s.view.View_Mode != 4) kit::WindowOutStatusBar(1, mv::Section_Status(s.map, s.view));
}

}  // namespace mapdens::gui
