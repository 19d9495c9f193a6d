// The OpenGL targets on Qt: a surface a window or drawing field, a
// framebuffer a bitmap, the context of the target in force kept current
// for the program between its calls.
#include "platform/kit/qt/gl_view.hpp"

#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/gl.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/qt/gl_text.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"

namespace kit::qt {

namespace {

using Framebuffer = std::unique_ptr<QOpenGLFramebufferObject>;

QSurfaceFormat Gl_Format() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setVersion(2, 1);
  f.setDepthBufferSize(24);
  f.setStencilBufferSize(8);
  return f;
}

Framebuffer Make_Framebuffer(int width, int height) {
  return std::make_unique<QOpenGLFramebufferObject>(std::max(1, width), std::max(1, height),
                                                    QOpenGLFramebufferObject::CombinedDepthStencil);
}

// Copies the colour of one framebuffer (0: the one bound as default) into
// another of the same size, whatever the scissor test says.
void Blit(GLuint from, GLuint to, int width, int height) {
  QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
  const GLboolean scissor = f->glIsEnabled(GL_SCISSOR_TEST);
  f->glDisable(GL_SCISSOR_TEST);
  f->glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  f->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (scissor) f->glEnable(GL_SCISSOR_TEST);
}

void Remake_Current();
// Whether a surface is the one of the target in force (or its bitmap's).
bool In_Force(const QObject* s);

// A window's or field's surface. The program draws into back; a swap
// copies back into front, which paintGL puts on the screen. The mouse over
// it and its new sizes are the program's messages, as over a window's
// drawing; a field's name its dialog (their window is the main window).
struct Gl_Surface : QOpenGLWidget {
  gl::Target target;
  Framebuffer back, front;
  bool drawn = false;  // front holds a picture

  explicit Gl_Surface(const gl::Target& t) : target(t) {
    setMouseTracking(true);
    // A click in the picture takes the keys from the field typed in before.
    setFocusPolicy(Qt::ClickFocus);
    setFormat(Gl_Format());
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);  // Qt neither clears nor discards
    // Qt's painting and composing make other contexts current: the
    // program's is made current again once they are done.
    QObject::connect(this, &QOpenGLWidget::frameSwapped, [] { Remake_Current(); });
    QObject::connect(this, &QOpenGLWidget::resized, [] { Remake_Current(); });
  }
  ~Gl_Surface() override {
    if (!context()) return;
    // The base class destroys the context after this object's members.
    QObject::disconnect(context(), nullptr, this, nullptr);
    const bool in_force = In_Force(this);
    makeCurrent();
    Drop_Buffers();
    doneCurrent();
    if (!in_force) Remake_Current();  // the target in force, which this one put aside
  }
  int Window() const { return target.type == Gl_Window ? target.handle : Main_Window; }
  int Dialog() const { return target.type == Gl_Field ? target.handle : 0; }
  void Mouse(QMouseEvent* e, int type) {
    const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::MiddleButton ? 2 : 3;
    if (model::Mouse(type, button, static_cast<int>(e->position().x()), static_cast<int>(e->position().y()),
                     Window()))
      model::Queue().back().dialog = Dialog();
  }
  void mousePressEvent(QMouseEvent* e) override { Mouse(e, Mouse_Button_Down); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, Mouse_Button_Up); }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, Mouse_Move); }
  void resizeGL(int, int) override { model::Post(Message{Resize, 0, 0, 0, 0, Dialog(), Window()}); }
  int Pixel_Width() const { return static_cast<int>(width() * devicePixelRatioF()); }
  int Pixel_Height() const { return static_cast<int>(height() * devicePixelRatioF()); }
  void Drop_Buffers() {
    back.reset();
    front.reset();
    drawn = false;
  }
  // With the context current: framebuffers of the surface's size (made
  // anew, empty, when it changed).
  void Ensure_Buffers() {
    const QSize size(std::max(1, Pixel_Width()), std::max(1, Pixel_Height()));
    if (back && back->size() == size) return;
    Drop_Buffers();
    back = Make_Framebuffer(size.width(), size.height());
    front = Make_Framebuffer(size.width(), size.height());
  }
  void Present() {
    if (!back || !front) return;
    Blit(back->handle(), front->handle(), back->width(), back->height());
    drawn = true;
    update();
  }
  void initializeGL() override {
    QObject::connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
          makeCurrent();
          Drop_Buffers();
        },
        Qt::DirectConnection);
  }
  void paintGL() override {
    QOpenGLExtraFunctions* f = context()->extraFunctions();
    GLfloat clear[4];
    GLboolean mask[4];
    f->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    f->glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = f->glIsEnabled(GL_SCISSOR_TEST);
    f->glDisable(GL_SCISSOR_TEST);
    if (drawn && front && front->width() == Pixel_Width() && front->height() == Pixel_Height()) {
      Blit(front->handle(), defaultFramebufferObject(), front->width(), front->height());
      f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
      // Shown opaque, whatever alpha the drawing left.
      f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    } else {
      f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // nothing drawn yet: black
    }
    f->glClearColor(0, 0, 0, 1);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glColorMask(mask[0], mask[1], mask[2], mask[3]);
    f->glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) f->glEnable(GL_SCISSOR_TEST);
  }
};

// The surfaces made, by (type, handle, field).
std::map<std::tuple<int, int, int>, QPointer<Gl_Surface>> surfaces;

// The view's own context, for bitmaps when no surface was selected; it
// also tells whether OpenGL can be had at all.
QOffscreenSurface* offscreen_surface = nullptr;
QOpenGLContext* offscreen_context = nullptr;
int available = -1;  // not tried yet

// The target in force.
gl::Target current;
QPointer<Gl_Surface> surface;       // a window's or field's, or the bitmap's context
QPointer<Gl_Surface> last_surface;  // the one selected last
bool on_offscreen = false;          // a bitmap on the view's own context
Framebuffer bitmap_buffer;
GLint viewport[4] = {0, 0, 1, 1};

bool In_Force(const QObject* s) { return !on_offscreen && surface.data() == s; }

bool Make_Context_Current() {
  if (on_offscreen) return offscreen_context && offscreen_context->makeCurrent(offscreen_surface);
  if (!surface || !surface->isValid()) return false;
  surface->makeCurrent();
  return true;
}

// The program's target current again, with its framebuffer and viewport.
void Remake_Current() {
  if (current.type == Gl_None || !Make_Context_Current()) return;
  QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
  if (current.type == Gl_Bitmap) {
    if (bitmap_buffer) bitmap_buffer->bind();
  } else {
    surface->Ensure_Buffers();
    surface->back->bind();
  }
  f->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void Copy_To_Bitmap() {
  const graphics::Image_View v = graphics::Bitmap_Image(current.handle);
  if (!bitmap_buffer || !v.data) return;
  const QImage picture = bitmap_buffer->toImage(true).convertToFormat(QImage::Format_RGB32);
  const int rows = std::min(v.height, picture.height());
  const int bytes = std::min(v.width, picture.width()) * 4;
  for (int y = 0; y < rows; ++y) std::memcpy(v.data + y * v.stride, picture.constScanLine(y), bytes);
  bitmap_buffer->bind();
}

void Release() {
  if (current.type != Gl_None && Make_Context_Current()) {
    if (current.type == Gl_Bitmap) {
      bitmap_buffer.reset();
    } else if (!(current.options & Gl_Double_Buffer)) {
      surface->Present();  // a single-buffered target shows what it holds
    }
    if (on_offscreen)
      offscreen_context->doneCurrent();
    else
      surface->doneCurrent();
  }
  bitmap_buffer.reset();
  current = gl::Target{};
  surface = nullptr;
  on_offscreen = false;
}

// A new surface in a window's frame or a drawing field (nullptr when it
// has neither).
Gl_Surface* Make_Surface(const gl::Target& t) {
  if (t.type == Gl_Window) {
    auto* frame = qobject_cast<QStackedWidget*>(Window_Widget(t.handle));
    if (!frame) return nullptr;
    auto* s = new Gl_Surface(t);
    frame->addWidget(s);
    frame->setCurrentWidget(s);
    return s;
  }
  model::Dialog* d = model::Find_Dialog(t.handle);
  model::Field* f = d ? d->Find(t.field) : nullptr;
  QWidget* host = f && f->kind == Control::Drawing ? Field_Widget(t.handle, t.field) : nullptr;
  if (!host) return nullptr;
  auto* s = new Gl_Surface(t);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(s);
  s->show();
  return s;
}

Gl_Surface* Surface_Of(const gl::Target& t) {
  const auto key = std::make_tuple(t.type, t.handle, t.type == Gl_Field ? t.field : 0);
  auto it = surfaces.find(key);
  if (it != surfaces.end() && it->second) return it->second;
  Gl_Surface* s = Make_Surface(t);
  if (s) surfaces[key] = s;
  return s;
}

bool Select(const gl::Target& t) {
  Release();
  if (t.type == Gl_None) return true;
  if (!Gl_Available()) return false;
  int width = 0, height = 0;
  if (t.type == Gl_Window || t.type == Gl_Field) {
    Gl_Surface* s = Surface_Of(t);
    // A surface gets its context once its window is shown.
    if (!s || !s->isValid()) return false;
    // A window shows its OpenGL surface again after the graphics drew in it.
    if (auto* frame = qobject_cast<QStackedWidget*>(s->parentWidget())) frame->setCurrentWidget(s);
    surface = s;
    last_surface = s;
    current = t;
    surface->makeCurrent();
    surface->Ensure_Buffers();
    surface->back->bind();
    width = surface->back->width();
    height = surface->back->height();
  } else if (t.type == Gl_Bitmap) {
    const graphics::Image_View v = graphics::Bitmap_Image(t.handle);
    if (!v.data) return false;
    surface = last_surface && last_surface->isValid() ? last_surface : nullptr;
    on_offscreen = !surface;
    current = t;
    if (!Make_Context_Current()) {
      Release();
      return false;
    }
    bitmap_buffer = Make_Framebuffer(v.width, v.height);
    bitmap_buffer->bind();
    width = v.width;
    height = v.height;
  } else {
    return false;
  }
  viewport[0] = viewport[1] = 0;
  viewport[2] = width;
  viewport[3] = height;
  QOpenGLContext::currentContext()->extraFunctions()->glViewport(0, 0, width, height);
  return true;
}

void Swap() {
  if (current.type == Gl_None || !Make_Context_Current()) return;
  QOpenGLContext::currentContext()->extraFunctions()->glGetIntegerv(GL_VIEWPORT, viewport);
  if (current.type == Gl_Bitmap) {
    Copy_To_Bitmap();
  } else {
    surface->Present();
    surface->back->bind();
  }
}

void Text_Font(const gl::Font&) {}

void Text_String(std::string_view text, const gl::Font& font) {
  if (current.type == Gl_None || !QOpenGLContext::currentContext()) return;
  Draw_Text(text, font.style, font.depth);
}

}  // namespace

bool Gl_Available() {
  if (available < 0) {
    offscreen_surface = new QOffscreenSurface;
    offscreen_surface->setFormat(Gl_Format());
    offscreen_surface->create();
    offscreen_context = new QOpenGLContext;
    offscreen_context->setFormat(Gl_Format());
    offscreen_context->setShareContext(QOpenGLContext::globalShareContext());
    available = offscreen_surface->isValid() && offscreen_context->create() &&
                offscreen_context->makeCurrent(offscreen_surface);
    if (available) offscreen_context->doneCurrent();
  }
  return available == 1;
}

void Start_Gl() { gl::Set_Backend(gl::Backend{Select, Swap, Text_Font, Text_String}); }

void Stop_Gl() {
  gl::Set_Backend(gl::Headless_Backend());  // releases the target in force
  Release();
  surfaces.clear();
  last_surface = nullptr;
}

QImage Gl_Picture(int type, int handle, int field) {
  Gl_Surface* s = static_cast<Gl_Surface*>(Gl_Widget(type, handle, field));
  QImage picture;
  if (s && s->isValid()) {
    s->makeCurrent();
    if (s->drawn && s->front) picture = s->front->toImage(true).convertToFormat(QImage::Format_RGB32);
    Remake_Current();
  }
  return picture;
}

QOpenGLWidget* Gl_Widget(int type, int handle, int field) {
  const auto it = surfaces.find(std::make_tuple(type, handle, type == Gl_Field ? field : 0));
  return it == surfaces.end() ? nullptr : it->second.data();
}

}  // namespace kit::qt
