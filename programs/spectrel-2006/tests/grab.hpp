#pragma once
// The picture of a widget once its window is on the screen: grabbed from
// the X server under xvfb-run, rendered by the widget on the offscreen
// platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace spectrel_test {

inline QImage Grab(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3000 && !(w->windowHandle() && w->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  QWidget* top = w->window();
  while (clock.elapsed() < 3000 && !(top->windowHandle() && top->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (QGuiApplication::platformName() == "xcb") {
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
  }
  return w->grab().toImage();
}

}  // namespace spectrel_test
