// The reciprocal-plane picture, the 3D lattice view with its mouse
// navigation, and the picked-node view.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "orbilat/gui/gui.hpp"
#include "orbilat/gui/state.hpp"
#include "orbilat/job/job.hpp"
#include "orbilat/lattice/lattice.hpp"
#include "orbilat/view/view.hpp"
#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/reflections/reflection.hpp"

namespace orbilat::gui {

// Factor from lattice coordinates to drawing units. Set_Plot_Units chooses it together with
// Plot_Units so that one drawing unit covers one window pixel; the drawing and the mouse code both
// rely on the two agreeing.
float Plot_Scale = 1.0f;
// Smallest and largest x, then smallest and largest y, in lattice coordinates before Plot_Scale is
// applied.
std::array<float, 4> Plot_Limits{};
// Left, bottom, right and top of the window in drawing units. Routines that switch to other units
// or another target put these back afterwards, because mouse positions are converted through them.
std::array<double, 4> Plot_Units{0, 0, 1, 1};
float Symbol_Size_Drawn = 0.0f;
std::array<std::array<float, 3>, 3> Data_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
std::array<std::array<float, 3>, 3> Cell_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// Keeps the last node the mouse came near. It is not cleared when the mouse leaves the node, so a
// drag in Plane_Hover goes on showing that node.
std::array<int32_t, 3> Hover_Hkl{};
Plane_Colours Colours;

namespace {

using job::Job;
using lattice::Plane_Nodes;
using view::View;

constexpr int Origin_Blue = graphics::Rgb(0, 0, 255);
constexpr int Yellow = graphics::Rgb(255, 255, 0);
constexpr int White = graphics::Rgb(255, 255, 255);
constexpr float Largest = std::numeric_limits<float>::max();

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Nint(double x) { return static_cast<int>(std::lround(x)); }

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  // A blank or empty string has no first non-space, and substr with npos would throw.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void Apply_Units(const std::array<double, 4>& u) { graphics::IGrUnits(u[0], u[1], u[2], u[3]); }

// Inner product of two index vectors through the metric matrix g. With u equal to v it gives the
// squared length, so callers take the square root for a length and divide by both lengths for a
// cosine.
float Dot(const lattice::Mat3R& g, const lattice::Vec3R& u, const lattice::Vec3R& v) {
  float s = 0.0f;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) s += u[i] * g[i][j] * v[j];
  return s;
}

// The node's indices with the view axis component set to the layer shown.
job::Vec3I Layer_Hkl(const job::Vec3I& hkl) {
  job::Vec3I t = hkl;
  // For a zone view (axis 4) the indices come back unchanged, since no single index is fixed
  // there.
  if (View.View_Axis >= 1 && View.View_Axis <= 3) {
    const auto a = static_cast<std::size_t>(View.View_Axis - 1);
    t[a] = View.Layer[a];
  }
  return t;
}

std::string Indices_Text(const std::array<int32_t, 3>& v) {
  return records::Formatted_Text("(3i4)", {v[0], v[1], v[2]});
}

void Draw_Reciprocal_Net() {
  const auto& g = Job.cells[0].GR;
  const auto& u1 = View.Plane_Basis[0];
  const auto& u2 = View.Plane_Basis[1];
  const float n1 = std::sqrt(Dot(g, u1, u1)), n2 = std::sqrt(Dot(g, u2, u2));
  // A plane without a basis (the lattice view has none) has no net.
  if (!(n1 > 0.0f) || !(n2 > 0.0f) || !(Job.d_min > 0.0f)) return;
  // Number of cells from the origin out to the resolution limit, plus one for the margin. The cap
  // of 1000 bounds the loops for very long axes. With d_min 1.0 and an axis length of 0.1 the
  // reach is 10, which gives 11 cells.
  const auto cells = [](double reach) { return static_cast<int>(std::min(std::lround(reach), 1000L)) + 1; };
  const int N1 = cells(1.0 / (Job.d_min * n1)), N2 = cells(1.0 / (Job.d_min * n2));
  const float c = Dot(g, u1, u2) / (n1 * n2);
  // The first basis vector lies along x and the second is placed at their true angle, in lattice
  // coordinates. Capping the squared cosine at 1 keeps rounding from sending a negative number to
  // the square root.
  const double e1[2] = {n1, 0.0};
  const double e2[2] = {n2 * c, n2 * std::sqrt(1.0f - std::min(1.0f, c * c))};
  const double s = Plot_Scale;
  graphics::IGrLineType(0);
  graphics::IGrLineWidth(1);
  for (int i = -N1; i <= N1; ++i)
    for (int j = -N2; j <= N2; ++j) {
      const double px = i * e1[0] + j * e2[0], py = i * e1[1] + j * e2[1];
      // The two edges that leave the origin are blue, so the basis directions stand out from the
      // rest of the net.
      graphics::IGrColour(i == 0 && j == 0 ? Origin_Blue : Colours.recip_cell);
      // Each net point draws only the edges towards the next i and the next j, so no edge is drawn
      // twice. The last i and the last j have no next point and skip theirs.
      if (i < N1) graphics::IGrJoin(px * s, py * s, (px + e1[0]) * s, (py + e1[1]) * s);
      if (j < N2) graphics::IGrJoin(px * s, py * s, (px + e2[0]) * s, (py + e2[1]) * s);
    }
}

// Marks the nodes that the space group allows; the forbidden ones are left to Draw_Absences. The
// test uses the indices of the layer shown, not those stored with the node.
void Draw_Plane_Nodes() {
  graphics::IGrColour(Colours.spot);
  graphics::IGrFillPattern(graphics::Fill_Solid);
  for (std::size_t n = 0; n < Plane_Nodes.size(); ++n) {
    if (vdl::reflections::Is_Hkl_Absent(Layer_Hkl(Plane_Nodes[n].hkl), Job.spg)) continue;
    const auto p = Node_Position(n);
    // A dot one pixel across: a radius of a tenth of a pixel would leave
    // no visible trace.
    graphics::IGrCircle(p[0], p[1], Node_Dot_Radius);
  }
  // Filling is a lasting graphics state, so it goes back to outline for the circles that later
  // steps draw.
  graphics::IGrFillPattern(graphics::Fill_Outline);
  graphics::IGrColour(Origin_Blue);
  graphics::IGrMarker(0.0, 0.0, 1);
}

// Picks observed, calculated or difference values by the intensity mode. The difference case also
// stores its result in the reflection's Spare, which is why the argument is not const.
float Reflection_Value(vdl::reflections::Reflection& r) {
  switch (View.Intensity_Mode) {
    case 0: return r.Fobs;
    case 1: return r.Fcalc;
    default: r.Spare = r.Fobs - r.Fcalc; return r.Spare;
  }
}

// Tells whether reflection r belongs on node n. For axes 1 to 3 the index along the view axis is
// compared with the layer and the node's own value there is ignored; a zone view needs all three
// indices equal.
bool Matches(const job::Vec3I& r, const job::Vec3I& n) {
  switch (View.View_Axis) {
    case 1: return r[0] == View.Layer[0] && r[1] == n[1] && r[2] == n[2];
    case 2: return r[1] == View.Layer[1] && r[0] == n[0] && r[2] == n[2];
    case 3: return r[2] == View.Layer[2] && r[0] == n[0] && r[1] == n[1];
    case 4: return r == n;
    default: return false;
  }
}

// Draws each reflection on its node, with colour and size both rising with the value. The
// reflection list must not be empty, because the smallest and largest values are read straight
// away; Draw_Reciprocal_Plane checks this first.
void Draw_Intensities() {
  auto& refl = Job.reflections.Refl;
  std::vector<float> v(refl.size());
  for (std::size_t i = 0; i < refl.size(); ++i) v[i] = Reflection_Value(refl[i]);
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  const float vmin = *lo, step = std::fabs(*hi - *lo) / 18.0f;
  const float s = lattice::Symbol_Size;
  graphics::IGrFillPattern(graphics::Fill_Solid);
  for (std::size_t r = 0; r < refl.size(); ++r)
    for (std::size_t n = 0; n < Plane_Nodes.size(); ++n) {
      if (!Matches(refl[r].Hkl, Plane_Nodes[n].hkl)) continue;
      // Levels run from 1 to 18, and the lowest values are raised from 0 to 1 so that they still
      // show. With values from 0 to 180 the step is 10, and 44 falls in level 4. When all values
      // are equal the step is zero and level 1 is used, avoiding a division by zero.
      const int k = step > 0.0f ? std::clamp(Nint((v[r] - vmin) / step), 1, 18) : 1;
      graphics::IGrColour(Colours.level[static_cast<std::size_t>(k - 1)]);
      const auto p = Node_Position(n);
      // Level 18 gives a radius of half the symbol size and level 1 an eighteenth of that.
      graphics::IGrCircle(p[0], p[1], k * s / 36.0f * Plot_Scale);
    }
  graphics::IGrFillPattern(graphics::Fill_Outline);
}

void Draw_Absences() {
  graphics::IGrColour(Colours.absence);
  for (std::size_t n = 0; n < Plane_Nodes.size(); ++n) {
    // Nodes beyond the resolution limit get no absence mark.
    if (Plane_Nodes[n].d < Job.d_min) continue;
    if (!vdl::reflections::Is_Hkl_Absent(Layer_Hkl(Plane_Nodes[n].hkl), Job.spg)) continue;
    const auto p = Node_Position(n);
    graphics::IGrCircle(p[0], p[1], 0.15 * lattice::Symbol_Size * Plot_Scale);
  }
}

// Draws each circle through the node whose spacing is nearest to the requested one, not at a
// radius computed from the spacing. For a request of 2.0 with nodes at 2.1 and 1.95, the circle
// passes through the node at 1.95.
void Draw_Resolution_Circles() {
  if (Plane_Nodes.empty()) return;
  for (int c = 0; c < View.N_Circles; ++c) {
    const float dc = View.Circle_D[static_cast<std::size_t>(c)];
    if (dc < Job.d_min) continue;
    graphics::IGrColour(View.Circle_Colour[static_cast<std::size_t>(c)]);
    std::size_t best = 0;
    float diff = 10000.0f;
    for (std::size_t n = 0; n < Plane_Nodes.size(); ++n) {
      const float d = std::fabs(Plane_Nodes[n].d - dc);
      // A match within 0.001 is close enough to end the search; of several such nodes the first in
      // the list is used.
      if (d <= 0.001f) {
        best = n;
        break;
      }
      if (d < diff) diff = d, best = n;
    }
    const auto& x = Plane_Nodes[best].coords;
    graphics::IGrCircle(0.0, 0.0, std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) * Plot_Scale);
  }
}

void Draw_Plane_Axes_Legend() {
  // The legend is placed in 0 to 1 window coordinates, so the plot units are saved here and
  // applied again at the end.
  const auto kept = Plot_Units;
  graphics::IGrUnits(0, 0, 1, 1);
  graphics::IGrColour(White);
  graphics::IGrCharJustify('L');
  graphics::WGrTextFont(101, 3, 0.008, 0.02);
  const auto& g = Job.cells[0].GR;
  // The two in-plane axes and their labels.
  static const lattice::Vec3R Axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static const char* Name[3] = {"a*", "b*", "c*"};
  const int va = View.View_Axis;
  // View axis 1 shows b* and c*, axis 2 shows c* and a*, and axis 3 shows a* and b*. A zone view
  // replaces both vectors and labels below.
  const std::size_t first = va == 1 ? 1 : va == 2 ? 2 : 0, second = va == 1 ? 2 : va == 2 ? 0 : 1;
  lattice::Vec3R v1 = Axis[first], v2 = Axis[second];
  std::string l1 = Name[first], l2 = Name[second];
  if (va == 4) {
    for (std::size_t i = 0; i < 3; ++i) {
      v1[i] = static_cast<float>(View.Zone_Basis[0][i]);
      v2[i] = static_cast<float>(View.Zone_Basis[1][i]);
    }
    l1 = Indices_Text(View.Zone_Basis[0]);
    l2 = Indices_Text(View.Zone_Basis[1]);
    while (!l1.empty() && l1.back() == ' ') l1.pop_back();
    while (!l2.empty() && l2.back() == ' ') l2.pop_back();
  }
  const float n1 = std::sqrt(Dot(g, v1, v1)), n2 = std::sqrt(Dot(g, v2, v2));
  // Cosine of the angle between the two axes. The clamp keeps the square root below from going
  // negative through rounding, and a zero-length vector is drawn as a right angle. At 60 degrees
  // the cosine is 0.5 and the second arrow ends at about (0.06, 0.089).
  const double c = n1 > 0 && n2 > 0 ? std::clamp(Dot(g, v1, v2) / (n1 * n2), -1.0f, 1.0f) : 0.0;
  graphics::IGrArrowJoin(0.02, 0.02, 0.08, 0.02, 1);
  graphics::IGrCharOut(0.09, 0.02, l1);
  const double tx = 0.02 + 0.08 * c, ty = 0.02 + 0.08 * std::sqrt(1.0 - c * c);
  graphics::IGrArrowJoin(0.02, 0.02, tx, ty, 1);
  graphics::IGrCharOut(View.View_Axis == 4 ? tx : tx + 0.01, ty, l2);
  graphics::WGrTextFont(101, 0, 0.013333, 0.033333);
  Apply_Units(kept);
}

void Draw_Caption(const std::string& text) {
  graphics::IGrUnits(0, 0, 1, 1);
  graphics::IGrCharJustify('R');
  graphics::WGrTextFont(101, 1, 0.01, 0.03);
  graphics::IGrColour(Yellow);
  // The text is right-justified, so trailing blanks would push the visible part to the left.
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  graphics::IGrCharOut(0.95, 0.95, t);
  graphics::WGrTextFont(101, 0, 0.013333, 0.033333);
  Apply_Units(Plot_Units);
}

// Mouse drags turn every chosen vector about one axis.
using Turn = vdl::math3d::Vec3<float> (*)(const vdl::math3d::Vec3<float>&, float);

// Applies one rotation to the chosen sets. The points turn as a whole, while the reference and
// cell axes turn only for cells marked in Move_Cell. Turning points and reference axes by the same
// angle keeps them aligned.
void Turn_Chosen(Turn turn, float angle, bool points, bool reference, bool cells) {
  if (points)
    for (auto& p : Job.lattice_points) {
      const auto v = turn({p[0], p[1], p[2]}, angle);
      // Only the coordinates change; elements 3 and 4 hold the value used for colouring and the
      // spacing tested against d_min.
      p[0] = v[0], p[1] = v[1], p[2] = v[2];
    }
  for (std::size_t k = 0; k < 3; ++k) {
    if (!View.Move_Cell[k]) continue;
    for (std::size_t j = 0; j < 4; ++j) {
      if (reference) lattice::Reference_Axes[k][j] = turn(lattice::Reference_Axes[k][j], angle);
      if (cells) lattice::Cell_Axes[k][j] = turn(lattice::Cell_Axes[k][j], angle);
    }
  }
}

// Looks straight down z, so depth is dropped. The pan is added before scaling and is therefore
// kept in lattice coordinates, which lets it survive a change of Plot_Scale.
std::array<double, 2> Projected(const lattice::Vec3R& v) {
  return {(View.Pan_Offset[0] + v[0]) * Plot_Scale, (View.Pan_Offset[1] + v[1]) * Plot_Scale};
}

// Draws the cell edges as three families of parallel lines, one family and one colour per axis.
// Both ends of each range are included: ranges of 0 to 1 on all axes give four lines per family,
// the twelve edges of one cell.
void Draw_Cell_Grid(std::size_t k) {
  const auto& ax = lattice::Cell_Axes[k];
  const auto& r = View.Cell_Range[k];
  const auto at = [&](int u, int v, int w) {
    lattice::Vec3R p{};
    for (std::size_t i = 0; i < 3; ++i) p[i] = u * ax[1][i] + v * ax[2][i] + w * ax[3][i];
    return Projected(p);
  };
  const auto line = [](const std::array<double, 2>& a, const std::array<double, 2>& b) {
    graphics::IGrJoin(a[0], a[1], b[0], b[1]);
  };
  const auto& colour = View.Cell_Axis_Colour[k];
  graphics::IGrColour(colour[0]);
  for (int w = r[2][0]; w <= r[2][1]; ++w)
    for (int v = r[1][0]; v <= r[1][1]; ++v) line(at(r[0][0], v, w), at(r[0][1], v, w));
  graphics::IGrColour(colour[1]);
  for (int w = r[2][0]; w <= r[2][1]; ++w)
    for (int u = r[0][0]; u <= r[0][1]; ++u) line(at(u, r[1][0], w), at(u, r[1][1], w));
  graphics::IGrColour(colour[2]);
  for (int u = r[0][0]; u <= r[0][1]; ++u)
    for (int v = r[1][0]; v <= r[1][1]; ++v) line(at(u, v, r[2][0]), at(u, v, r[2][1]));
}

// Multiplies the three axes of the first cell, taken as columns, by Reference_Matrix. Axis entries
// 1 to 3 are used and entry 0 is skipped, hence the k + 1.
std::array<std::array<float, 3>, 3> Axes_Times_Reference(const lattice::Cell_Axes_Set& axes) {
  std::array<std::array<float, 3>, 3> m{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) m[i][j] += axes[0][k + 1][i] * lattice::Reference_Matrix[k][j];
  return m;
}

}  // namespace

// Drawing position of a node, with z dropped. The index is not checked, so it must be below the
// size of Plane_Nodes.
std::array<double, 2> Node_Position(std::size_t node) {
  const auto& c = Plane_Nodes[node].coords;
  return {c[0] * Plot_Scale, c[1] * Plot_Scale};
}

// Call after drawing into another window or bitmap, so that later drawing and mouse conversion use
// the main window again.
void Select_Main() {
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  Apply_Units(Plot_Units);
}

void Clear_Drawing() {
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  graphics::IGrBackground(0);
  // Clears whatever area is in force first; the second clear below covers the whole window once
  // the area has been reset.
  graphics::IGrAreaClear();
  graphics::IGrArea(0, 0, 1, 1);
  // Plot_Scale is left as it was, so Set_Plot_Units has to run before lattice coordinates are
  // plotted again.
  Plot_Units = {0, 0, 1, 1};
  Apply_Units(Plot_Units);
  graphics::IGrAreaClear();
}

// Places its text in 0 to 1 coordinates without setting them, so those units must already be in
// force, as they are after Clear_Drawing.
void Draw_Title_Screen() {
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  graphics::IGrBackground(0);
  graphics::IGrAreaClear();
  graphics::IGrColour(Yellow);
  graphics::IGrCharJustify('C');
  graphics::WGrTextFont(103, 1, 0.04, 0.06);
  graphics::IGrCharOut(0.5, 0.65, "Orbilat");
  graphics::WGrTextFont(101, 1, 0.015, 0.03);
  graphics::IGrCharOut(0.5, 0.35, std::string(Version_Text) + "  " + Release_Date);
  graphics::WGrTextFont(101, 0, 0.015, 0.03);
}

// Fits the current nodes or points into the main window. Call it when the data, the view or the
// window size changes, since the drawing routines only read the scale and units stored here.
void Set_Plot_Units() {
  Plot_Scale = 1.0f;
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  const double W = graphics::Target_Width(), H = graphics::Target_Height();
  // The limits start reversed so that the first node sets them. If there is none they stay
  // reversed, and the fallback below catches that.
  float xmin = Largest, xmax = -Largest, ymin = Largest, ymax = -Largest;
  if (View.Plane_View)
    for (const auto& n : Plane_Nodes) {
      xmin = std::min(xmin, n.coords[0]), xmax = std::max(xmax, n.coords[0]);
      ymin = std::min(ymin, n.coords[1]), ymax = std::max(ymax, n.coords[1]);
    }
  if (View.Lattice_View) {
    if (Job.ed_read) {
      xmax = ymax = 1.0f / Job.d_min;
      xmin = ymin = -xmax;
    } else {
      float a = Largest, b = -Largest, c = Largest, d = -Largest;
      for (const auto& p : Job.lattice_points) {
        a = std::min(a, p[0]), b = std::max(b, p[0]);
        c = std::min(c, p[1]), d = std::max(d, p[1]);
      }
      // Makes the range symmetric about zero, so the origin sits in the middle and the points stay
      // centred while they turn. Values from -0.3 to 0.5 give a range of -0.5 to 0.5.
      if (std::fabs(b) > std::fabs(a))
        xmin = -b, xmax = b;
      else
        xmin = a, xmax = -a;
      if (std::fabs(d) > std::fabs(c))
        ymin = -d, ymax = d;
      else
        ymin = c, ymax = -c;
    }
  }
  // Nothing to plot (or a single row of nodes): the range of the resolution
  // limit, so that the scale stays finite.
  const float reach = 1.0f / std::max(Job.d_min, 1e-6f);
  if (!(xmax > xmin)) xmin = -reach, xmax = reach;
  if (!(ymax > ymin)) ymin = -reach, ymax = reach;
  Plot_Limits = {xmin, xmax, ymin, ymax};
  // The tighter direction decides, so x and y share one scale and angles stay true. The data fills
  // at most 0.9 of the window.
  Plot_Scale = static_cast<float>(std::min(0.9 * W / (xmax - xmin), 0.9 * H / (ymax - ymin)));
  const double s = Plot_Scale;
  // The space left over is split evenly on both sides. For an 800 by 600 window and limits of -0.5
  // to 0.5 both ways, the scale is 540, the margins are 130 and 30, and the units run from -400 to
  // 400 and -300 to 300.
  const double mx = (W - (xmax - xmin) * s) / 2.0, my = (H - (ymax - ymin) * s) / 2.0;
  Plot_Units = {xmin * s - mx, ymin * s - my, xmax * s + mx, ymax * s + my};
  Apply_Units(Plot_Units);
}

std::string Plane_Title() {
  const auto layer = [](int32_t v) { return Trim(records::Formatted_Text("(i4)", {v})); };
  switch (View.View_Axis) {
    case 1: return "H= " + layer(View.Layer[0]);
    case 2: return "K= " + layer(View.Layer[1]);
    case 3: return "L= " + layer(View.Layer[2]);
    case 4: return "View [uvw]= " + Trim(Indices_Text(View.Zone_Axis));
    default: return {};
  }
}

// Paints from back to front: net, nodes, intensities, absences, circles, then the texts. It draws
// on whichever target is selected, so the main window must be current beforehand.
void Draw_Reciprocal_Plane() {
  Apply_Units(Plot_Units);
  graphics::IGrBackground(0);
  graphics::IGrAreaClear();
  Symbol_Size_Drawn = lattice::Symbol_Size;
  if (View.Show_Recip_Cell) Draw_Reciprocal_Net();
  Draw_Plane_Nodes();
  if (View.Show_Observed && !Job.reflections.Refl.empty()) Draw_Intensities();
  if (View.Show_Absences) Draw_Absences();
  if (View.Show_Circles) Draw_Resolution_Circles();
  Draw_Plane_Axes_Legend();
  Draw_Caption(Plane_Title());
}

// Derives both matrices afresh from the present axes. Lattice_Drag and Draw_Lattice_3D leave
// Data_Rotation alone, so call this before reading it after a turn.
void Update_View_Matrices() {
  Data_Rotation = Axes_Times_Reference(lattice::Reference_Axes);
  Cell_Rotation = Axes_Times_Reference(lattice::Cell_Axes);
}

// Builds the picture in a bitmap and copies it to the window in one step, so the user does not see
// it being assembled during a drag. Without a bitmap it does nothing.
void Draw_Lattice_3D() {
  if (View.Lattice_Bitmap <= 0) return;
  graphics::IGrSelect(graphics::Target_Bitmap, View.Lattice_Bitmap);
  Apply_Units(Plot_Units);
  graphics::IGrBackground(0);
  graphics::IGrAreaClear();
  graphics::IGrColour(White);
  graphics::IGrFillPattern(graphics::Fill_Solid);
  const auto& pts = Job.lattice_points;
  if (View.Show_Observed && !pts.empty()) {
    float vmin = pts[0][3], vmax = pts[0][3];
    // The range covers hidden points too, so hiding some does not change the colours of the
    // others.
    for (const auto& p : pts) vmin = std::min(vmin, p[3]), vmax = std::max(vmax, p[3]);
    const float step = std::fabs(vmax - vmin) / 20.0f;
    std::vector<std::size_t> order(pts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Points are painted in order of rising z, so those with larger z cover those behind them.
    // Sorting indices leaves the list itself, and its match with point_visible, untouched.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pts[a][2] < pts[b][2]; });
    for (const std::size_t i : order) {
      // The size check treats points without a visibility entry as hidden.
      if (pts[i][4] < Job.d_min || i >= Job.point_visible.size() || !Job.point_visible[i]) continue;
      const int k = step > 0.0f ? std::clamp(Nint((pts[i][3] - vmin) / step), 1, 20) : 1;
      graphics::IGrColour(Colours.level[static_cast<std::size_t>(k - 1)]);
      const auto p = Projected({pts[i][0], pts[i][1], pts[i][2]});
      graphics::IGrCircle(p[0], p[1], 0.004 * Plot_Scale);
    }
  }
  graphics::IGrFillPattern(graphics::Fill_Outline);
  if (Job.n_cells >= 1) {
    const auto o = Projected({0, 0, 0});
    for (std::size_t a = 0; a < 3; ++a) {
      graphics::IGrColour(View.Cell_Axis_Colour[0][a]);
      const auto t = Projected(lattice::Cell_Axes[0][a + 1]);
      graphics::IGrJoin(o[0], o[1], t[0], t[1]);
    }
    Cell_Rotation = Axes_Times_Reference(lattice::Cell_Axes);
    // There is room for three cells at most, so a larger count is cut off. The axes of the first
    // cell are drawn above even when its grid is switched off.
    for (std::size_t k = 0; k < static_cast<std::size_t>(std::min(Job.n_cells, 3)); ++k)
      if (View.Plot_Cell[k]) Draw_Cell_Grid(k);
  }
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  graphics::WBitmapPut(View.Lattice_Bitmap, 0, 0);
  Apply_Units(Plot_Units);
}

// Handles one mouse movement in the lattice view. It acts on the change since the previous call,
// then stores the present position as the new start, so small steps add up to the whole drag.
void Lattice_Drag(int pixel_x, int pixel_y, int keys) {
  const int dx = pixel_x - View.Press_Pixel[0], dy = pixel_y - View.Press_Pixel[1];
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  const double W = std::max(1, graphics::Target_Width()), H = std::max(1, graphics::Target_Height());
  // The plot units must be in force before the pixel position is converted.
  Apply_Units(Plot_Units);
  double gx = 0, gy = 0;
  graphics::IGrUnitsFromPixels(pixel_x, pixel_y, &gx, &gy);
  // A drag across the full window turns by 180 degrees; 200 pixels in a window 800 wide give 45
  // degrees. The lower limit of 1 on the sizes prevents a division by zero.
  const auto ax = static_cast<float>(180.0 / W * dx), ay = static_cast<float>(180.0 / H * dy);
  // Left alone: data and cells; with Ctrl: the cells against the data; with
  // Shift: the data against the cells.
  const bool points = keys == 4 || keys == 6, reference = keys == 4 || keys == 6,
             cells = keys == 4 || keys == 5;
  const bool any = keys >= 4 && keys <= 6;
  if (View.Mouse == view::Mouse_Mode::Rotate_XY && View.Show_Observed && any) {
    // A diagonal drag turns about y first and then about x. Rotations do not commute, so swapping
    // the two would give another orientation.
    if (dx != 0) Turn_Chosen(vdl::math3d::Rotate_About_Y, ax, points, reference, cells);
    if (dy != 0) Turn_Chosen(vdl::math3d::Rotate_About_X, ay, points, reference, cells);
  } else if (View.Mouse == view::Mouse_Mode::Rotate_Z && View.Show_Observed && any) {
    if (dx != 0) Turn_Chosen(vdl::math3d::Rotate_About_Z, ax, points, reference, cells);
  } else if (View.Mouse == view::Mouse_Mode::Translate) {
    // Dividing by the scale brings the movement back to lattice coordinates, the form in which
    // Projected adds the pan.
    View.Pan_Offset[0] += static_cast<float>((gx - View.Press_Point[0]) / Plot_Scale);
    View.Pan_Offset[1] += static_cast<float>((gy - View.Press_Point[1]) / Plot_Scale);
  } else if (View.Mouse == view::Mouse_Mode::Zoom && View.Show_Observed) {
    // Each movement zooms by a fixed factor, whatever its length. The factors multiply up, so one
    // step down and one up leave 0.99, not exactly 1.
    const float f = dy > 0 ? 0.9f : dy < 0 ? 1.1f : 1.0f;
    for (auto& p : Job.lattice_points) p[0] *= f, p[1] *= f, p[2] *= f;
    for (auto& cell : lattice::Cell_Axes)
      for (auto& v : cell)
        for (float& c : v) c *= f;
    View.Zoom_Factor *= f;
  }
  Draw_Lattice_3D();
  View.Press_Pixel = {pixel_x, pixel_y};
  View.Press_Point = {static_cast<float>(gx), static_cast<float>(gy)};
}

// Shows the indices of the node under the mouse and, while the button is held, turns the surface
// plot of the last node found. The position is in drawing units, so the tolerance is 5 pixels each
// way and the first node within it wins.
void Plane_Hover(double gx, double gy) {
  for (std::size_t n = 0; n < Plane_Nodes.size(); ++n) {
    const auto p = Node_Position(n);
    if (std::fabs(gx - p[0]) <= 5.0 && std::fabs(gy - p[1]) <= 5.0) {
      Hover_Hkl = Layer_Hkl(Plane_Nodes[n].hkl);
      Put_Status(6, view::Hkl_Status_Text(Hover_Hkl[0], Hover_Hkl[1], Hover_Hkl[2]));
      break;
    }
  }
  if (!View.Button_Down) return;
  const double dx = gx - View.Press_Point[0], dy = gy - View.Press_Point[1];
  // The result keeps its sign and may be negative; Draw_Picked_Lattice brings it into 0 to 360
  // before use.
  View.View_Azimuth = std::fmod(View.View_Azimuth + (dx > 0 ? 2.0f : -2.0f), 360.0f);
  View.Press_Point = {static_cast<float>(gx), static_cast<float>(gy)};
  View.View_Elevation = std::clamp(View.View_Elevation + (dy > 0 ? 2.0f : -2.0f), 0.0f, 45.0f);
  Draw_Picked_Lattice(Hover_Hkl, 1);
}

// Gathers up to 1000 measured spots around a node as two in-plane indices and an intensity. A zone
// view gathers none, since only axes 1 to 3 are handled.
void Collect_Spots(const std::array<int32_t, 3>& hkl, std::vector<std::array<double, 3>>& spots) {
  spots.clear();
  for (const auto& s : Job.spots) {
    if (spots.size() >= 1000) break;
    const double h = s.hkl[0] - hkl[0], k = s.hkl[1] - hkl[1], l = s.hkl[2] - hkl[2];
    const auto near = [](double a, double b, double c) {
      // The first argument is the offset along the view axis, held to 0.05 so that only spots in
      // the layer count; the other two allow half a cell. Around (2, 0, 0) on axis 1, a spot at
      // (2.03, 0.4, -0.3) is kept and one at (2.1, 0, 0) is not.
      return std::fabs(a) <= 0.05 && std::fabs(b) <= 0.5 && std::fabs(c) <= 0.5;
    };
    if (View.View_Axis == 1 && near(h, k, l))
      spots.push_back({s.hkl[1], s.hkl[2], s.intensity});
    else if (View.View_Axis == 2 && near(k, h, l))
      spots.push_back({s.hkl[0], s.hkl[2], s.intensity});
    else if (View.View_Axis == 3 && near(l, h, k))
      spots.push_back({s.hkl[0], s.hkl[1], s.intensity});
  }
}

// Shows the spots around one node in a child window, as contours for mode 0 and as a turned
// surface otherwise. The window is reused while the title stays the same, and the main window is
// selected again at the end.
void Draw_Picked_Lattice(const std::array<int32_t, 3>& hkl, int mode) {
  // The kit cannot retitle a window: one that shows another node is opened
  // again under its new title.
  static std::string shown_title;
  const std::string title = "HKL " + view::Hkl_Status_Text(hkl[0], hkl[1], hkl[2]);
  if (View.Lattice_Window > 0 && title != shown_title) {
    kit::WindowCloseChild(View.Lattice_Window);
    View.Lattice_Window = -1;
  }
  if (View.Lattice_Window < 0) {
    kit::Child_Options o;
    o.width = o.height = 400;
    View.Lattice_Window = kit::WindowOpenChild(title, o);
    shown_title = title;
  } else {
    kit::WindowSelect(View.Lattice_Window);
  }
  if (View.Lattice_Window < 1) return;
  graphics::IGrSelect(graphics::Target_Window, View.Lattice_Window);
  graphics::IGrBackground(0);
  graphics::IGrAreaClear();
  std::vector<std::array<double, 3>> spots;
  Collect_Spots(hkl, spots);
  // The limits start reversed, so having no spots also fails the range test below and gives 0 to
  // 1. A single value of 3 widens to 2.5 to 3.5.
  double lo[3] = {Largest, Largest, Largest}, hi[3] = {-Largest, -Largest, -Largest};
  std::vector<double> x, y, z;
  for (const auto& s : spots) {
    for (std::size_t i = 0; i < 3; ++i) lo[i] = std::min(lo[i], s[i]), hi[i] = std::max(hi[i], s[i]);
    x.push_back(s[0]), y.push_back(s[1]), z.push_back(s[2]);
  }
  // Without a spot (or a flat range) the plot keeps a unit range.
  for (std::size_t i = 0; i < 3; ++i)
    if (!(hi[i] > lo[i])) lo[i] = spots.empty() ? 0.0 : lo[i] - 0.5, hi[i] = lo[i] + 1.0;
  graphics::IPgArea(0.05, 0.05, 0.95, 0.95);
  graphics::IPgUnits(lo[0], lo[1], hi[0], hi[1]);
  graphics::IPgUnitsZ(lo[2], hi[2]);
  // The grid spans the same limits as the plot units, so it fills the plot area exactly.
  const std::vector<double> grid = graphics::IPgGridScattered(x, y, z, lo[0], hi[0], lo[1], hi[1]);
  if (mode == 0) {
    std::vector<double> levels(10);
    // Ten levels divide the range into eleven equal parts, leaving out both extremes: a range of 0
    // to 110 gives 10, 20 and so on up to 100.
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = lo[2] + (hi[2] - lo[2]) * (i + 1) / 11.0;
    graphics::IPgConLevels(levels);
    for (int i = 1; i <= 10; ++i)
      graphics::IPgConStyle(i, 0, i == 1 ? Origin_Blue : i == 2 ? graphics::Rgb(0, 255, 0) : White);
    graphics::IPgContour(grid, graphics::Grid_Points, graphics::Grid_Points);
  } else {
    // Adding a full turn first makes a negative azimuth positive: -2 becomes 358.
    graphics::IPgRotation(std::fmod(View.View_Azimuth + 360.0, 360.0));
    graphics::IPgElevation(View.View_Elevation);
    graphics::IPg3DSurface7(grid, graphics::Grid_Points, graphics::Grid_Points, Origin_Blue, White);
  }
  Select_Main();
}

}  // namespace orbilat::gui
