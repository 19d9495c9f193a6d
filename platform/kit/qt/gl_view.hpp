#pragma once
// The OpenGL targets of the Qt view (platform/kit/gl.hpp). A window or a
// drawing field gets a QOpenGLWidget with a compatibility context (fixed
// function, display lists, GLU quadrics) when it is first selected. The
// program draws outside paintGL, into a framebuffer of the surface's own
// that WglSwapBuffers copies to the one shown; paintGL only puts the last
// picture on the screen. A bitmap target is a framebuffer of the bitmap's
// size on the context of the surface selected last (so that it has the
// same display lists), or on an off-screen context of the view when there
// is none; each swap copies its picture into the bitmap.
//
// Without OpenGL (the offscreen Qt platform) every WglSelect answers false.
#include <QImage>

class QOpenGLWidget;

namespace kit::qt {

// Sets the view's OpenGL entries, and takes them back (releasing the
// target and forgetting every surface); Start and Stop call these.
void Start_Gl();
void Stop_Gl();
// Whether the view can make an OpenGL context at all.
bool Gl_Available();
// The OpenGL surface of a window (Gl_Window) or drawing field (Gl_Field),
// nullptr until it is first selected.
QOpenGLWidget* Gl_Widget(int type, int handle, int field = 0);
// The picture a window or field shows, read back from its framebuffer
// (null before its first swap); the target in force stays current.
QImage Gl_Picture(int type, int handle, int field = 0);

}  // namespace kit::qt
