#pragma once
// For tests of what a windowed program says in its message boxes on a real
// display, and of the menu items a person chooses there: a menu item found
// by its texts as the menu bar shows them, a watcher that takes each
// message box once it is on the display (its title, its text and its
// grab, for reading back) and closes it as with its close box, and a help
// item chosen with a stand-in desktop opener.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/pointer.hpp"

namespace kit::qt::testing {

// The text of a menu entry as a person reads it: without its "&" marks and
// the key shown after a tab.
inline QString Menu_Text(const QAction* a) {
  QString t = a->text();
  t.remove(QLatin1Char('&'));
  return t.section(QLatin1Char('\t'), 0, 0).trimmed();
}

// The item of the menu bar of the window top: the entry item of the popup
// menu (at any depth under the bar), or the bar's own item menu when item
// is empty; nullptr when there is none.
inline QAction* Menu_Item(QWidget* top, const QString& menu, const QString& item) {
  QMenuBar* bar = top ? top->findChild<QMenuBar*>() : nullptr;
  if (bar == nullptr) return nullptr;
  if (item.isEmpty()) {
    for (QAction* a : bar->actions())
      if (a->menu() == nullptr && Menu_Text(a) == menu) return a;
    return nullptr;
  }
  const auto in = [&item](QMenu* m, const auto& self) -> QAction* {
    for (QAction* a : m->actions()) {
      if (a->menu() != nullptr) {
        if (QAction* found = self(a->menu(), self)) return found;
      } else if (Menu_Text(a) == item) {
        return a;
      }
    }
    return nullptr;
  };
  for (QAction* a : bar->actions())
    if (a->menu() != nullptr && Menu_Text(a) == menu)
      if (QAction* found = in(a->menu(), in)) return found;
  return nullptr;
}

// A message box as it was shown.
struct Box_Seen {
  std::string title, text;
  QImage image;  // its grab from the display
};

// How a caught message box is answered: as with its close box, or with
// its default button (the first when it has none).
enum class Box_Answer { Close, Default_Button };

// Watches for message boxes while the test runs its program: each box
// shown is grabbed once it is on the display, kept in seen (which outlives
// the timer) and answered. Returns the timer, which the test keeps while it
// awaits boxes.
[[nodiscard]] inline std::unique_ptr<QTimer> Catch_Boxes(std::vector<Box_Seen>& seen,
                                                         Box_Answer answer = Box_Answer::Close) {
  auto timer = std::make_unique<QTimer>();
  auto busy = std::make_shared<bool>(false);  // a grab serves events: not entered again
  QObject::connect(timer.get(), &QTimer::timeout, [&seen, busy, answer] {
    if (*busy) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible() || box->property("qs_answered").toBool()) continue;
      if (!box->windowHandle() || !box->windowHandle()->isExposed()) continue;
      *busy = true;
      box->setProperty("qs_answered", true);
      seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), Grab(box)});
      QAbstractButton* b = box->defaultButton();
      if (b == nullptr) b = box->buttons().value(0);
      if (answer == Box_Answer::Default_Button && b != nullptr)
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

// Every message box shown from now on answered with its default button.
[[nodiscard]] inline std::unique_ptr<QTimer> Answer_Boxes(std::vector<Box_Seen>& seen) {
  return Catch_Boxes(seen, Box_Answer::Default_Button);
}

// The surroundings of one choice of a help item: the suite folder
// (QUANDREL; unset when empty) and whether the desktop's opener is there.
struct Help_Setting {
  std::string suite;
  bool opener = true;
};

// What a help item did: the words the desktop's opener was started with
// (one a line), the boxes shown, and what was left undone within seconds
// (empty when nothing was).
struct Help_Seen {
  std::string opened;
  std::vector<Box_Seen> boxes;
  std::string undone;
};

// Chooses the item of the menu of the main window (found by main()) once
// that is on the display, once for each setting, while session() runs the
// program; the first setting holds from the start. The desktop's opener is
// a stand-in alone on PATH (folder/bin/xdg-open, which notes its words), or
// there is none. A choice is done once the opener has noted its words or a
// box was shown; after the last the main window is closed, which ends the
// session. The view is started before (the timers need its application).
inline std::vector<Help_Seen> Choose_Help(const std::filesystem::path& folder,
                                          const std::vector<Help_Setting>& settings, const QString& menu,
                                          const QString& item, const std::function<QWidget*()>& main,
                                          const std::function<void()>& session) {
  namespace fs = std::filesystem;
  const fs::path bin = folder / "bin", none = folder / "empty", noted = folder / "opened.txt";
  fs::create_directories(bin);
  fs::create_directories(none);
  // Shell built-ins only: nothing else is on PATH.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                  << noted.string() << ".part'\n: > '" << noted.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* was = std::getenv("PATH");
  const std::string path = was ? was : "";
  const auto set = [&](const Help_Setting& h) {
    fs::remove(noted);
    fs::remove(noted.string() + ".part");
    ::setenv("PATH", (h.opener ? bin : none).c_str(), 1);
    if (h.suite.empty())
      ::unsetenv("QUANDREL");
    else
      ::setenv("QUANDREL", h.suite.c_str(), 1);
  };
  std::vector<Help_Seen> seen(settings.size());
  std::vector<Box_Seen> boxes;
  const auto watch = Catch_Boxes(boxes);
  std::vector<std::function<bool()>> steps;
  for (std::size_t k = 0; k < settings.size(); ++k) {
    steps.emplace_back([&, k] {
      QAction* a = Menu_Item(main(), menu, item);
      if (a == nullptr || !a->isEnabled()) return false;
      if (k > 0) set(settings[k]);
      a->trigger();
      return true;
    });
    steps.emplace_back([&, k] {
      if (boxes.empty() && !fs::exists(noted)) return false;
      std::ifstream in(noted.string() + ".part");
      seen[k].opened.assign(std::istreambuf_iterator<char>(in), {});
      seen[k].boxes = std::move(boxes);
      boxes.clear();
      return true;
    });
  }
  const auto play = Play_On_Dialog(main, std::move(steps), [&seen](std::size_t step) {
    if (seen.empty()) return;
    Help_Seen& h = seen[step == 0 ? 0 : std::min((step - 1) / 2, seen.size() - 1)];
    h.undone = step == 0       ? "the main window was not shown"
               : step % 2 == 1 ? "the item was not found enabled"
                               : "no opener was started and no box shown";
  });
  if (!settings.empty()) set(settings.front());
  session();
  ::setenv("PATH", path.c_str(), 1);
  ::unsetenv("QUANDREL");
  return seen;
}

}  // namespace kit::qt::testing
