// The unit shapes every object calls: the atom sphere, the bond cylinder
// and the axis arrow, recompiled in place when the quality changes.
#include "viewer/scene/internal.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene {

namespace {

// Compiles four unit shapes into display lists and hands out their names. Each getter builds its
// list on first request and then returns the same name, so lists that call it pick up a later
// rebuild without being recompiled. The quality calls change the working facet counts and rebuild;
// the arrow setters change the shared arrow shape and rebuild the moment arrow alone.
constexpr double Sphere_Radius = 0.3;
constexpr double Cylinder_Radius = 0.05;

struct Facets {
  int sphere = 20;
  int cylinder_slices = 20, cylinder_stacks = 1;
};
// Working is what the builders read; Chosen keeps the user's quality while fast drawing lowers
// Working.
Facets Working, Chosen;
Arrow_Shape Arrow_Now;

// Zero means not compiled yet; a builder takes a new name only then.
uint32_t Sphere_Name = 0, Cylinder_Name = 0, Arrow_Name = 0, Moment_Name = 0;

void Build_Atom_Sphere() {
  const Draw_Table& d = Draw();
  if (Sphere_Name == 0) Sphere_Name = d.gen_lists(1);
  d.new_list(Sphere_Name);
  d.sphere(Sphere_Radius, Working.sphere, Working.sphere);
  d.end_list();
}

void Build_Bond_Cylinder() {
  const Draw_Table& d = Draw();
  if (Cylinder_Name == 0) Cylinder_Name = d.gen_lists(1);
  d.new_list(Cylinder_Name);
  d.push();
  // Turns the z axis onto +x, so the bond runs from x = 0 to x = 1 and the later translation along
  // z moves to its far end.
  d.rotate(90, 0, 1, 0);
  d.disk(Cylinder_Radius, Working.cylinder_slices, Working.cylinder_stacks);
  d.cylinder(Cylinder_Radius, Cylinder_Radius, 1.0, Working.cylinder_slices, Working.cylinder_stacks);
  d.translate(0, 0, 1);
  d.disk(Cylinder_Radius, Working.cylinder_slices, Working.cylinder_stacks);
  d.pop();
  d.end_list();
}

void Build_Axis_Arrow() {
  const Draw_Table& d = Draw();
  if (Arrow_Name == 0) Arrow_Name = d.gen_lists(1);
  d.new_list(Arrow_Name);
  d.push();
  // Centres the arrow: shaft 0.7 plus cone 0.3 span x from -0.5 to 0.5.
  d.translate(-0.5f, 0, 0);
  d.push();
  d.rotate(90, 0, 1, 0);
  d.disk(0.05, 15, 1);
  d.cylinder(0.07, 0.07, 0.7, 15, 1);
  d.translate(0, 0, 0.7f);
  d.disk(0.27, 15, 1);
  d.cylinder(0.27, 0.005, 0.3, 15, 1);
  d.pop();
  d.pop();
  d.end_list();
}

void Build_Moment_Arrow() {
  const Draw_Table& d = Draw();
  if (Moment_Name == 0) Moment_Name = d.gen_lists(1);
  const double Shaft_Radius = Arrow_Now.shaft_radius, Head_Radius = Arrow_Now.head_radius,
               Shaft_Fraction = Arrow_Now.shaft_fraction;
  d.new_list(Moment_Name);
  d.push();
  // The shift is read at compile time, so a new value shows only after the next build.
  d.translate(Flags().arrow_shift, 0, 0);
  d.push();
  d.rotate(90, 0, 1, 0);
  d.disk(Shaft_Radius, Working.cylinder_slices, 1);
  d.cylinder(Shaft_Radius, Shaft_Radius, Shaft_Fraction, Working.cylinder_slices, 1);
  d.translate(0, 0, static_cast<float>(Shaft_Fraction));
  d.disk(Head_Radius, Working.cylinder_slices, 1);
  d.cylinder(Head_Radius, 0.005, 1 - Shaft_Fraction, Working.cylinder_slices, 1);
  d.pop();
  d.pop();
  d.end_list();
}

void Rebuild() {
  Build_Atom_Sphere();
  // Recompiled only if already requested. The axis arrow has fixed facet counts and needs no
  // rebuild.
  if (Moment_Name != 0) Build_Moment_Arrow();
  Build_Bond_Cylinder();
}

}  // namespace

uint32_t Atom_Sphere_List() {
  if (Sphere_Name == 0) Build_Atom_Sphere();
  return Sphere_Name;
}

uint32_t Bond_Cylinder_List() {
  if (Cylinder_Name == 0) Build_Bond_Cylinder();
  return Cylinder_Name;
}

// The first call opens a list of its own, so make it before starting another: OpenGL does not nest
// list compilation.
uint32_t Moment_Arrow_List() {
  if (Moment_Name == 0) Build_Moment_Arrow();
  return Moment_Name;
}

uint32_t Axis_Arrow_List() {
  if (Arrow_Name == 0) Build_Axis_Arrow();
  return Arrow_Name;
}

void Begin_Fast_Drawing() {
  Working.sphere = 6;
  Working.cylinder_slices = 2;
  Working.cylinder_stacks = 1;
  Rebuild();
}

void End_Fast_Drawing() {
  Working = Chosen;
  Rebuild();
}

void Set_Graphic_Quality(int n) {
  if (n < 6 || n > 60) return;
  Chosen.sphere = Chosen.cylinder_slices = n;
  Working.sphere = Working.cylinder_slices = n;
  Working.cylinder_stacks = Chosen.cylinder_stacks;
  Rebuild();
}

int Graphic_Quality() { return Chosen.sphere; }

const Arrow_Shape& Moment_Arrow_Shape() { return Arrow_Now; }

void Set_Moment_Radius(int n) {
  if (n < 5) return;
  Arrow_Now.shaft_radius = n / 100.0;
  Build_Moment_Arrow();
}

void Set_Arrow_Width(int n) {
  // With a shaft radius of 0.07, 6 is refused and 7 accepted.
  if (n < 5 || Arrow_Now.shaft_radius > n / 100.0) return;
  Arrow_Now.head_radius = n / 100.0;
  Build_Moment_Arrow();
}

void Set_Arrow_Length(int n) {
  if (n < 5 || n > 95) return;
  // n = 30 gives a shaft of 0.7 and leaves 0.3 for the cone.
  Arrow_Now.shaft_fraction = (100 - n) / 100.0;
  Build_Moment_Arrow();
}

void Forget_Lists() {
  Sphere_Name = Cylinder_Name = Arrow_Name = Moment_Name = 0;
  detail::Forget_Cell_Lists();
  detail::Forget_Atom_Lists();
  detail::Forget_Bond_Lists();
  detail::Forget_Poly_Lists();
  detail::Forget_Mag_Lists();
}

}  // namespace viewer::scene
