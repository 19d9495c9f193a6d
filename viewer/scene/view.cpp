/*
 * Keeps the single view state and draws each frame from it, turning the scene about the box
 * centre, which is moved to the origin.
 */
#include "viewer/scene/view.hpp"

#include <algorithm>

#include "viewer/scene/scene.hpp"

namespace viewer::scene {

namespace {
View_State State;
}  // namespace

View_State& View() { return State; }

std::array<int, 3> Viewport(const View_State& v) {
  const int side = std::max(v.width, v.height);
  // For 800 x 600 the side is 800 and d = -100, which centres the square on the area.
  const int d = (std::min(v.width, v.height) - side) / 2;
  return {v.shift_x, v.shift_y + d, side};
}

void Draw_Scene() {
  const Draw_Table& d = Draw();
  const auto vp = Viewport(State);
  d.begin_frame(State.clear, vp[0], vp[1], vp[2], static_cast<double>(State.scale) * Scene_Size());
  const V3& c = Box_Centre();
  d.translate(-c[0], -c[1], -c[2]);
  d.push();
  d.translate(c[0], c[1], c[2]);
  d.mult_matrix(State.matrix);
  d.translate(-c[0], -c[1], -c[2]);
  if (!Flags().molecule_mode) {
    Draw_Cell_Edges();
    Draw_Axes();
  }
  Draw_Atoms();
  Draw_Bonds();
  Draw_Mag_Atoms();
  Draw_Polyhedra();
  d.pop();
  d.end_frame();
  Flags().symmetry_changed = Flags().box_changed = Flags().cell_changed = false;
}

void Move_View(int x_prev, int y_prev, int x, int y) {
  State.shift_x += x - x_prev;
  // Taken the other way round, as pointer y runs down and shift_y up.
  State.shift_y += y_prev - y;
}

}  // namespace viewer::scene
