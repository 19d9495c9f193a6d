// The live plot of the windowed program.
#include "wqd2k/gui/live_plot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/records/records.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/vectors.hpp"
#include "wqd2k/gui/front_end.hpp"

namespace wqd2k::gui {

// The window reads and sets the engine's run state throughout.
using namespace qd;

namespace {

constexpr int Red = graphics::Rgb(255, 0, 0);
constexpr int Black = 0;
constexpr int Blue = graphics::Rgb(0, 0, 255);
constexpr int Green = graphics::Rgb(0, 128, 0);
constexpr int White = graphics::Rgb(255, 255, 255);
// Starting bound of the range searches: when no point qualifies, the ranges come out inverted (Big
// down to -Big) and Anything_In_Range turns them down.
constexpr float Big = 1.0e10f;

// The pattern number forced into 1 to NPATT, and 1 when there are no patterns: 5 with NPATT 3
// gives 3.
int32_t Plotted() { return std::clamp(Pcr.Plot_Pattern, 1, std::max(Dim.NPATT, 1)); }
// Zero until TXV is allocated, which keeps the drawing loops off an array that is not there.
int32_t Points(int32_t p) {
  return std::clamp(Dim.NPTS[static_cast<std::size_t>(p - 1)], 0, Arr.TXV.Allocated() ? Dim.MaxPOINT : 0);
}
bool Integrated_View(int32_t p) { return Pcr.ICRYG > 0 || Pcr_Pat(p).Int_Flag || Pcr_Pat(p).Int_Pattern; }
// A view without a copy, so it relies on the points of one pattern lying next to each other. Point
// i is at position i - 1 of the span.
std::span<const float> Column(const Run_Array<float>& a, int32_t p, int32_t n) {
  return {&a(1, p), static_cast<std::size_t>(n)};
}

// The ranges of integrated data: every point, ymin 0.
void Integrated_Ranges(int32_t p, int32_t n) {
  Live_Plot_Record& s = Live_Plot_State;
  // With no points xmin is left above xmax, so the curves and scales are skipped later.
  if (n < 1) {
    s.xmin = std::numeric_limits<float>::max();
    s.xmax = -s.xmin;
    s.ymin = 0.0f;
    s.ymax = -Big;
    return;
  }
  const auto x = Column(Arr.TXV, p, n), y = Column(Arr.Y, p, n);
  // The 0.02 on either side keeps the end points off the frame and gives a single point a width:
  // 0.30 alone spans 0.28 to 0.32.
  s.xmin = *std::min_element(x.begin(), x.end()) - 0.02f;
  s.xmax = *std::max_element(x.begin(), x.end()) + 0.02f;
  s.ymin = 0.0f;
  s.ymax = std::max(-Big, *std::max_element(y.begin(), y.end()));
}

// Both bounds belong to the region. NEXCRG is capped at Max_Excluded, as it is wherever the region
// arrays are walked here.
bool In_Excluded_Region(int32_t p, float x) {
  const Pattern_Params& pat = Pattern(p);
  for (int32_t k = 0; k < std::min(Pcr_Pat(p).NEXCRG, Max_Excluded); ++k)
    if (pat.Excl_Low[static_cast<std::size_t>(k)] <= x && x <= pat.Excl_High[static_cast<std::size_t>(k)])
      return true;
  return false;
}

// The ranges of a profile within the plotting limits, stepping past the
// excluded regions at both ends.
void Profile_Ranges(int32_t p, int32_t n) {
  Live_Plot_Record& s = Live_Plot_State;
  const Pattern_Params& pat = Pattern(p);
  const float lim1 = pat.Plot_Range[0], lim2 = pat.Plot_Range[1];
  const auto x = Column(Arr.TXV, p, n), y = Column(Arr.Y, p, n);
  const int32_t i1 = vdl::numerics::Bisect_Index_R(x, n, lim1);
  const int32_t i2 = vdl::numerics::Bisect_Index_R(x, n, lim2);
  float vx = std::numeric_limits<float>::max(), ux = -vx, cy = vx, top = -Big;
  // Excluded points still count for the x range and the minimum, but not for the top, so a strong
  // excluded peak does not flatten the rest. Intensities 10, 500 (excluded) and 80 give a top of
  // 80.
  for (int32_t i = std::max(i1, 1); i <= i2; ++i) {
    const float xi = x[static_cast<std::size_t>(i - 1)], yi = y[static_cast<std::size_t>(i - 1)];
    vx = std::min(vx, xi);
    ux = std::max(ux, xi);
    cy = std::min(cy, yi);
    if (!In_Excluded_Region(p, xi)) top = std::max(top, yi);
  }
  s.ymin = std::max(0.0f, std::min(Big, cy));
  float lo = std::min(Big, vx), hi = std::max(-Big, ux);
  // An end lying inside a region moves to that region's far edge: a low end of 10 with a region
  // from 5 to 12 becomes 12, a high end of 120 with one from 115 to 130 becomes 115.
  for (int32_t k = 0; k < std::min(Pcr_Pat(p).NEXCRG, Max_Excluded); ++k) {
    const float a = pat.Excl_Low[static_cast<std::size_t>(k)], e = pat.Excl_High[static_cast<std::size_t>(k)];
    if (lo >= a && e > lo) lo = e;
    if (a <= hi && hi <= e) hi = a;
  }
  s.xmax = std::min(hi, lim2);
  s.xmin = std::max(lo, lim1);
  s.ymax = top;
}

// The pane has a drawing surface (a view that shows it gives it one).
bool Pane_Drawable() { return Plot_Pane > 0 && graphics::Window_Image(Plot_Pane).data != nullptr; }

// An empty x range, a flat or inverted y range and a margin that is infinite or not a number all
// give false; the comparisons are false for NaN by themselves.
bool Anything_In_Range() {
  const Live_Plot_Record& s = Live_Plot_State;
  return s.xmin < s.xmax && s.margin > 0.0f && std::isfinite(s.margin);
}

// IGrJoin works in graphics units, so both ends are converted from plot units first. The line
// takes the colour last set by IGrColour.
void Gr_Join_Plot(double x1, double y1, double x2, double y2) {
  double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
  graphics::IPgUnitsToGrUnits(x1, y1, &gx1, &gy1);
  graphics::IPgUnitsToGrUnits(x2, y2, &gx2, &gy2);
  graphics::IGrJoin(gx1, gy1, gx2, gy2);
}

// Each call opens a new plot holding one data set, which is why the style, marker and width calls
// all address set 1. The count comes from x, so y must be equally long.
void Data_Set(int kind, int colour, std::span<const double> x, std::span<const double> y) {
  graphics::IPgNewPlot(kind, 1, static_cast<int>(x.size()));
  graphics::WGrTextFont(101, 0, 0.01, 0.01);
  if (kind == graphics::Pg_Markers) {
    graphics::IPgStyle(1, 0, 3, 0, colour, colour);
    graphics::IPgMarker(1, 14);
  } else {
    graphics::IPgStyle(1, 0, 0, 0, colour, colour);
    graphics::IPgLineWidth(1, 1.0);
  }
  graphics::IPgXYPairs(x, y);
}

// Works on the selected target with the ranges and margin already in Live_Plot_State. Later items
// paint over earlier ones, so the order of the drawing matters.
void Draw_Curves(int32_t p, int32_t n, bool calc_complete) {
  const Live_Plot_Record& s = Live_Plot_State;
  const Pcr_Pattern& pc = Pcr_Pat(p);
  // Zero level of the difference curve, one margin above the bottom of the frame. With ymin 0 and
  // ymax 1000 the margin is 80, the base -160 and the frame runs from -240 to 1080; a difference
  // of 50 is drawn at -110.
  const float base = s.ymin - 2.0f * s.margin;
  std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
  for (int32_t i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = Arr.TXV(i, p);
  for (int32_t i = 1; i <= n; ++i) y[static_cast<std::size_t>(i - 1)] = Arr.Y(i, p);
  Data_Set(graphics::Pg_Markers, Red, x, y);
  if (Integrated_View(p) && pc.IOT >= 0) {
    for (int32_t i = 1; i <= n; ++i) y[static_cast<std::size_t>(i - 1)] = Arr.YC(i, p);
    Data_Set(graphics::Pg_Markers, Black, x, y);
    for (int32_t i = 1; i <= n; ++i) y[static_cast<std::size_t>(i - 1)] = Arr.Y(i, p) - Arr.YC(i, p) + base;
    Data_Set(graphics::Pg_Markers, Blue, x, y);
    graphics::IGrColour(Blue);
    Gr_Join_Plot(s.xmin, base, s.xmax, base);
    return;
  }
  const bool no_background = pc.IOT < 0 && Pcr.ICRYG != 0;
  std::vector<float> b(static_cast<std::size_t>(n), 0.0f);
  // With calc_complete YC is drawn as it stands; otherwise the background is added here. Y 120, YC
  // 90 and background 20 put the calculated point at 110 and the difference at base + 10.
  if (!no_background && !calc_complete)
    for (int32_t i = 1; i <= n; ++i)
      b[static_cast<std::size_t>(i - 1)] = peak_shapes::Get_Background_Point(i, p);
  for (int32_t i = 1; i <= n; ++i)
    y[static_cast<std::size_t>(i - 1)] = Arr.YC(i, p) + b[static_cast<std::size_t>(i - 1)];
  Data_Set(graphics::Pg_Line, Black, x, y);
  for (int32_t i = 1; i <= n; ++i)
    y[static_cast<std::size_t>(i - 1)] = Arr.Y(i, p) - Arr.YC(i, p) - b[static_cast<std::size_t>(i - 1)] +
                                         base;
  Data_Set(graphics::Pg_Line, Blue, x, y);
  if (no_background) return;
  graphics::IGrColour(Green);
  const float h = Tick_Step();
  // Each mark is two steps long and starts one step lower per phase: with h 20 and ymin 0, phase 1
  // runs from -20 to -60 and phase 2 from -40 to -80.
  for (const Bragg_Tick& t : Bragg_Ticks(p))
    Gr_Join_Plot(t.x, s.ymin - static_cast<float>(t.phase) * h, t.x,
                 s.ymin - static_cast<float>(t.phase + 2) * h);
  // The excluded regions are blanked in white after the curves and ticks, since they must cover
  // both.
  graphics::IGrColour(White);
  graphics::IGrFillPattern(graphics::Fill_Solid);
  const Pattern_Params& pat = Pattern(p);
  for (int32_t k = 0; k < std::min(pc.NEXCRG, Max_Excluded); ++k) {
    const float a = std::max(s.xmin, pat.Excl_Low[static_cast<std::size_t>(k)]);
    const float e = std::min(s.xmax, pat.Excl_High[static_cast<std::size_t>(k)]);
    // Clipping turns a region outside the x range inside out; it is passed over here.
    if (!(s.xmin < e && a < s.xmax)) continue;
    double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
    graphics::IPgUnitsToGrUnits(a, s.ymin - 3.0f * s.margin, &gx1, &gy1);
    graphics::IPgUnitsToGrUnits(e, s.ymax + s.margin, &gx2, &gy2);
    graphics::IGrRectangle(gx1, gy1, gx2, gy2);
  }
  // Back to outline, so that the solid fill does not carry over to what is drawn next.
  graphics::IGrFillPattern(graphics::Fill_Outline);
}

void Axis_Titles(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const char* x_title = nullptr;
  const char* y_title = "Intensity (arb. units)";
  if (Integrated_View(p) && pc.IOT >= 0)
    x_title = "sin(Theta)/Lambda";
  else if (pc.IXUNIT == 0)
    x_title = "2Theta";
  else if (pc.IXUNIT == 1)
    x_title = "TOF (usec)";
  else if (pc.IXUNIT == 2) {
    x_title = "Energy (KeV)";
    y_title = " ";
  }
  // Any other IXUNIT leaves both axes without a title.
  if (!x_title) return;
  graphics::IPgXLabel(x_title, 'R');
  graphics::IPgYLabelLeft(y_title, '9');
}

}  // namespace

// The margin is split into at least four steps, more when there are many phases: a margin of 80
// gives 20 for up to three phases and 10 for seven.
float Tick_Step() { return Live_Plot_State.margin / static_cast<float>(std::max(4, Pcr.NPHASE + 1)); }

// Depends on the x range in Live_Plot_State, so Init_Live_Plot_Gui has to come first. Empty while
// the reflection arrays are not allocated.
std::vector<Bragg_Tick> Bragg_Ticks(int32_t p) {
  std::vector<Bragg_Tick> ticks;
  if (!Arr.IREFS.Allocated() || !Arr.REFS.Allocated()) return ticks;
  const Live_Plot_Record& s = Live_Plot_State;
  const Pcr_Pattern& pc = Pcr_Pat(p);
  int32_t count = 0;
  for (int32_t ph = 1; ph <= std::min(Pcr.NPHASE, Max_Phases); ++ph) count += Phase_Pat(ph, p).Nrefl_Phase;
  count = std::min(count, Dim.MaxREFLX);
  const float zero = Pattern_Value(Pat_Zero, p);
  const float q = Pattern(p).Dtt2_Eff;
  for (int32_t k = 1; k <= count; ++k) {
    // The phase number sits above the low 27 bits of the code. Negative codes stand for numbers
    // from 9 up: 3 * 2^27 + 5 gives 3, and -2 * 2^27 gives 8 + 2 = 10.
    const int32_t code = Arr.IREFS(k, p) / (1 << 27);
    const int32_t n = code >= 0 ? code : 8 - code;
    const float t = Arr.REFS(k, 2, p);
    // The range test is made on the position before the zero and the shift are added.
    if (!(s.xmin < t && t < s.xmax)) continue;
    float shift = 0.0f;
    // The phase number comes out of stored data, so it is checked before it indexes the phase
    // values.
    if (pc.IXUNIT == 0 && n >= 1 && n <= Max_Phases) {
      // Degrees to radians. For t = 60 the cosine term is cos 30 = 0.866, or cos 60 = 0.5 with
      // Perp_Displacement; the sine term is sin 60 = 0.866.
      const float r = t / 57.29578f;
      const float c = pc.Perp_Displacement ? std::cos(r) : std::cos(r / 2.0f);
      shift = Phase_Value(n, Ph_Zero, p) + (Pattern_Value(Pat_SyCos, p) + Phase_Value(n, Ph_SyCos, p)) * c +
              (Pattern_Value(Pat_SySin, p) + Phase_Value(n, Ph_SySin, p)) * std::sin(r);
    } else if (pc.IXUNIT == 1) {
      const float d = Arr.REFS(k, 4, p);
      const bool npr10 = n >= 1 && n <= Max_Phases && Phase_Pat(n, p).Npr == 10;
      // For Npr 10 the -zero cancels the zero added below, leaving the tick exactly at t.
      shift = npr10 ? -zero : q * d * d;
    } else if (pc.IXUNIT == 2) {
      const float d = Arr.REFS(k, 4, p);
      shift = q / (d * d);
    }
    ticks.push_back({t + zero + shift, n});
  }
  return ticks;
}

std::string Live_Plot_Title(int32_t p) {
  const int32_t cycle = Live_Plot_State.cycle;
  // File_Names is indexed by the pattern number itself, whereas Stats below counts from 0.
  const std::string name = std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)])) +
                           std::string(vdl::Used(Pcr_Pat(p).Data_Ext));
  std::string line;
  const float chi2 = Stats[static_cast<std::size_t>(p - 1)].Chi2;
  if (Pcr.ICRYG == 3)
    line = records::Formatted_Text("(a,i10,11x,a)", {"Function evaluations: ", cycle, name});
  else if (Pattern(p).TSAMP > 1.0e-6f)
    line = records::Formatted_Text(
        "(a,f8.2,a,i3,a,g10.3,a)",
        {"Temperature: ", Pattern(p).TSAMP, "    Cycle:", cycle, "     Chi2:", chi2, name});
  else
    line = records::Formatted_Text("(a,i3,a,g10.3,a)", {"Cycle:", cycle, "     Chi2:", chi2, name});
  if (line.size() > 120) line.resize(120);
  return std::string(vdl::Used(line));
}

// The ranges and the plot area are set up on the first call and again only when refresh is raised,
// so the axes hold still from cycle to cycle. The set-up must precede the drawing, which uses the
// ranges as they are; n only decides whether to draw.
void Update_Live_Plot_Gui(int32_t& n) {
  Live_Plot_Record& s = Live_Plot_State;
  s.cycle = cycles::Results.ICYCLE;
  if (!s.opened || s.refresh) {
    Init_Live_Plot_Gui();
    Set_Plot_Area_Gui();
    s.opened = true;
    s.refresh = false;
  }
  if (n > 0) Draw_Live_Plot_Gui(false);
}

void Init_Live_Plot_Gui() {
  const int32_t p = Plotted();
  const int32_t n = Points(p);
  if (Integrated_View(p))
    Integrated_Ranges(p, n);
  else
    Profile_Ranges(p, n);
  Live_Plot_Record& s = Live_Plot_State;
  // Eight percent of the height, taken after the ranges are known; it is the unit for the whole
  // layout below and above the curves.
  s.margin = (s.ymax - s.ymin) * 0.08f;
}

void Set_Plot_Area_Gui() {
  const Live_Plot_Record& s = Live_Plot_State;
  if (!Pane_Drawable()) return;
  graphics::IGrSelect(graphics::Target_Window, Plot_Pane);
  graphics::IGrArea(0.0, 0.0, 1.0, 1.0);
  graphics::IGrUnits(0.0, 0.0, 1.0, 1.0);
  graphics::IGrAreaClear();
  graphics::IPgArea(0.15, 0.15, 0.85, 0.85);
  graphics::IPgClipRectangle('P');
  // Three margins below ymin make room for the ticks and the difference curve, one above keeps the
  // highest point off the frame.
  graphics::IPgUnits(s.xmin, s.ymin - 3.0f * s.margin, s.xmax, s.ymax + s.margin);
}

// The picture is built in an off-screen bitmap and put on the pane in one go. The bitmap stays in
// the state until the next drawing replaces it.
void Draw_Live_Plot_Gui(bool calc_complete) {
  Live_Plot_Record& s = Live_Plot_State;
  const int32_t p = Plotted();
  const int32_t n = Points(p);
  if (!Pane_Drawable()) return;
  graphics::IGrSelect(graphics::Target_Window, Plot_Pane);
  if (s.bitmap != 0) graphics::WBitmapDestroy(s.bitmap);
  // The pane must be the selected target at this point, as the bitmap takes its size from the
  // current target.
  s.bitmap = graphics::WBitmapCreate(graphics::Target_Width(), graphics::Target_Height());
  if (s.bitmap == 0) return;
  graphics::IGrSelect(graphics::Target_Bitmap, s.bitmap);
  graphics::IGrAreaClear();
  graphics::WGrTextFont(101, 0, 0.004, 0.005);
  const bool in_range = Anything_In_Range();
  if (in_range && n > 0) Draw_Curves(p, n, calc_complete);
  // Draw_Curves leaves its own last colour set, so black is chosen again for the frame. Frame and
  // title are drawn even when there is nothing in range.
  graphics::IGrColour(Black);
  graphics::IPgBorder();
  graphics::WGrTextFont(101, 0, 0.013333, 0.04);
  if (in_range) {
    graphics::IPgXScalePosition(s.ymin - 3.0f * s.margin);
    graphics::IPgXScale("TN");
    graphics::IPgYScaleLeft("TN");
    Axis_Titles(p);
  }
  graphics::IPgTitle(Live_Plot_Title(p), 'R');
  // The target goes back to the pane before the copy; otherwise the bitmap would still be the one
  // drawn on.
  graphics::IGrSelect(graphics::Target_Window, Plot_Pane);
  graphics::WBitmapPut(s.bitmap, 0, 0);
}

}  // namespace wqd2k::gui
