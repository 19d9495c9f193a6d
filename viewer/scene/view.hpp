#pragma once
// The view: rotation, zoom and shift of the picture, and the frame that
// draws the whole scene.
#include "viewer/scene/draw.hpp"
#include "viewer/scene/vectors.hpp"

namespace viewer::scene {

struct View_State {
  Quat quaternion{1, 0, 0, 0};
  Mat4 matrix = Quaternion_To_Matrix({1, 0, 0, 0});
  int shift_x = 0, shift_y = 0;  // pixels, x to the right, y upwards
  float scale = 1.0f;            // larger shows more of the scene
  int width = 1, height = 1;     // the drawing area, pixels
  Rgba clear{0.9f, 0.9f, 0.9f, 1.0f};
};
View_State& View();

// The square viewport of side max(w, h) the frame draws into: x, y, side.
std::array<int, 3> Viewport(const View_State& v);
// Draws one frame: cell edges and axes, atoms, bonds; shows it; clears the
// scene-change flags.
void Draw_Scene();
void Move_View(int x_prev, int y_prev, int x, int y);

}  // namespace viewer::scene
