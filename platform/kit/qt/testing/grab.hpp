#pragma once
// For tests of what a window puts on the screen: its image once it is
// exposed (grabbed from the display on a real X server, rendered on the
// offscreen platform), and the colours the tests look for.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <string>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/qt/qt_view.hpp"

namespace kit::qt::testing {

inline bool Blue(QRgb p) { return qBlue(p) > 180 && qRed(p) < 110 && qGreen(p) < 110; }
inline bool Red(QRgb p) { return qRed(p) > 180 && qGreen(p) < 110 && qBlue(p) < 110; }
inline bool Yellow(QRgb p) { return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) < 60; }
inline bool Dark(QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; }

// The dark pixels of a widget of the window top, in the grab im of top (a
// margin of two pixels left out); -1 without the widget.
inline int Dark_In(const QImage& im, QWidget* top, QWidget* w) {
  if (w == nullptr || top == nullptr) return -1;
  const QPoint at = w->mapTo(top, QPoint(0, 0));
  int dark = 0;
  for (int y = at.y() + 2; y < at.y() + w->height() - 2 && y < im.height(); ++y)
    for (int x = at.x() + 2; x < at.x() + w->width() - 2 && x < im.width(); ++x) dark += Dark(im.pixel(x, y));
  return dark;
}

// The longest wait for a window to come onto the display or leave it: a
// busy X server may take seconds; the waits end as soon as it has.
inline constexpr qint64 Display_Wait_Ms = 30000;

inline QImage Grab(QWidget* w) {
  kit::qt::Wait_Until_Settled(w);
  for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (QGuiApplication::platformName() == "xcb") return w->screen()->grabWindow(w->winId()).toImage();
  return w->grab().toImage();
}

// Hides w and waits until its window is gone from the display and what it
// covered is drawn again (a grab from a real X server takes what is on the
// screen, a window left over another one with it).
inline void Hide_From_Screen(QWidget* w) {
  w->hide();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < Display_Wait_Ms && w->windowHandle() && w->windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  const qint64 hidden = clock.elapsed();
  while (clock.elapsed() < hidden + 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A program's session run on this view as Run_View runs it (the acts of
// the start's script, its -grab= picture): the picture saved, the size of
// the main window as the session left it (the picture is the window's:
// that size, when nothing stands out of it) and the exit status.
struct Session_Picture {
  QImage picture;
  QSize window;
  int status = -1;
};

namespace detail {
inline kit::qt::Session& Wrapped_Session() {
  static kit::qt::Session session = nullptr;
  return session;
}
inline QSize& Window_At_End() {
  static QSize size;
  return size;
}
}  // namespace detail

inline Session_Picture Picture_Of_Session(kit::qt::Program program, const kit::qt::View_Start& start) {
  detail::Wrapped_Session() = program.session;
  detail::Window_At_End() = QSize();
  program.session = [](const kit::qt::View_Start& s) {
    const int status = detail::Wrapped_Session()(s);
    if (QWidget* w = kit::qt::Main_Window_Widget()) detail::Window_At_End() = w->size();
    return status;
  };
  Session_Picture out;
  out.status = kit::qt::Run_View(program, start);
  out.window = detail::Window_At_End();
  out.picture = QImage(QString::fromStdString(start.grab)).convertToFormat(QImage::Format_RGB32);
  return out;
}

}  // namespace kit::qt::testing
