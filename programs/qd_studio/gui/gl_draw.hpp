#pragma once
// The scene's drawing table on OpenGL and GLU, for the target the kit has
// made current; and the one-time set-up of that target.
#include "viewer/scene/draw.hpp"

namespace qd_studio::gui {

const viewer::scene::Draw_Table& Gl_Table();

// The lamp and the specular light of every frame.
struct Lighting {
  viewer::scene::Rgba specular{1, 1, 1, 1};
  int shininess = 80;
  std::array<float, 4> position{0, 0, 50, 0};
  viewer::scene::Rgba colour{0.9f, 0.9f, 0.9f, 1};
};
Lighting& Lights();
// Lighting, depth test, blending and the outline font of the labels.
void Init_Gl_View();

}  // namespace qd_studio::gui

namespace qd_studio::gui {

// The size in pixels of the target just selected (its whole viewport).
void Canvas_Size(int& width, int& height);

}  // namespace qd_studio::gui
