#pragma once
// The picture of a widget once its window is on the screen: grabbed from
// the X server under xvfb-run, rendered by the widget on the offscreen
// platform.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/kit/qt/testing/grab.hpp"

namespace spectrel_test {

// The tooltips of a toolbar's buttons, in order (separators left out).
inline std::vector<std::string> Button_Tips(const QToolBar* bar) {
  std::vector<std::string> tips;
  for (QAction* a : bar->actions())
    if (!a->isSeparator()) tips.push_back(a->toolTip().toStdString());
  return tips;
}

inline QImage Grab(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  // A pane inside a window has a handle of its own only when it is native.
  const bool native = w->isWindow() || w->testAttribute(Qt::WA_NativeWindow);
  while (native && clock.elapsed() < kit::qt::testing::Display_Wait_Ms &&
         !(w->windowHandle() && w->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  QWidget* top = w->window();
  while (clock.elapsed() < kit::qt::testing::Display_Wait_Ms &&
         !(top->windowHandle() && top->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (QGuiApplication::platformName() == "xcb") {
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
  }
  return w->grab().toImage();
}

// Whether a pixel within 2 of (x, y) passes the colour test (a tolerance
// for the edges of antialiased strokes).
template <class Test>
bool Near(const QImage& image, double x, double y, Test test) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
      if (px >= 0 && py >= 0 && px < image.width() && py < image.height() && test(image.pixel(px, py)))
        return true;
    }
  return false;
}

}  // namespace spectrel_test
