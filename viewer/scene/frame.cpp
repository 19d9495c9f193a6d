// The cell as drawn, the display box, the space group, and the cell edges
// and axes.
#include <algorithm>
#include <cmath>
#include <span>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"
#include "viewer/scene/internal.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene {

namespace {

// Empty until a valid cell is set; until then fractional and Cartesian coordinates are the same.
std::optional<Cell_Frame> Cell;
Axes_Frame Axes;
std::optional<std::array<float, 6>> Box;
V3 Centre{};
double Size = 0;
std::optional<vdl::symmetry::Space_Group> Group;
Scene_Flags Scene_State;

const Rgba Axis_Colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

// Needs Box to be set, and must run after each change of cell or box. Size is the longest box
// edge: limits -0.15 to 1.15 on lengths 4, 5 and 6 give 1.3 * 6 = 7.8.
void Update_Centre_And_Size() {
  const auto& b = *Box;
  Centre = Frac_To_Cart({(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2});
  V3 l{1, 1, 1};
  if (Cell) l = Cell->lengths;
  Size = std::max({static_cast<double>((b[1] - b[0]) * l[0]), static_cast<double>((b[3] - b[2]) * l[1]),
                   static_cast<double>((b[5] - b[4]) * l[2])});
}

// Needs Cell to be set. Names are made only when they are 0; otherwise the same lists are filled
// again.
void Compile_Cell_Lists() {
  const Draw_Table& d = Draw();
  if (Cell->gl_list == 0) Cell->gl_list = d.gen_lists(1);
  if (Axes.gl_list == 0) Axes.gl_list = d.gen_lists(1);
  // Pairs of indices into Corners; the two corners of a pair differ in one coordinate.
  static const int Edges[12][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {2, 4},
                                   {2, 6}, {3, 5}, {3, 6}, {4, 7}, {5, 7}, {6, 7}};
  static const V3 Corners[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  d.new_list(Cell->gl_list);
  d.begin(Prim::Lines);
  for (const auto& e : Edges)
    for (int k : e) {
      const V3 c = detail::Times(Cell->matrix, Corners[k]);
      d.vertex(c[0], c[1], c[2]);
    }
  d.end();
  d.end_list();

  // Fetched between the two lists, when none is open.
  const uint32_t arrow = Axis_Arrow_List();
  d.new_list(Axes.gl_list);
  static const char* Labels[3] = {"a", "b", "c"};
  for (int x = 0; x < 3; ++x) {
    V3 t{0, 0, 0};
    t[static_cast<std::size_t>(x)] = Axes.length;
    // The rows of direction_matrix are unit vectors, so w has the length Axes.length whatever the
    // cell lengths.
    const V3 w = detail::Times(Cell->direction_matrix, t);
    const V3 a = Vector_To_Angles(w);
    d.push();
    d.rotate(a[1], 0, 0, 1);
    d.rotate(-a[2], 0, 1, 0);
    d.scale(a[0], 0.7f, 0.7f);
    // Acts before the scale, so the shift of 0.5 becomes half the axis length.
    d.translate(0.5f, 0, 0);
    d.material(Axis_Colours[x]);
    d.call_list(arrow);
    d.pop();
    // The label stands at length L along the Cartesian axis of the same
    // name, beyond the arrow tip when the cell is not orthogonal.
    d.push();
    d.translate(t[0], t[1], t[2]);
    d.colour(Axis_Colours[x]);
    // The a axis lies along x, so its label needs no turning.
    if (x > 0) {
      d.rotate(a[1], 0, 0, 1);
      d.rotate(-a[2], 0, 1, 0);
    }
    d.scale(1.5f, 1.5f, 1.5f);
    d.text(Labels[x]);
    d.pop();
  }
  d.end_list();
}

}  // namespace

Scene_Flags& Flags() { return Scene_State; }

bool Set_Scene_Cell(const V3& lengths, const V3& angles) {
  // Written negated so that NaN is refused too.
  for (int i = 0; i < 3; ++i)
    if (!(lengths[static_cast<std::size_t>(i)] > 0) || !(angles[static_cast<std::size_t>(i)] > 0))
      return false;
  const float r = 0.017453292f;
  const float ca = std::cos(angles[0] * r), cb = std::cos(angles[1] * r), cg = std::cos(angles[2] * r),
              sg = std::sin(angles[2] * r);
  // The squared volume of a cell with unit edges. Right angles give 1; three angles of 120 degrees
  // lie in a plane and give 1 - 0.75 - 0.25 = 0.
  const float q = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // Angles that close no cell (the root of a negative number, gamma of
  // 180 degrees) are refused like lengths that are not positive.
  const float volume = lengths[0] * lengths[1] * lengths[2] * std::sqrt(q);
  // All tests come before any state is changed, so a refused cell leaves the old one in place.
  if (!(q > 1e-6f) || !(std::fabs(sg) > 1e-6f) || !std::isfinite(volume)) return false;
  // Update_Centre_And_Size reads Box without a test.
  if (!Box) Reset_Box();
  // An existing frame is reused, which keeps its list name, edge colour and hidden state.
  if (!Cell) Cell.emplace();
  Cell_Frame& c = *Cell;
  const float a = lengths[0], b = lengths[1], cc = lengths[2];
  c.lengths = lengths;
  c.angles = angles;
  c.volume = volume;
  // Row i is cell vector i, with a along x and b in the xy plane. For b = 10 and gamma = 120
  // degrees the second row is (-5, 8.66, 0).
  c.matrix = {V3{a, 0, 0}, V3{b * cg, b * sg, 0},
              V3{cc * cb, cc * (ca - cb * cg) / sg, c.volume / (a * b * sg)}};
  // The same rows, each divided by its cell length.
  c.direction_matrix = {V3{1, 0, 0}, V3{cg, sg, 0},
                        V3{cb, (ca - cb * cg) / sg, c.volume / (a * b * cc * sg)}};
  Compile_Cell_Lists();
  Scene_State.cell_changed = true;
  Update_Centre_And_Size();
  return true;
}

const Cell_Frame* Scene_Cell_Frame() { return Cell ? &*Cell : nullptr; }
Axes_Frame* Scene_Axes_Frame() { return Cell ? &Axes : nullptr; }

void Set_Cell_Colour(const Rgba& colour) {
  if (Cell) Cell->edge_colour = colour;
}

void Set_Cell_Hidden(bool hidden, bool multiple) {
  if (!Cell) return;
  Cell->hidden = hidden;
  Cell->multiple = multiple;
}

bool Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
  const std::array<float, 6> b{xmin, xmax, ymin, ymax, zmin, zmax};
  // A NaN limit fails the negated test as well. The old box stays when any limit is refused.
  for (float v : b)
    if (!(std::fabs(v) <= Max_Box_Extent)) return false;
  Box = b;
  Scene_State.box_changed = true;
  Update_Centre_And_Size();
  return true;
}

void Reset_Box() {
  // The margin of 0.15 shows atoms on a cell face at both ends: one at 0 also appears at 1.
  Box = std::array<float, 6>{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};
  Update_Centre_And_Size();
}

const std::array<float, 6>& Scene_Box() {
  // Makes the default box on first use, so callers need not set one.
  if (!Box) Reset_Box();
  return *Box;
}

const V3& Box_Centre() { return Centre; }
double Scene_Size() { return Size; }

V3 Frac_To_Cart(const V3& p) { return Cell ? detail::Times(Cell->matrix, p) : p; }

V3 Cart_To_Frac(const V3& c) {
  if (!Cell) return c;
  // The matrix is upper triangular: a along x, b in the xy plane.
  const M3& m = Cell->matrix;
  // Solved backwards: z depends on c alone, y then needs z, and x needs both. The diagonal is not
  // zero because Set_Scene_Cell refuses flat cells.
  const float z = c[2] / m[2][2];
  const float y = (c[1] - m[2][1] * z) / m[1][1];
  const float x = (c[0] - m[1][0] * y - m[2][0] * z) / m[0][0];
  return {x, y, z};
}

bool Inside_Box(const V3& p) {
  const auto& b = Scene_Box();
  // The limits themselves count as inside.
  return b[0] <= p[0] && p[0] <= b[1] && b[2] <= p[1] && p[1] <= b[3] && b[4] <= p[2] && p[2] <= b[5];
}

// Returns an empty string on success, otherwise a message. When texts are given, the symbol is not
// used. A failure does not keep the former group but falls back to P 1.
std::string Set_Scene_Space_Group(const std::string& symbol, const std::vector<std::string>* texts,
                                  bool fixed) {
  if (!Group) Group.emplace();
  // Clears an earlier error, so the test below sees only this call's result.
  vdl::symmetry::Init_Err_Symmetry();
  vdl::symmetry::Space_Group g;
  if (texts)
    vdl::symmetry::Set_SpaceGroup(" ", g, std::span<const std::string>(*texts),
                                  static_cast<int32_t>(texts->size()),
                                  std::string_view(fixed ? "FIX" : "GEN"));
  else
    vdl::symmetry::Set_SpaceGroup(symbol, g);
  Scene_State.symmetry_changed = true;
  if (vdl::symmetry::Err_Symmetry || g.Operators.empty()) {
    // Copied first, since Reset_Space_Group resets the error state.
    std::string message = vdl::symmetry::Err_Symmetry_Mess;
    Reset_Space_Group();
    return message.empty() ? std::string("no operators") : message;
  }
  *Group = std::move(g);
  return {};
}

void Reset_Space_Group() {
  if (!Group) Group.emplace();
  vdl::symmetry::Set_SpaceGroup("P 1", *Group);
  vdl::symmetry::Init_Err_Symmetry();
  Scene_State.symmetry_changed = true;
}

const vdl::symmetry::Space_Group& Scene_Space_Group() {
  if (!Group) Reset_Space_Group();
  return *Group;
}

void Draw_Cell_Edges() {
  if (!Cell || Cell->hidden) return;
  const Draw_Table& d = Draw();
  // With lighting on, OpenGL would ignore the plain colour set below.
  d.enable(Cap::Lighting, false);
  d.line_width(Cell->edge_width);
  d.colour(Cell->edge_colour);
  if (!Cell->multiple) {
    d.call_list(Cell->gl_list);
  } else {
    const auto& b = Scene_Box();
    // Only whole cells are outlined: limits -0.15 and 1.15 give i = 0 alone, 0 and 2 give 0 and 1.
    for (int i = static_cast<int>(b[0]); i <= static_cast<int>(b[1]) - 1; ++i)
      for (int j = static_cast<int>(b[2]); j <= static_cast<int>(b[3]) - 1; ++j)
        for (int k = static_cast<int>(b[4]); k <= static_cast<int>(b[5]) - 1; ++k) {
          const V3 t = detail::Times(Cell->matrix,
                                     {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
          d.push();
          d.translate(t[0], t[1], t[2]);
          d.call_list(Cell->gl_list);
          d.pop();
        }
  }
  d.enable(Cap::Lighting, true);
}

void Draw_Axes() {
  if (!Cell || Axes.hidden) return;
  const Draw_Table& d = Draw();
  // The origin is fractional, while the list is compiled in Cartesian lengths.
  const V3 o = Frac_To_Cart(Axes.origin);
  d.push();
  d.translate(o[0], o[1], o[2]);
  d.call_list(Axes.gl_list);
  d.pop();
}

void detail::Forget_Cell_Lists() {
  // Only the names go; the cell stays, and a 0 makes Compile_Cell_Lists ask for new ones.
  if (Cell) Cell->gl_list = 0;
  Axes.gl_list = 0;
}

}  // namespace viewer::scene
