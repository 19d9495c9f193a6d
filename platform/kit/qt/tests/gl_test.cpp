// The OpenGL targets of the Qt view. The glyph meshes need no context;
// the pictures need a display (xvfb-run; the offscreen platform has no
// OpenGL, and there these tests are skipped).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/gl.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/qt/gl_text.hpp"
#include "platform/kit/qt/gl_view.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"

namespace {

double Signed_Area(const std::vector<double>& c) {
  double a = 0;
  for (std::size_t i = 0; i < c.size(); i += 2) {
    const std::size_t j = (i + 2) % c.size();
    a += c[i] * c[j + 1] - c[j] * c[i + 1];
  }
  return a / 2;
}

// The face covers what the outlines enclose (holes left open), once, with
// every triangle turned towards +z.
TEST(Gl_Text_Test, FacesCoverTheOutlinesWithTheirHolesOpen) {
  for (const char* text : {"o", "a", "B", "8", "%", "W", "ab c"}) {
    for (int style : {0, 1, 2}) {
      const kit::qt::Text_Mesh m = kit::qt::Make_Text_Mesh(text, style);
      ASSERT_FALSE(m.triangles.empty()) << text;
      double outline = 0, face = 0;
      for (const auto& c : m.contours) outline += Signed_Area(c);
      for (std::size_t i = 0; i + 5 < m.triangles.size(); i += 6) {
        const std::vector<double> t(m.triangles.begin() + static_cast<long>(i),
                                    m.triangles.begin() + static_cast<long>(i + 6));
        const double a = Signed_Area(t);
        EXPECT_GE(a, -1e-12) << text << " style " << style << " triangle " << i / 6;
        face += a;
      }
      EXPECT_NEAR(face, std::fabs(outline), 1e-9) << text << " style " << style;
      EXPECT_EQ(m.inside_left, outline > 0);
      EXPECT_GT(m.advance, 0.3) << text;
    }
  }
  // "o" has a hole: its face is well below the disc of its outer outline.
  const kit::qt::Text_Mesh o = kit::qt::Make_Text_Mesh("o", 0);
  ASSERT_EQ(o.contours.size(), 2u);
  const double outer = std::max(std::fabs(Signed_Area(o.contours[0])), std::fabs(Signed_Area(o.contours[1])));
  const double hole = std::min(std::fabs(Signed_Area(o.contours[0])), std::fabs(Signed_Area(o.contours[1])));
  EXPECT_GT(hole, 0.2 * outer);
  // An em of 1: the x-height of DejaVu Sans is about 0.55.
  double top = 0;
  for (const auto& c : o.contours)
    for (std::size_t i = 1; i < c.size(); i += 2) top = std::max(top, c[i]);
  EXPECT_NEAR(top, 0.56, 0.03);
  // Nothing to draw: an empty string, a space, text that is not UTF-8.
  for (const char* text : {"", " ", "\xff\xfe"})
    EXPECT_TRUE(kit::qt::Make_Text_Mesh(text, 0).triangles.empty());
}

// ---------------------------------------------------------------------------
// Pictures.

constexpr int Gl_Dialog = 101;
constexpr int Gl_Area = 1001;

const kit::Resource_Table& Gl_Resources() {
  static const kit::Resource_Table table{
      {kit::Dialog_Resource{Gl_Dialog,
                            "OpenGL",
                            200,
                            150,
                            {kit::Control_At(Gl_Area, kit::Control::Drawing, "", 0, 0, 200, 150)}}},
      {},
      {},
      {}};
  return table;
}

bool Wants_Gl() { return std::getenv("QS_EXPECT_GL") != nullptr; }

void Serve(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kit::qt::testing::Display_Wait_Ms &&
         !(w->windowHandle() && w->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool Blue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }
bool Green(QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; }
bool Grey(QRgb p) { return std::abs(qRed(p) - 128) < 12 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); }

// The scene, in a square of -1 ... 1 on a grey ground: a red sphere of
// radius 0.4 at (-0.5, 0.3) from a display list, a blue segment along
// y = -0.5 from x = -0.8 to 0.8, and a green "H" at (0.2, 0.1), 0.6 high.
void Draw_Scene(GLuint sphere) {
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -5, 5);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glColor3f(1, 0, 0);
  glPushMatrix();
  glTranslatef(-0.5f, 0.3f, 0);
  glCallList(sphere);
  glPopMatrix();
  glColor3f(0, 0, 1);
  glLineWidth(3);
  glBegin(GL_LINES);
  glVertex3f(-0.8f, -0.5f, 0);
  glVertex3f(0.8f, -0.5f, 0);
  glEnd();
  glColor3f(0, 1, 0);
  glPushMatrix();
  glTranslatef(0.2f, 0.1f, 0);
  glScalef(0.6f / 0.73f, 0.6f / 0.73f, 0.6f / 0.73f);  // the cap height of DejaVu Sans is 0.73 em
  kit::WglTextString("H");
  glPopMatrix();
}

// Compiles the sphere list: the target's context is current, outside any
// painting.
GLuint Sphere_List() {
  const GLuint list = glGenLists(1);
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluQuadricDrawStyle(q, GLU_FILL);
  glNewList(list, GL_COMPILE);
  gluSphere(q, 0.4, 20, 20);
  glEndList();
  gluDeleteQuadric(q);
  return list;
}

// Checks a picture of the scene that fills an image of w x h pixels
// (the square's -1 ... 1 stretched over it).
void Expect_Scene(const QImage& image, const char* what) {
  ASSERT_FALSE(image.isNull()) << what;
  const int w = image.width(), h = image.height();
  auto at = [&](double x, double y) {
    return image.pixel(std::clamp(static_cast<int>((x + 1) / 2 * w), 0, w - 1),
                       std::clamp(static_cast<int>((1 - y) / 2 * h), 0, h - 1));
  };
  EXPECT_TRUE(Red(at(-0.5, 0.3))) << what << ": sphere centre " << std::hex << at(-0.5, 0.3);
  EXPECT_TRUE(Red(at(-0.5, 0.6))) << what;
  EXPECT_TRUE(Grey(at(-0.5, 0.8))) << what << ": beyond the sphere";
  for (double x : {-0.6, 0.0, 0.6}) EXPECT_TRUE(Blue(at(x, -0.5))) << what << ": segment at " << x;
  EXPECT_TRUE(Grey(at(0.0, -0.6))) << what << ": below the segment";
  for (double corner : {-0.95, 0.95}) EXPECT_TRUE(Grey(at(corner, corner))) << what;
  // The letter's pixels lie in its box, and fill a good part of it.
  int green = 0, stray = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Green(image.pixel(x, y))) {
        const double ux = 2.0 * x / w - 1, uy = 1 - 2.0 * y / h;
        (ux > 0.15 && ux < 0.75 && uy > 0.05 && uy < 0.75 ? green : stray)++;
      }
  EXPECT_GT(green, w * h / 60) << what;
  EXPECT_EQ(stray, 0) << what;
}

TEST(Gl_Screen_Test, FieldAndBitmapShowTheSceneFromDisplayLists) {
  kit::headless::Reset();
  graphics::Reset_All();
  kit::qt::Start();
  if (!kit::qt::Gl_Available()) {
    kit::qt::Stop();
    if (Wants_Gl()) FAIL() << "no OpenGL context";
    GTEST_SKIP() << "no OpenGL on this platform";
  }
  kit::Use_Resources(&Gl_Resources());
  kit::WDialogLoad(Gl_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  QWidget* dialog = kit::qt::Dialog_Widget(Gl_Dialog);
  ASSERT_TRUE(dialog);
  // Selected at once after the show, before the window is on the screen.
  ASSERT_TRUE(kit::WglSelect(kit::Gl_Field, Gl_Dialog, Gl_Area, kit::Gl_Double_Buffer));
  EXPECT_TRUE(kit::Gl_Active());
  auto* surface = kit::qt::Gl_Widget(kit::Gl_Field, Gl_Dialog, Gl_Area);
  ASSERT_TRUE(surface);
  kit::WglTextFont(kit::Gl_Font_Outline, 0, 0.1);
  const GLuint sphere = Sphere_List();
  // The viewport is the field's; the back buffer is shown at the swap.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], static_cast<int>(surface->width() * surface->devicePixelRatioF()));
  Draw_Scene(sphere);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  kit::WglSwapBuffers();
  Expect_Scene(kit::qt::Gl_Picture(kit::Gl_Field, Gl_Dialog, Gl_Area), "field");
  // What the screen shows: the field's part of the dialog's window.
  Serve(dialog);
  // A click in the field, as the window system gives it to the dialog's
  // window, takes the keys.
  if (QWindow* window = dialog->windowHandle()) {
    const QPointF at = surface->mapTo(dialog, QPointF(surface->width() / 2.0, surface->height() / 2.0));
    QMouseEvent press(QEvent::MouseButtonPress, at, dialog->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, dialog->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window, &release);
    EXPECT_EQ(dialog->focusWidget(), surface);
  }
  if (QGuiApplication::platformName() == "xcb") {
    const QImage screen = dialog->screen()->grabWindow(dialog->winId()).toImage();
    if (const char* keep = std::getenv("QS_KEEP_GRAB")) screen.save(QString::fromUtf8(keep));
    const QPoint origin = surface->mapTo(dialog, QPoint(0, 0));
    const double scale = screen.width() / static_cast<double>(dialog->width());
    Expect_Scene(
        screen.copy(static_cast<int>(origin.x() * scale), static_cast<int>(origin.y() * scale),
                    static_cast<int>(surface->width() * scale), static_cast<int>(surface->height() * scale)),
        "screen");
  }

  // The target stays current across the painting of the event loop: the
  // next frame, drawn without selecting again, shows.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  kit::WglSwapBuffers();
  const QImage blue = kit::qt::Gl_Picture(kit::Gl_Field, Gl_Dialog, Gl_Area);
  ASSERT_FALSE(blue.isNull());
  EXPECT_TRUE(Blue(blue.pixel(blue.width() / 2, blue.height() / 2)));

  // A press over the field is the program's mouse message, in the field's
  // pixels, naming the dialog.
  kit::model::Queue().clear();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), surface->mapToGlobal(QPointF(12, 34)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(surface, &press);
  ASSERT_FALSE(kit::model::Queue().empty());
  const kit::Message m = kit::model::Queue().back();
  EXPECT_EQ(m.type, kit::Mouse_Button_Down);
  EXPECT_EQ(m.value1, 1);
  EXPECT_EQ(m.x, 12);
  EXPECT_EQ(m.y, 34);
  EXPECT_EQ(m.dialog, Gl_Dialog);

  // A bitmap target draws with the same display lists; the swap puts the
  // picture into the bitmap, which the graphics save.
  const int bitmap = graphics::WBitmapCreate(120, 90);
  ASSERT_GT(bitmap, 0);
  ASSERT_TRUE(kit::WglSelect(kit::Gl_Bitmap, bitmap));
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 120);
  EXPECT_EQ(viewport[3], 90);
  Draw_Scene(sphere);
  kit::WglSwapBuffers();
  graphics::IGrSelect(graphics::Target_Bitmap, bitmap);
  const std::string png = QDir::temp().filePath("qs_gl_export.png").toStdString();
  ASSERT_TRUE(graphics::IGrSaveImage(png));
  Expect_Scene(QImage(QString::fromStdString(png)), "bitmap");
  std::remove(png.c_str());

  // A child window as the target: the scene fills its client area.
  kit::Child_Options o;
  o.x = 300, o.y = 40, o.width = 160, o.height = 160;
  const int window = kit::WindowOpenChild("OpenGL", o);
  ASSERT_GT(window, 0);
  ASSERT_TRUE(kit::WglSelect(kit::Gl_Window, window, 0, kit::Gl_Double_Buffer));
  QOpenGLWidget* pane = kit::qt::Gl_Widget(kit::Gl_Window, window);
  ASSERT_TRUE(pane);
  Serve(pane->window());
  Draw_Scene(sphere);
  kit::WglSwapBuffers();
  Serve(pane->window());
  Expect_Scene(kit::qt::Gl_Picture(kit::Gl_Window, window), "window");
  // A new size is the program's resize message.
  kit::model::Queue().clear();
  kit::qt::Window_Widget(window)->resize(200, 180);
  Serve(pane->window());
  bool resized = false;
  for (const kit::Message& r : kit::model::Queue()) resized |= r.type == kit::Resize && r.window == window;
  EXPECT_TRUE(resized);
  // Graphics drawn in the window bring its drawing pane forward; selecting
  // the window for OpenGL again shows the surface.
  graphics::IGrSelect(graphics::Target_Window, window);
  graphics::IGrAreaClear();
  Serve(pane->window());
  EXPECT_FALSE(pane->isVisible());
  ASSERT_TRUE(kit::WglSelect(kit::Gl_Window, window, 0, kit::Gl_Double_Buffer));
  EXPECT_TRUE(pane->isVisible());

  EXPECT_TRUE(kit::WglSelect(kit::Gl_None));
  EXPECT_FALSE(kit::Gl_Active());
  // A field that is not a drawing area, and a window that is not there,
  // are refused.
  EXPECT_FALSE(kit::WglSelect(kit::Gl_Field, Gl_Dialog, 9999));
  EXPECT_FALSE(kit::WglSelect(kit::Gl_Window, 77));
  EXPECT_FALSE(kit::WglSelect(kit::Gl_Bitmap, 9999));
  kit::qt::Stop();
  graphics::Reset_All();
}

}  // namespace
