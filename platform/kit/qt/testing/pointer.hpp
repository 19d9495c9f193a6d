#pragma once
// For tests that work a window as a person does, on a real X display (under
// xvfb-run): xdotool, started from an argument vector, moves the pointer
// onto a widget and clicks, or types keys into the widget that has the
// focus. The program's own loop serves the events meanwhile: the test's
// steps are played on the ticks of a timer, one at a time, each tried again
// on the next tick until it has done its part.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kit::qt::testing {

// The path of xdotool when the view is (or will be) on an X display and
// xdotool is installed; empty otherwise (the tests then skip).
inline QString Find_Xdotool() {
  const QString platform = QGuiApplication::instance() ? QGuiApplication::platformName()
                                                       : qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform != "xcb") return {};
  return QStandardPaths::findExecutable("xdotool");
}

// Whether xdotool ran with these arguments and succeeded.
inline bool Xdotool(const QString& xdotool, const QStringList& args) {
  QProcess p;
  p.start(xdotool, args);
  return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A click of the first button on the middle of w.
inline bool Click(const QString& xdotool, QWidget* w) {
  QWidget* top = w->window();
  const QPoint at = w->mapTo(top, w->rect().center());
  return Xdotool(xdotool, {"mousemove", "--sync", "--window", QString::number(top->winId()),
                           QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// A click into a text field, its text selected and replaced by keys typed.
inline bool Type_Into(const QString& xdotool, QWidget* field, const QString& text) {
  // Without a window manager the keys go where the display's input focus
  // is, which a click does not move.
  const QString window = QString::number(field->window()->winId());
  return Xdotool(xdotool, {"windowfocus", "--sync", window}) && Click(xdotool, field) &&
         Xdotool(xdotool, {"key", "--clearmodifiers", "ctrl+a"}) &&
         Xdotool(xdotool, {"type", "--delay", "20", text});
}

// Closes the message boxes that are open, each as with its close box.
inline void Close_Boxes() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
}

// Plays the steps in order on a timer's ticks, once the dialog (found by
// dialog(), nullptr before it is loaded) is shown on the display; a step
// returning false is tried again on the next tick. After the last step the
// dialog is closed, which ends the program's loop. When the dialog is not
// shown within seconds, or the steps have not all done their part within
// seconds of its showing, report gets the number of the step left (1 for
// the first; 0 when the dialog was never shown), and the boxes and the
// dialog are closed. Returns at once with the timer, which the test keeps
// to its end: the steps run in the loop that follows. The time allowed only
// bounds a failing play, and is long enough for a machine whose cores all
// run other tests.
[[nodiscard]] inline std::unique_ptr<QTimer> Play_On_Dialog(std::function<QWidget*()> dialog,
                                                            std::vector<std::function<bool()>> steps,
                                                            std::function<void(std::size_t)> report,
                                                            int seconds = 30) {
  struct Play {
    std::function<QWidget*()> dialog;
    std::vector<std::function<bool()>> steps;
    std::function<void(std::size_t)> report;
    bool shown = false;
    std::size_t next = 0;
    bool busy = false;  // a step that serves events is not entered again
    QElapsedTimer clock;
  };
  auto play = std::make_shared<Play>(
      Play{std::move(dialog), std::move(steps), std::move(report), false, 0, false, {}});
  play->clock.start();
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [play, t = timer.get(), seconds] {
    if (play->busy) return;
    play->busy = true;
    QWidget* d = play->dialog();
    bool over = false;
    if (!play->shown) {
      play->shown = d && d->windowHandle() && d->windowHandle()->isExposed();
      if (play->shown) play->clock.restart();
    } else if (play->next < play->steps.size() && play->steps[play->next]()) {
      ++play->next;
    }
    if (play->shown && play->next == play->steps.size()) {
      over = true;
    } else if (play->clock.elapsed() > 1000LL * seconds) {
      play->report(play->shown ? play->next + 1 : 0);
      Close_Boxes();
      over = true;
    }
    play->busy = false;
    if (over) {
      t->stop();
      if (d) d->close();
    }
  });
  timer->start(50);
  return timer;
}

}  // namespace kit::qt::testing
