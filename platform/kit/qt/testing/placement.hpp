#pragma once
// For tests of where a dialog that stands for a main window's client area
// is placed on a real display: within the main window's frame, clear of
// and below its menu bar and tool bar, and wholly on the screen.
#include <QGuiApplication>
#include <QMenuBar>
#include <QRect>
#include <QScreen>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace kit::qt::testing {

inline std::string Describe(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
         std::to_string(r.y());
}

// What is wrong with the place of dialog over the main window main, a line
// a fault; none when it is placed well, or off a real X display (the
// offscreen platform's screen is smaller than a window's size).
inline std::vector<std::string> Placement_Faults(QWidget* main, QWidget* dialog) {
  std::vector<std::string> faults;
  if (QGuiApplication::platformName() != "xcb") return faults;
  const QRect frame = main->frameGeometry(), shown = dialog->frameGeometry();
  const QRect screen = main->screen()->availableGeometry();
  if (!frame.contains(shown))
    faults.push_back("the dialog (" + Describe(shown) + ") is not within the main window (" +
                     Describe(frame) + ")");
  if (!screen.contains(shown))
    faults.push_back("the dialog (" + Describe(shown) + ") is not on the screen (" + Describe(screen) + ")");
  const QWidget* bars[] = {main->findChild<QMenuBar*>(), main->findChild<QToolBar*>()};
  for (const QWidget* bar : bars) {
    if (bar == nullptr) {
      faults.emplace_back("the main window has no menu bar or no tool bar");
      continue;
    }
    const QRect on_screen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    if (on_screen.bottom() >= shown.top())
      faults.push_back(std::string("the dialog's top (") + std::to_string(shown.top()) +
                       ") is not below the " + bar->metaObject()->className() + " (" + Describe(on_screen) +
                       ")");
  }
  return faults;
}

}  // namespace kit::qt::testing
