/*
 * Backs the scene's abstract drawing table with immediate-mode OpenGL and GLU calls. Callers get
 * the table from Gl_Table() and draw through its entries, so a GL context must be current before
 * they use one. The entry that starts a frame reads the lighting state which Lights() hands out by
 * reference, so an edit made there shows from the next frame on. Init_Gl_View() switches on the
 * fixed state that the frame entry relies on but does not set itself.
 */
#include "qd_studio/gui/gl_draw.hpp"

#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/kit/gl.hpp"

namespace qd_studio::gui {

namespace {

using viewer::scene::Cap;
using viewer::scene::Prim;
using viewer::scene::Rgba;

GLenum Gl_Cap(Cap c) {
  switch (c) {
    case Cap::Lighting: return GL_LIGHTING;
    case Cap::Light0: return GL_LIGHT0;
    case Cap::Depth_Test: return GL_DEPTH_TEST;
    case Cap::Line_Smooth: return GL_LINE_SMOOTH;
    case Cap::Blend: return GL_BLEND;
    case Cap::Normalize: return GL_NORMALIZE;
  }
  // Reached only by a value outside the enumeration; each named case has returned above.
  return GL_LIGHTING;
}

GLenum Gl_Prim(Prim p) {
  switch (p) {
    case Prim::Lines: return GL_LINES;
    case Prim::Triangles: return GL_TRIANGLES;
    case Prim::Line_Loop: return GL_LINE_LOOP;
    case Prim::Triangle_Fan: return GL_TRIANGLE_FAN;
    case Prim::Line_Strip: return GL_LINE_STRIP;
  }
  return GL_LINES;
}

// The caller owns the quadric and must delete it, as the three solid entries of the table do. With
// inside set, normals are flipped, so a disk faces -z instead of +z.
GLUquadric* New_Quadric(bool inside) {
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluQuadricDrawStyle(q, GLU_FILL);
  gluQuadricOrientation(q, inside ? GLU_INSIDE : GLU_OUTSIDE);
  return q;
}

const Rgba Light_Ambient{0.05f, 0.05f, 0.05f, 1};
Lighting Lights_State;

// The entries are matched by position, not by name. Several share a signature (translate, scale,
// normal, vertex), so two swapped lines would still compile and draw wrongly.
const viewer::scene::Draw_Table Table{
    [](int32_t count) { return static_cast<uint32_t>(glGenLists(count)); },
    [](uint32_t list) { glNewList(list, GL_COMPILE); },
    [] { glEndList(); },
    [](uint32_t list) { glCallList(list); },
    [](uint32_t list, int32_t count) { glDeleteLists(list, count); },
    [] { glPushMatrix(); },
    [] { glPopMatrix(); },
    [](float x, float y, float z) { glTranslatef(x, y, z); },
    [](float a, float x, float y, float z) { glRotatef(a, x, y, z); },
    [](float x, float y, float z) { glScalef(x, y, z); },
    [](const std::array<float, 16>& m) { glMultMatrixf(m.data()); },
    [](const Rgba& c) { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c.data()); },
    [](const Rgba& c) { glColor4fv(c.data()); },
    [](float w) { glLineWidth(w); },
    [](Cap cap, bool on) { on ? glEnable(Gl_Cap(cap)) : glDisable(Gl_Cap(cap)); },
    [](Prim p) { glBegin(Gl_Prim(p)); },
    [](float x, float y, float z) { glNormal3f(x, y, z); },
    [](float x, float y, float z) { glVertex3f(x, y, z); },
    [] { glEnd(); },
    [](double r, int32_t slices, int32_t stacks) {
      GLUquadric* q = New_Quadric(false);
      gluSphere(q, r, slices, stacks);
      gluDeleteQuadric(q);
    },
    [](double base, double top, double height, int32_t slices, int32_t stacks) {
      GLUquadric* q = New_Quadric(false);
      gluCylinder(q, base, top, height, slices, stacks);
      gluDeleteQuadric(q);
    },
    [](double outer, int32_t slices, int32_t loops) {
      GLUquadric* q = New_Quadric(true);
      gluDisk(q, 0, outer, slices, loops);
      gluDeleteQuadric(q);
    },
    [](const std::string& text) { kit::WglTextString(text); },
    [](const Rgba& clear, int32_t vx, int32_t vy, int32_t side, double half) {
      glClearColor(clear[0], clear[1], clear[2], clear[3]);
      const Lighting& l = Lights_State;
      glMaterialfv(GL_FRONT, GL_SPECULAR, l.specular.data());
      glMateriali(GL_FRONT, GL_SHININESS, l.shininess);
      glViewport(vx, vy, side, side);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // The square viewport and equal extents keep proportions. With half = 5, x and y span -5 to
      // 5 and depth spans -50 to 50.
      glOrtho(-half, half, -half, half, -10 * half, 10 * half);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glLightfv(GL_LIGHT0, GL_AMBIENT, Light_Ambient.data());
      glLightfv(GL_LIGHT0, GL_DIFFUSE, l.colour.data());
      // GL transforms the position by the modelview matrix at this call, so the identity must be
      // loaded first; that keeps the lamp fixed to the viewer while the model turns.
      glLightfv(GL_LIGHT0, GL_POSITION, l.position.data());
    },
    [] { kit::WglSwapBuffers(); },
};

}  // namespace

const viewer::scene::Draw_Table& Gl_Table() { return Table; }

Lighting& Lights() { return Lights_State; }

void Init_Gl_View() {
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  // Scaling through the table also scales normals; renormalising them keeps the shading right.
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  kit::WglTextFont(kit::Gl_Font_Outline, 0, 0.1);
}

}  // namespace qd_studio::gui

namespace qd_studio::gui {

// Call this before the frame entry, which narrows the viewport to its square. Starting values and
// the floor of 1 keep both results usable as divisors.
void Canvas_Size(int& width, int& height) {
  GLint v[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, v);
  width = v[2] > 0 ? v[2] : 1;
  height = v[3] > 0 ? v[3] : 1;
}

}  // namespace qd_studio::gui
