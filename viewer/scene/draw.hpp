#pragma once
// The one drawing interface of the viewer: the OpenGL and GLU calls the
// scene makes, as a table of functions. The program installs the table
// that forwards to OpenGL while the kit's GL field is current; tests
// install the recorder, which keeps the content of every display list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace viewer::scene {

using Rgba = std::array<float, 4>;

// Capabilities and modes, numbered as the scene uses them; the OpenGL
// table maps them.
enum class Cap { Lighting, Light0, Depth_Test, Line_Smooth, Blend, Normalize };
enum class Prim { Lines, Triangles, Line_Loop, Triangle_Fan, Line_Strip };

struct Draw_Table {
  uint32_t (*gen_lists)(int32_t count);
  void (*new_list)(uint32_t list);
  void (*end_list)();
  void (*call_list)(uint32_t list);
  void (*delete_lists)(uint32_t list, int32_t count);
  void (*push)();
  void (*pop)();
  void (*translate)(float x, float y, float z);
  void (*rotate)(float angle, float x, float y, float z);
  void (*scale)(float x, float y, float z);
  void (*mult_matrix)(const std::array<float, 16>& m);
  void (*material)(const Rgba& colour);  // front and back, ambient and diffuse
  void (*colour)(const Rgba& colour);
  void (*line_width)(float width);
  void (*enable)(Cap cap, bool on);
  void (*begin)(Prim prim);
  void (*normal)(float x, float y, float z);
  void (*vertex)(float x, float y, float z);
  void (*end)();
  void (*sphere)(double radius, int32_t slices, int32_t stacks);
  // Along +z from 0 to height.
  void (*cylinder)(double base, double top, double height, int32_t slices, int32_t stacks);
  // Its normal towards -z (the inside orientation of the caps).
  void (*disk)(double outer, int32_t slices, int32_t loops);
  void (*text)(const std::string& text);
  // One frame: background, specular material, viewport, projection, light.
  void (*begin_frame)(const Rgba& clear, int32_t vx, int32_t vy, int32_t side, double half);
  void (*end_frame)();
};

void Set_Draw_Table(const Draw_Table& table);
const Draw_Table& Draw();

// The recorder: every call, and the calls compiled into each list.
enum class Op {
  Call_List,
  Push,
  Pop,
  Translate,
  Rotate,
  Scale,
  Mult_Matrix,
  Material,
  Colour,
  Line_Width,
  Enable,
  Begin,
  Normal,
  Vertex,
  End,
  Sphere,
  Cylinder,
  Disk,
  Text,
  Begin_Frame,
  End_Frame
};
struct Recorded {
  Op op;
  std::vector<double> v;  // the numbers of the call
  std::string text;
};
struct Recorded_List {
  uint32_t name = 0;
  bool live = true;
  std::vector<Recorded> calls;
};

const Draw_Table& Recorder_Table();
// Forgets every list and the calls outside lists.
void Reset_Recorder();
// The calls made so far that OpenGL refuses and a picture would lose: a
// list begun while another is being compiled, a list ended when none is.
// The recorder plays them as OpenGL does.
int Recorder_Faults();
// The content of a list as last compiled; empty for a name not made.
const std::vector<Recorded>& Recorded_Calls(uint32_t list);
bool List_Live(uint32_t list);
// The calls made outside any list (the frames).
const std::vector<Recorded>& Immediate_Calls();

}  // namespace viewer::scene
