#pragma once
// For tests of the message boxes a program shows: a box runs its own loop
// until it is answered, so a timer looks for it, takes its grab, title and
// text once it is on the display, and answers it with its default button.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/qt/testing/grab.hpp"

namespace kit::qt::testing {

struct Seen_Box {
  std::string title, text;
  QImage image;  // the box as it was on the display
};

// Answers every message box shown from now on, each one's grab, title and
// text added to seen (which outlives the timer). Returns at once with the
// timer, which the test keeps while it awaits boxes.
[[nodiscard]] inline std::unique_ptr<QTimer> Answer_Boxes(std::vector<Seen_Box>& seen) {
  auto timer = std::make_unique<QTimer>();
  auto busy = std::make_shared<bool>(false);  // a grab serves events: the timer is not entered again
  QObject::connect(timer.get(), &QTimer::timeout, [&seen, busy] {
    if (*busy) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible() || box->property("qs_answered").toBool()) continue;
      if (!box->windowHandle() || !box->windowHandle()->isExposed()) continue;
      *busy = true;
      box->setProperty("qs_answered", true);
      seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), Grab(box)});
      if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
        b->click();
      else
        box->reject();
      *busy = false;
      return;
    }
  });
  timer->start(50);
  return timer;
}

}  // namespace kit::qt::testing
